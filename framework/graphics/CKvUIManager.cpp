#include "framework/graphics/CKvUIManager.h"

#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "framework/graphics/KvToolkitServices.h"

namespace {

std::unique_ptr<CKvUIManager> g_manager;

} // namespace

CKvUIManager::CKvUIManager()
    : m_defaults(std::make_unique<CKvUIDefaults>())
{
    m_defaults->Put(u"ui.focus.draw", KvUIValue::Number(0), true);
    m_defaults->Put(u"ui.focus.style", KvUIValue::Number(2), true);
    m_defaults->Put(u"ui.focus.width", KvUIValue::Number(1), true);
    m_defaults->Put(u"ui.focus.insets", KvUIValue::Number(2), true);
    m_defaults->Put(u"ui.focus.color", KvUIValue::Color(GetColorRGB(0, 0, 0)), true);
}

CKvUIManager::~CKvUIManager()
{
    m_defaults.reset();
    if (GetToolkitServices().deleteDefaultFocusManager)
        GetToolkitServices().deleteDefaultFocusManager();
}

void CreateUIManager()
{
    if (!g_manager)
        g_manager = std::make_unique<CKvUIManager>();
}

void DestroyUIManager()
{
    g_manager.reset();
}

CKvUIManager* GetUIManager()
{
    return g_manager.get();
}

KvUIValue GetUIDefault(const WCHAR* key)
{
    CreateUIManager();
    return g_manager->GetDefaults()->Get(key);
}

KvUIValue FindUIDefault(const WCHAR* key)
{
    return g_manager ? g_manager->GetDefaults()->Get(key) : KvUIValue {};
}

/*
 * Keeps one global manager that owns the UI defaults and seeds the focus values. GetUIDefault
 * creates it when missing, while FindUIDefault and GetUIManager leave it absent. After
 * DestroyUIManager, the next GetUIDefault builds a fresh one with the seeded values only.
 */
#include "framework/graphics/CKvUIManager.h"

#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "framework/graphics/KvToolkitServices.h"

namespace {

// Made on first use, deleted only by its destroy operation: never by the exit's static
// destructors, which would run in no fixed order.
CKvUIManager* g_manager = nullptr;

} // namespace

CKvUIManager::CKvUIManager()
    : m_defaults(std::make_unique<CKvUIDefaults>())
{
    // The last argument puts these into the system defaults, so the skin's configuration can
    // override them.
    m_defaults->Put(u"ui.focus.draw", KvUIValue::Number(0), true);
    m_defaults->Put(u"ui.focus.style", KvUIValue::Number(2), true);
    m_defaults->Put(u"ui.focus.width", KvUIValue::Number(1), true);
    m_defaults->Put(u"ui.focus.insets", KvUIValue::Number(2), true);
    m_defaults->Put(u"ui.focus.color", KvUIValue::Color(GetColorRGB(0, 0, 0)), true);
}

CKvUIManager::~CKvUIManager()
{
    // Reset by hand so that the defaults and their cell renderers go before the focus manager; the
    // member would otherwise be destroyed only after this body.
    m_defaults.reset();
    if (GetToolkitServices().deleteDefaultFocusManager)
        GetToolkitServices().deleteDefaultFocusManager();
}

void CreateUIManager()
{
    if (!g_manager)
        g_manager = new CKvUIManager();
}

void DestroyUIManager()
{
    delete g_manager;
    g_manager = nullptr;
}

CKvUIManager* GetUIManager()
{
    return g_manager;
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

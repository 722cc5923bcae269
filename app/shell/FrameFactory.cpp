/*
 * Turns skin attributes into live top-level windows and remembers them by handle for later calls.
 * CreateFrame reads the attributes, derives the style first because FrameSize needs it, then
 * resolves the parent, which can build another frame before this one has its window. Once the
 * window exists, its handle goes into the lists that the destructor, EnableOtherFrames,
 * FindMainFrame and IsFixed consult. Since handles can outlive their windows, they are tested with
 * IsWindow before a window is destroyed, enabled or looked up. RegisterFrameFactoryCreator
 * connects all this to the script interface and the modal loop.
 */
#include "app/shell/FrameFactory.h"

#include "framework/base/CKvString.h"
#include "framework/base/SkinAttributes.h"
#include "framework/graphics/LocalizedStrings.h"
#include "framework/graphics/ScreenResolution.h"
#include "platform/base/WideString.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "skin/script/CKvSkinAppSI.h"
#include "skin/script/KvScriptDiagnostics.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/core/KvToolkitState.h"
#include "toolkit/windows/CKvFrame.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The screen's pixels per inch that sizes are given in.
constexpr INT kDesignDpi = 96;

// Null becomes empty, so a missing attribute and an empty one are treated alike by the callers.
std::u16string Copy(const WCHAR* text)
{
    return text ? std::u16string(text) : std::u16string();
}

// The frame's id: a number, or "$" and a script variable holding it (0 when it is missing).
INT FrameId(const CKvMapStringToString* attributes)
{
    const WCHAR* text = CKvSkinBuilder::Attribute(attributes, u"id");
    if (!text)
        return 0;
    // The variable's name is what follows the "$": with "$x" and x holding "120" the id is 120.
    // Text that does not start with a number gives 0, as _wtoi does.
    if (text[0] == u'$') {
        const CKvAppSI* script = CKvAppSI::Get();
        const WCHAR* value = script ? script->GetVariable(text + 1) : nullptr;
        return value ? _wtoi(value) : 0;
    }
    return _wtoi(text);
}

// Takes a name out of the set of frames under construction when the frame is made (or not).
class ConstructionScope {
public:
    ConstructionScope(std::set<std::u16string>& set, const std::u16string& name)
        : m_set(set)
        , m_name(name)
    {
        // An unnamed frame is not tracked, since no other frame could name it as parent. The
        // insert reports false for a name already present, so a nested scope of the same name
        // leaves the outer scope's mark in place.
        if (!m_name.empty())
            m_inserted = m_set.insert(m_name).second;
    }
    ~ConstructionScope()
    {
        if (m_inserted)
            m_set.erase(m_name);
    }
    // A copy would erase the name while the first scope still needs it.
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;

private:
    std::set<std::u16string>& m_set;
    std::u16string m_name;
    bool m_inserted = false;
};

} // namespace

CKvFrameFactory::CKvFrameFactory() = default;

CKvFrameFactory::~CKvFrameFactory()
{
    // Every frame the factory made that still has its window goes with it (kept by handle, so a
    // frame destroyed elsewhere is simply skipped).
    for (const HWND window : m_made)
        if (IsWindow(window))
            DestroyWindow(window);
    m_framesByName.clear();
}

DWORD CKvFrameFactory::StyleOf(const CKvMapStringToString* attributes)
{
    DWORD style = WS_POPUP;
    if (GetBoolAttribute(attributes, u"systemMenu", false))
        style |= WS_SYSMENU;
    if (GetBoolAttribute(attributes, u"systemMin", false))
        style |= WS_MINIMIZEBOX;
    if (GetBoolAttribute(attributes, u"systemMax", false))
        style |= WS_MAXIMIZEBOX;
    // "resize" and "systemCaption" count only together with "systemBorder"; without it the frame
    // stays a bare popup whatever they say.
    if (GetBoolAttribute(attributes, u"systemBorder", false)) {
        const bool resize = GetBoolAttribute(attributes, u"resize", false);
        const bool caption = GetBoolAttribute(attributes, u"systemCaption", false);
        if (resize)
            style |= WS_THICKFRAME;
        if (caption)
            style |= WS_CAPTION;
        if (!resize && !caption)
            style |= WS_BORDER;
    }
    return style;
}

bool CKvFrameFactory::FrameSize(
    const WCHAR* text, DWORD style, bool systemBorder, INT dpi, INT* width, INT* height)
{
    *width = -1;
    *height = -1;
    if (!text)
        return false;
    int w = 0;
    int h = 0;
    // Both numbers must parse: "300,200" is accepted, "300" alone leaves -1, -1 in the outputs.
    if (std::sscanf(DiagnosticText(text).c_str(), "%d,%d", &w, &h) != 2)
        return false;
    if (style & WS_CAPTION)
        h += GetSystemMetrics(SM_CYCAPTION);
    if (systemBorder) {
        // The thick frame is tested first because a resizable frame may have a caption too.
        // WS_DLGFRAME is part of WS_CAPTION, so a captioned frame of fixed size takes the middle
        // branch. Each metric is one edge, hence the doubling.
        if (style & WS_THICKFRAME) {
            w += 2 * GetSystemMetrics(SM_CXFRAME);
            h += 2 * GetSystemMetrics(SM_CYFRAME);
        } else if (style & WS_DLGFRAME) {
            w += 2 * GetSystemMetrics(SM_CXFIXEDFRAME);
            h += 2 * GetSystemMetrics(SM_CYFIXEDFRAME);
        } else {
            w += 2 * GetSystemMetrics(SM_CXBORDER);
            h += 2 * GetSystemMetrics(SM_CYBORDER);
        }
    }
    // Integer division, so the scale moves in whole steps: 144 dpi gives 1 and 192 dpi gives 2.
    const INT scale = dpi / kDesignDpi;
    *width = w * scale;
    *height = h * scale;
    return true;
}

CKvFrame* CKvFrameFactory::CreateFrame(const WCHAR* type, const CKvMapStringToString* attributes)
{
    const std::u16string titleText = Copy(CKvSkinBuilder::Attribute(attributes, u"title"));
    const std::u16string parentName = Copy(CKvSkinBuilder::Attribute(attributes, u"parent"));
    const std::u16string name = Copy(CKvSkinBuilder::Attribute(attributes, u"name"));
    const INT id = FrameId(attributes);
    const bool systemBorder = GetBoolAttribute(attributes, u"systemBorder", false);
    const bool taskBar = GetBoolAttribute(attributes, u"taskBar", false);
    const DWORD style = StyleOf(attributes);
    const INT dpi = GetScreenLogPixelsY();
    INT minWidth = -1;
    INT minHeight = -1;
    INT prefWidth = -1;
    INT prefHeight = -1;
    FrameSize(CKvSkinBuilder::Attribute(attributes, u"minSize"), style, systemBorder, dpi,
        &minWidth, &minHeight);
    FrameSize(CKvSkinBuilder::Attribute(attributes, u"prefSize"), style, systemBorder, dpi,
        &prefWidth, &prefHeight);

    std::unique_ptr<CKvString> title;
    INT titleNumber = 0;
    if (!titleText.empty())
        CreateLocalizedString(&title, &titleNumber, titleText.c_str());

    // Must be in place before the parent is looked for, because building the parent can come back
    // into this method. If A names B and B names A, making A builds B, B finds A marked and is
    // made without a parent, and A then gets B. The mark is dropped on every return.
    ConstructionScope constructing(m_underConstruction, name);
    auto* frame = new CKvFrame(new CKvWndSettings(id));
    if (title)
        frame->SetTitle(title.get());
    CKvAppSI* script = CKvAppSI::Get();
    // Only titles with such a number follow the language, and the check keeps the frame from being
    // registered twice.
    if (script && (titleNumber > 0 || titleNumber == -1) && !script->HasLanguageClient(frame))
        script->AddLanguageClient(frame);

    CKvFrame* parent = nullptr;
    if (!parentName.empty()) {
        CKvSkinBuilder* builder = CKvSkinBuilder::Get();
        // A component of that name which is not a frame counts as not found.
        parent = builder ? dynamic_cast<CKvFrame*>(builder->FindComponent(parentName.c_str()))
                         : nullptr;
        if (!parent && m_underConstruction.contains(parentName)) {
            ReportScriptDiagnostic("frame \"" + DiagnosticText(name) + "\"",
                "its parent \"" + DiagnosticText(parentName)
                    + "\" is still being built (the frames name each other as parent); made "
                      "without a parent");
        } else if (!parent && builder) {
            parent = builder->BuildFrame(parentName.c_str());
        }
    }
    // -1 means the attribute was missing or did not parse; the frame's own default is then left
    // alone.
    if (minWidth != -1 && minHeight != -1)
        frame->SetMinimumSize(minWidth, minHeight);
    if (prefWidth != -1 && prefHeight != -1)
        frame->SetPreferredSize(prefWidth, prefHeight);
    if (!frame->CreateFrame(style, parent)) {
        // The script may already hold the frame as a language client, so it has to let go before
        // the delete or it would keep a dangling pointer.
        if (script)
            script->RemoveClient(frame);
        delete frame;
        return nullptr;
    }
    m_made.push_back(frame->GetSafeHwnd());
    // A handle of a frame destroyed before may come back: the mark is the new frame's.
    if (GetBoolAttribute(attributes, u"fixed", false))
        m_fixed.insert(frame->GetSafeHwnd());
    else
        m_fixed.erase(frame->GetSafeHwnd());
    if (taskBar)
        frame->ShowTrayIcon(true);
    if (type && std::u16string_view(type) == u"dialog") {
        frame->SetDialog(true);
        frame->CenterWindow();
    }
    // Only a named "main" frame without a parent is kept, so dialogs and child frames are never
    // touched by EnableOtherFrames. A later frame of the same name replaces the earlier handle.
    if (type && std::u16string_view(type) == u"main" && !parent && !name.empty())
        m_framesByName[name] = frame->GetSafeHwnd();
    return frame;
}

void CKvFrameFactory::EnableOtherFrames(CKvContainer* frame, bool disable)
{
    const auto* own = dynamic_cast<CKvFrame*>(frame);
    // When the argument is null or not a frame there is no exception, and every visible kept frame
    // is switched.
    const HWND except = own ? own->GetSafeHwnd() : nullptr;
    for (const auto& [name, window] : m_framesByName) {
        if (window == except || !IsWindow(window) || !IsWindowVisible(window))
            continue;
        EnableWindow(window, disable ? FALSE : TRUE);
    }
}

CKvFrame* CKvFrameFactory::FindMainFrame(const WCHAR* name) const
{
    // A null name is looked up as the empty one, which CreateFrame never stores, so it finds
    // nothing.
    const auto found = m_framesByName.find(Copy(name));
    if (found == m_framesByName.end() || !IsWindow(found->second))
        return nullptr;
    // The permanent map holds only windows attached to a lasting object, so no temporary wrapper
    // is returned.
    return dynamic_cast<CKvFrame*>(CWnd::FromHandlePermanent(found->second));
}

bool CKvFrameFactory::IsFixed(const CKvFrame* frame) const
{
    return frame && m_fixed.contains(frame->GetSafeHwnd());
}

void RegisterFrameFactoryCreator()
{
    CKvSkinAppSI::SetFrameFactoryCreator(
        []() -> CKvFrameFactoryI* { return new CKvFrameFactory(); });
    // The current hooks are read, one is changed and the set is written back, so hooks installed
    // earlier survive.
    KvShellHooks hooks = GetShellHooks();
    hooks.enableOtherFrames = [](CKvContainer* frame, bool disable) {
        // The factory is fetched at each call rather than captured, so the hook holds no pointer
        // that could go stale and does nothing while there is no script interface or factory.
        CKvSkinAppSI* script = CKvSkinAppSI::Get();
        if (CKvFrameFactoryI* factory = script ? script->GetFrameFactory() : nullptr)
            factory->EnableOtherFrames(frame, disable);
    };
    SetShellHooks(hooks);
}

/*
 * Shows a text in a popup near a screen point and relays the mouse to the window the text is
 * about. ShowFor is the main path: the first call makes the window through LoadColors, OnCreate
 * gives the label its child window, ShowText sizes both to the text, and PlaceAt moves the popup
 * before it is shown. The label passes from m_ownedLabel to its window on the way, so other
 * methods reach it through GetLabel.
 */
#include "toolkit/controls/CKvToolTip.h"

#include "framework/base/CKvConfigFile.h"
#include "framework/base/CKvString.h"
#include "framework/base/TextEncoding.h"
#include "framework/graphics/BorderList.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIManager.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/core/KvToolkitState.h"
#include "toolkit/models/CKvTextPainter.h"

#include <algorithm>

namespace {

CKvToolTip* g_instance = nullptr;

// Not a colour: a stored colour has no bits above the blue byte.
constexpr COLORREF kNoColour = 0xFFFFFFFF;

// The UI default, replaced by the skin's "colors" entry when all three of its numbers parse.
CKvColor* ColourOf(const WCHAR* uiKey, const WCHAR* skinName)
{
    const COLORREF skin = GetConfigFile()->GetColor(skinName, kNoColour);
    if (skin != kNoColour)
        return GetColorRGB(GetRValue(skin), GetGValue(skin), GetBValue(skin));
    CKvColor* colour = GetUIDefault(uiKey).AsColor();
    // The caller gets a reference of its own, which LoadColors hands on with SetColor or releases
    // after making the border.
    if (colour)
        colour->AddRef();
    return colour;
}

} // namespace

KvCreatorRegistry<KvTextPainterCreator>& TextPainterRegistry()
{
    // Built at the first call, so code that registers creators during static initialisation finds
    // it ready whatever the order of the source files.
    static KvCreatorRegistry<KvTextPainterCreator> registry;
    return registry;
}

CKvToolTip::CKvToolTip()
    : CKvWndPopup(static_cast<const WCHAR*>(nullptr))
    , m_ownedLabel(std::make_unique<CKvLabel>(0, nullptr))
{
    SetName(KvDuplicateWide(kName));
    // Hidden until first shown, window or not: a component starts its tooltip timer only while
    // the tooltip is hidden, and the window is made at the first show.
    SetVisibleFlag(false);
    // A click on the tooltip belongs to the window beneath it, which must stay active.
    SetActivateOnClick(false);
    m_ownedLabel->SetActivateOnClick(false);
    m_ownedLabel->SetMouseListener(this);
    SetMouseListener(this);
    SetPaintBackgroundColor(true);
    m_ownedLabel->SetPaintBackgroundColor(true);
}

CKvToolTip::~CKvToolTip()
{
    // A tooltip that is not the shared one, such as a scroll bar's own, leaves both pointers
    // alone.
    if (g_instance == this)
        g_instance = nullptr;
    if (GetSharedToolTip() == this)
        SetSharedToolTip(nullptr);
}

CKvToolTip* CKvToolTip::GetInstance(bool create)
{
    if (!g_instance && create) {
        g_instance = new CKvToolTip;
        SetSharedToolTip(g_instance);
    }
    return g_instance;
}

void CKvToolTip::DestroyInstance()
{
    // g_instance is not reset in this function; the destructor does that.
    if (!g_instance)
        return;
    if (IsWindow(g_instance->GetSafeHwnd()))
        g_instance->DestroyWindow();
    else
        delete g_instance;
}

CKvLabel* CKvToolTip::GetLabel() const
{
    // Once OnCreate has given the label away, it is looked up by handle, so a destroyed label
    // yields nullptr and not a dangling pointer.
    if (m_ownedLabel)
        return m_ownedLabel.get();
    return IsWindow(m_labelWindow) ? dynamic_cast<CKvLabel*>(FromWindow(m_labelWindow)) : nullptr;
}

void CKvToolTip::LoadColors()
{
    CKvColor* text = ColourOf(u"tooltip.color.text", u"tooltipText");
    CKvColor* background = ColourOf(u"tooltip.color.background", u"tooltipBkgrnd");
    CKvColor* border = ColourOf(u"tooltip.color.border", u"tooltipBorder");
    SetImagePartByName(u"tooltip", 0, -1, -1);
    SetColor(0, text, background);
    if (border) {
        SetBorder(CreateColorLineBorder(border), false);
        border->Release();
    }
    const WCHAR* rendererName = GetUIDefault(u"tooltip.renderer").AsText();
    if (const KvTextPainterCreator creator = TextPainterRegistry().Find(rendererName)) {
        // The tooltip keeps the painter and the label gets a plain pointer to it. When no creator
        // has the name, the label stays with the painter it has.
        m_renderer.reset(creator());
        if (CKvLabel* label = GetLabel())
            label->SetTextPainter(m_renderer.get(), false);
    }
    // Must come last: creating the window runs OnCreate, which reads the colours set above. The
    // size is provisional until ShowText.
    CreatePopup(RECT {0, 0, 100, 50}, nullptr);
}

void CKvToolTip::MakeWindow()
{
    if (!IsWindow(GetSafeHwnd()))
        LoadColors();
}

INT CKvToolTip::OnCreate(CREATESTRUCTW* create)
{
    CKvWndPopup::OnCreate(create);
    ::SetWindowPos(GetSafeHwnd(), HWND_TOP, 0, 0, 100, 50, SWP_NOMOVE | SWP_NOACTIVATE);
    CKvColor* text = GetForeground(0);
    CKvColor* background = GetBackground(0);
    if (text)
        text->AddRef();
    if (background)
        background->AddRef();
    if (!m_ownedLabel)
        return 0;
    m_ownedLabel->SetColor(0, text, background);
    // If this fails, m_ownedLabel keeps the label, and GetLabel goes on returning it without a
    // window.
    if (m_ownedLabel->Create(RECT {2, 1, 90, 30}, this, WS_CHILD | WS_VISIBLE)) {
        m_labelWindow = m_ownedLabel->GetSafeHwnd();
        m_ownedLabel.release(); // its window owns it now
    }
    return 0;
}

void CKvToolTip::OnSize(UINT type, INT width, INT height, bool relayout)
{
    CKvWndPopup::OnSize(type, width, height, relayout);
    CKvLabel* label = GetLabel();
    if (!label || !IsWindow(label->GetSafeHwnd()))
        return;
    RECT inner {};
    GetContentRect(&inner, 0, nullptr);
    ::SetWindowPos(label->GetSafeHwnd(), nullptr, inner.left + 1, inner.top, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CKvToolTip::ShowText(const WCHAR* text, UINT flags)
{
    CKvLabel* label = GetLabel();
    if (!label)
        return;
    CKvString string(text);
    label->SetString(&string, true);
    // The preferred size depends on the string just set. A label of 80 x 16 makes the popup 85 x
    // 18, and no side falls below 1 pixel.
    const INT width = label->GetPreferredWidth();
    const INT height = label->GetPreferredHeight();
    if (IsWindow(GetSafeHwnd()))
        ::SetWindowPos(
            GetSafeHwnd(), nullptr, 0, 0, std::max(1, width + 5), std::max(1, height + 2), flags);
    if (IsWindow(label->GetSafeHwnd()))
        ::SetWindowPos(label->GetSafeHwnd(), nullptr, 0, 0, std::max(1, width), std::max(1, height),
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CKvToolTip::SetText(const WCHAR* text)
{
    ShowText(text, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CKvToolTip::SetText(const char* text)
{
    const KvWideText wide(NarrowToWideAlloc(text ? text : "", nullptr, kEncodingAnsi));
    // SWP_NOZORDER is left out here, so the null insert-after handle that ShowText passes counts
    // as HWND_TOP. Null text is shown as an empty string.
    ShowText(wide.get(), SWP_NOMOVE | SWP_NOACTIVATE);
}

void CKvToolTip::ShowFor(HWND target, const WCHAR* text, bool setOwner, CWnd* owner,
    POINT screenPoint, INT offsetX, INT offsetY)
{
    // The order matters: SetText can size the popup only once its window exists, PlaceAt reads
    // that size to fit the work area, and showing comes last so the popup does not flash at its
    // former place.
    MakeWindow();
    SetTarget(target);
    SetText(text);
    if (setOwner)
        SetOwner(owner);
    PlaceAt(screenPoint, offsetX, offsetY);
    SetVisible(true, false, false);
}

void CKvToolTip::PlaceAt(POINT screenPoint, INT offsetX, INT offsetY)
{
    RECT area {};
    CKvGUIUtils::GetWorkArea(screenPoint, &area);
    RECT client {};
    GetClientRect(&client);
    const INT width = client.right - client.left;
    const INT height = client.bottom - client.top;
    INT x = screenPoint.x + offsetX;
    INT y = screenPoint.y + offsetY;
    // With a work area from 0 to 1920, a popup 100 wide and x at 1850, the right edge would be
    // 1950, so x becomes 1820.
    if (x < area.left)
        x = area.left;
    else if (x + width > area.right)
        x = area.right - width;
    if (y < area.top)
        y = area.top;
    else if (y + height > area.bottom)
        y = area.bottom - height;
    ::SetWindowPos(GetSafeHwnd(), HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

INT CKvToolTip::GetDelay()
{
    // -1 means not read yet. After the first read, a changed UI default goes unnoticed until
    // SetDelay(-1).
    if (m_delay == -1)
        m_delay = GetUIManager() ? FindUIDefault(u"tooltip.timer.delay").AsNumber() : 0;
    return m_delay;
}

void CKvToolTip::SetColor(INT state, CKvColor* foreground, CKvColor* background)
{
    CKvWndPopup::SetColor(state, foreground, background);
    CKvLabel* label = GetLabel();
    if (!label)
        return;
    // The base call and the label each use up one reference, and the caller brought only one.
    if (foreground)
        foreground->AddRef();
    if (background)
        background->AddRef();
    label->SetColor(state, foreground, background);
}

void CKvToolTip::SetFont(CKvFont* font, bool repaint, INT state)
{
    if (CKvLabel* label = GetLabel())
        label->SetFont(font, repaint, state);
    CKvWndPopup::SetFont(font, repaint, state);
}

void CKvToolTip::PostToTarget(UINT message, UINT keyFlags, POINT screenPoint)
{
    // The target may be gone by now: its handle then answers nothing.
    if (!IsWindow(m_target))
        return;
    POINT point = screenPoint;
    ::ScreenToClient(m_target, &point);
    // The casts keep the low 16 bits, so negative positions survive: x = -3 travels as 0xFFFD and
    // reads back as -3. Posting does not wait for the target to act.
    PostMessageW(m_target, message, keyFlags,
        MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

void CKvToolTip::MouseButton(CWnd*, UINT message, UINT keyFlags, POINT screenPoint)
{
    // The click is passed on even when the popup is already hidden.
    if (IsVisible())
        SetVisible(false, false, false);
    PostToTarget(message, keyFlags, screenPoint);
}

void CKvToolTip::MouseMoved(CWnd*, UINT keyFlags, POINT screenPoint)
{
    if (IsVisible())
        PostToTarget(WM_MOUSEMOVE, keyFlags, screenPoint);
}

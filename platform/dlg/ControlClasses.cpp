/*
 * Registers the window classes of the dialog controls and gives their procedures shared help with
 * parent notifications, window text, fonts and solid colours. The fonts sit in one table keyed by
 * window: SetControlFont fills it, and FontScope reads it through ControlFont. ForgetControl has
 * to run as a control goes away, or a later window with the same handle would inherit its entry.
 * The table holds plain handles and deletes no font.
 */
#include "platform/dlg/DialogControls.h"

#include "platform/gdi/Gdi.h"

#include <map>

namespace dlgcontrols {

namespace {

std::map<HWND, HFONT>& Fonts()
{
    static auto* fonts = new std::map<HWND, HFONT>;
    return *fonts;
}

} // namespace

void NotifyParent(HWND control, WORD code)
{
    const HWND parent = GetParent(control);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
            reinterpret_cast<LPARAM>(control));
}

std::u16string WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    // One unit more than the text, because GetWindowTextW also writes a terminator; the resize
    // afterwards drops it.
    std::u16string text(std::size_t(std::max(length, 0)) + 1, u'\0');
    const int copied = GetWindowTextW(window, text.data(), int(text.size()));
    text.resize(std::size_t(std::max(copied, 0)));
    return text;
}

HFONT ControlFont(HWND window)
{
    const auto found = Fonts().find(window);
    return found == Fonts().end() ? nullptr : found->second;
}

void SetControlFont(HWND window, HFONT font)
{
    Fonts()[window] = font;
}

void ForgetControl(HWND window)
{
    Fonts().erase(window);
}

FontScope::FontScope(HDC dc, HWND control) : m_dc(dc), m_previous(nullptr)
{
    // Without a font of its own the control draws with the DC's present one. `m_previous` then
    // stays null and the destructor does nothing.
    if (const HFONT font = ControlFont(control))
        m_previous = SelectObject(dc, font);
}

FontScope::~FontScope()
{
    if (m_previous)
        SelectObject(m_dc, m_previous);
}

void FillWithColour(HDC dc, const RECT& rect, int colourIndex)
{
    const HBRUSH brush = CreateSolidBrush(GetSysColor(colourIndex));
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void FrameWithColour(HDC dc, const RECT& rect, int colourIndex)
{
    const HBRUSH brush = CreateSolidBrush(GetSysColor(colourIndex));
    FrameRect(dc, &rect, brush);
    DeleteObject(brush);
}

} // namespace dlgcontrols

void RegisterControlClasses()
{
    using namespace dlgcontrols;
    const struct {
        const char16_t* name;
        WNDPROC procedure;
        // With CS_DBLCLKS the second press of a double click arrives as WM_LBUTTONDBLCLK; without
        // it, as another WM_LBUTTONDOWN.
        UINT style;
    } classes[] = {
        {u"BUTTON", &ButtonProcedure, CS_DBLCLKS},
        {u"STATIC", &StaticProcedure, 0},
        {u"EDIT", &EditProcedure, CS_DBLCLKS},
        {u"COMBOBOX", &ComboBoxProcedure, 0},
        {u"msctls_progress32", &ProgressProcedure, 0},
        {u"SCROLLBAR", &ScrollBarProcedure, 0},
    };
    for (const auto& entry : classes) {
        WNDCLASSW existing {};
        if (GetClassInfoW(nullptr, entry.name, &existing))
            continue;
        WNDCLASSW windowClass {};
        windowClass.style = entry.style;
        windowClass.lpfnWndProc = entry.procedure;
        windowClass.lpszClassName = entry.name;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassW(&windowClass);
    }
}

#pragma once
// Inside the dialog manager: the control classes and what they share.

#include "platform/dlg/Dialogs.h"

#include <string>

// Registers "BUTTON", "STATIC", "EDIT", "COMBOBOX", "SCROLLBAR" and "msctls_progress32" (once per
// reset of the window system).
void RegisterControlClasses();

namespace dlgcontrols {

LRESULT ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ProgressProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ScrollBarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// WM_COMMAND with the control's id and the code, to its parent.
void NotifyParent(HWND control, WORD code);
std::u16string WindowText(HWND window);
// The font a control was given with WM_SETFONT (kept in a table; null for the system font).
HFONT ControlFont(HWND window);
void SetControlFont(HWND window, HFONT font);
void ForgetControl(HWND window);
// Selects the control's font into a DC for the scope.
class FontScope {
public:
    FontScope(HDC dc, HWND control);
    ~FontScope();
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};
void FillWithColour(HDC dc, const RECT& rect, int colourIndex);
void FrameWithColour(HDC dc, const RECT& rect, int colourIndex);

} // namespace dlgcontrols

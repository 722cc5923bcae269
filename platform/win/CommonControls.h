#pragma once
// The standard and common controls' classes ("BUTTON", "EDIT", "STATIC", "COMBOBOX", "SCROLLBAR",
// "msctls_progress32", the dialog class). The dialog manager above this area implements them and
// registers its registrar here; InitCommonControlsEx runs it, and CreateWindowExW runs it once
// when a class name is not (or no longer, after a reset) registered, so a program that makes a
// scroll bar without any dialog finds the class too.

#include "platform/win/WinUserTypes.h"

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};

inline constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001;
inline constexpr DWORD ICC_TREEVIEW_CLASSES = 0x00000002;
inline constexpr DWORD ICC_BAR_CLASSES = 0x00000004;
inline constexpr DWORD ICC_TAB_CLASSES = 0x00000008;
inline constexpr DWORD ICC_UPDOWN_CLASS = 0x00000010;
inline constexpr DWORD ICC_PROGRESS_CLASS = 0x00000020;
inline constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
inline constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;

// Makes sure the control classes are registered; TRUE.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
void InitCommonControls();

// Set once by the dialog manager: registers every control class it implements (again after a
// reset of the window system).
void SetStandardControlRegistrar(void (*registrar)());
// Runs the registrar; false when none is set.
bool RegisterStandardControls();

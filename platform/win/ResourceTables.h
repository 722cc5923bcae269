#pragma once
// Resources kept as C++ tables: string tables, accelerator tables and dialog templates, registered
// by (module, id) at start as the images are (platform/win/Resources.h). A lookup under a module
// handle finds that module's entry first, then the program's own (registered with a null module),
// so a library's resource is never answered by a host's of the same id. Tables are borrowed: they
// live as long as the program (static arrays).

#include "platform/win/WinUserTypes.h"

#include <span>

// ---- String tables ------------------------------------------------------------------------------
struct StringTableEntry {
    UINT id;
    const char16_t* text;
};
void RegisterStringTable(HINSTANCE module, std::span<const StringTableEntry> strings);
// Copies the string into the buffer, cut to size - 1 units and always terminated, and answers the
// units copied; 0 for a missing id (ERROR_RESOURCE_NAME_NOT_FOUND) or no buffer. With size 0 the
// buffer receives a pointer to the read-only text and the full length is answered.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size);
// The same through the ANSI code page (cut on a character boundary).
int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size);

// ---- Accelerator tables -------------------------------------------------------------------------
PDK_DECLARE_HANDLE(HACCEL);

inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;
    WORD key; // a virtual key with FVIRTKEY, else a character
    WORD cmd;
};

void RegisterAcceleratorTable(HINSTANCE module, UINT id, std::span<const ACCEL> table);
// A handle to a copy of the table; null with ERROR_RESOURCE_NAME_NOT_FOUND for a missing id.
HACCEL LoadAcceleratorsW(HINSTANCE module, LPCWSTR name);
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// A key message (WM_KEYDOWN, WM_SYSKEYDOWN; WM_CHAR, WM_SYSCHAR for character entries) that
// matches an entry with the current Shift, Ctrl and Alt state sends WM_COMMAND (HIWORD 1, the
// entry's id) to `window` and answers TRUE; anything else answers FALSE.
int TranslateAcceleratorW(HWND window, HACCEL table, MSG* message);

// ---- Dialog templates ---------------------------------------------------------------------------
// Positions and sizes in dialog units. `className` of an item is a class name ("BUTTON", "EDIT",
// "STATIC", "COMBOBOX", "SCROLLBAR", "msctls_progress32" or a registered class). Styles are written
// as in a resource script: every control is made visible (a dialog procedure hides the ones that
// start hidden) and a child of the dialog.
struct DialogItemTemplate {
    const char16_t* className;
    int id;
    const char16_t* text;
    DWORD style;
    int x, y, width, height;
    DWORD exStyle = 0;
};

struct DialogTemplate {
    DWORD style;
    DWORD exStyle;
    int x, y, width, height;
    const char16_t* caption;
    const char16_t* fontFace; // with DS_SETFONT; a face that cannot be made is replaced
    int fontPointSize;
    std::span<const DialogItemTemplate> items;
    int fontWeight = 0; // 0: normal
};

void RegisterDialogTemplate(HINSTANCE module, UINT id, const DialogTemplate& dialog);
// Null when the module (or the program) has no such template.
const DialogTemplate* FindDialogTemplate(HINSTANCE module, LPCWSTR name);

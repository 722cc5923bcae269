#pragma once
// The word capture's binding ("EasyGet"): the hook library `Trevane` (<program folder>/syst/
// Trevane.dll, ours, loaded once and kept), its mouse procedure set as the global mouse hook,
// and the word-capture object `LookupRelay` with the main or mini window attached, which sends
// the words it captures back to that window as WM_COPYDATA. One set of state per process.
//
// Every failure leaves nothing behind: no hook set, no object held, the installed flag false.
// A failing AttachWindow is handled like a missing export and a failing DetachWindow still
// releases; nothing is thrown. The boxes (information icon, the system's text for the error)
// have the titles "Trevane" (the library does not load), "SpyMouseProc" (no export 1) and
// "SetWindowsHookEx" (the hook cannot be set).

#include "platform/win/WinUserTypes.h"
#include "skin/actions/CKvMouseHookI.h"

#include <string>

// The library's file name, relative to the program folder, as the application passes it.
inline constexpr char16_t kHookLibraryFile[] = u"syst/Trevane.dll";
// The library's own name (what CallHookSetAction appends to its folder).
inline constexpr char16_t kHookLibraryName[] = u"Trevane.dll";
// The window titles of the install's failure boxes.
inline constexpr char16_t kHookBoxLibrary[] = u"Trevane";
inline constexpr char16_t kHookBoxProcedure[] = u"SpyMouseProc";
inline constexpr char16_t kHookBoxSetHook[] = u"SetWindowsHookEx";
// What CreateHookComObjects made: bits of the two objects.
inline constexpr unsigned kHookMadeRelay = 1;
inline constexpr unsigned kHookMadeAux = 2;

// Loads the library <folder><separator><file> (the path converted to the ANSI code page), sets
// the hook, creates the relay and attaches the window to it, admits WM_COPYDATA from other
// programs. Answers the installed flag. A second install while installed does nothing more
// and answers true.
bool InstallMouseHook(const WCHAR* file, const WCHAR* folder, HWND window);
// Unhooks, detaches and releases the relay; clears the flag. The library stays loaded.
void RemoveMouseHook();
bool IsMouseHookInstalled();
// The window attached while installed (null otherwise).
HWND MouseHookWindow();
// Makes one `LookupRelay` and one `LookupRelayAux`, releases both; the bits of what was made.
unsigned CreateHookComObjects();
// The hook library's action (0 pauses the capture, anything else enables it): its answer, or
// 0 when the library <folder>Trevane.dll cannot be loaded or lacks the export.
INT CallHookSetAction(const WCHAR* folder, INT action);
// Forgets the library handle (tests load another library next).
void ResetMouseHookLibrary();

// The hook as the skin's actions reach it ("InstallHook", "RemoveHook", "SetHookAction").
class PdkMouseHook final : public CKvMouseHookI {
public:
    // The program folder (with its separator) that "SetHookAction" loads syst/Trevane.dll from.
    explicit PdkMouseHook(std::u16string programFolder);
    bool CreateHookComObjects() override;
    void InstallMouseHook(const WCHAR* folder, const WCHAR* library, HWND window) override;
    void RemoveMouseHook() override;
    void CallHookSetAction(INT action) override;

private:
    std::u16string m_programFolder;
};

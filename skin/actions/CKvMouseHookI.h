#pragma once
// The word-capture mouse hook as the skin's actions reach it. The application implements it
// and installs it at start; without one, the hook actions do nothing.

#include "platform/win/WinUserTypes.h"

class CKvMouseHookI {
public:
    virtual ~CKvMouseHookI() = default;

    // The program's hook, or nullptr. Installing does not pass ownership.
    static CKvMouseHookI* Get();
    static void Set(CKvMouseHookI* hook);

    // Makes the two word-capture objects; false when either could not be made.
    virtual bool CreateHookComObjects() = 0;
    // Loads the hook library `library` from `folder` (ending with a separator) and installs the
    // hook for the window.
    virtual void InstallMouseHook(const WCHAR* folder, const WCHAR* library, HWND window) = 0;
    virtual void RemoveMouseHook() = 0;
    // Hands the hook library its action code.
    virtual void CallHookSetAction(INT action) = 0;
};

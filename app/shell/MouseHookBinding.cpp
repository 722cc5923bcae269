/*
 * Answers mouse hook requests with fixed results: the free functions keep no state and return
 * false, null or 0, and PdkMouseHook forwards the skin's calls to them.
 */
#include "app/shell/MouseHookBinding.h"

#include <utility>

bool InstallMouseHook(const WCHAR*, const WCHAR*, HWND)
{
    return false;
}

void RemoveMouseHook()
{
}

bool IsMouseHookInstalled()
{
    return false;
}

HWND MouseHookWindow()
{
    return nullptr;
}

unsigned CreateHookComObjects()
{
    return 0;
}

INT CallHookSetAction(const WCHAR*, INT)
{
    return 0;
}

void ResetMouseHookLibrary()
{
}

PdkMouseHook::PdkMouseHook(std::u16string programFolder)
    : m_programFolder(std::move(programFolder))
{
}

bool PdkMouseHook::CreateHookComObjects()
{
    // Both bits must be set (1 | 2 = 3), so an answer of 0 gives false.
    return ::CreateHookComObjects() == (kHookMadeRelay | kHookMadeAux);
}

// The folder comes first here, the library first in the free function.
void PdkMouseHook::InstallMouseHook(const WCHAR* folder, const WCHAR* library, HWND window)
{
    ::InstallMouseHook(library, folder, window);
}

void PdkMouseHook::RemoveMouseHook()
{
    ::RemoveMouseHook();
}

void PdkMouseHook::CallHookSetAction(INT action)
{
    const std::u16string folder = m_programFolder + u"syst\\";
    ::CallHookSetAction(folder.c_str(), action);
}

#include "app/shell/MouseHookBinding.h"

#include "platform/base/CodePage.h"
#include "platform/base/WinError.h"
#include "platform/com/Com.h"
#include "platform/com/LookupRelay.h"
#include "platform/module/Module.h"
#include "platform/sysinfo/ErrorText.h"
#include "platform/win/WinUser.h"

#include <string>
#include <utility>

namespace {

// The hook library's exports by number.
constexpr unsigned kSpyMouseProcOrdinal = 1;
constexpr unsigned kHookSetActionOrdinal = 3;

using ChangeFilter = BOOL(UINT message, DWORD action);
using SetAction = INT(INT action);

struct HookState {
    HMODULE library = nullptr; // loaded once, kept
    HOOKPROC procedure = nullptr;
    HHOOK hook = nullptr;
    ILookupRelay* relay = nullptr;
    bool comStarted = false;
    HWND window = nullptr;
    bool installed = false;
    MouseHookSetter setter = nullptr;
};

HookState& State()
{
    static HookState state;
    return state;
}

bool IsSeparator(WCHAR unit)
{
    return unit == u'\\' || unit == u'/';
}

// The folder and the file joined with one separator (the folder's own kind).
std::u16string JoinPath(const WCHAR* folder, const WCHAR* file)
{
    std::u16string path = folder ? folder : u"";
    if (!path.empty() && !IsSeparator(path.back()))
        path += path.find(u'/') != std::u16string::npos ? u'/' : u'\\';
    path += file ? file : u"";
    return path;
}

// The path in the ANSI code page; empty when a character has no byte there.
std::string AnsiPath(const std::u16string& path)
{
    const int units = static_cast<int>(path.size());
    const int bytes = WideCharToMultiByte(CP_ACP, 0, path.c_str(), units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string ansi(static_cast<std::size_t>(bytes), '\0');
    BOOL lossy = FALSE;
    WideCharToMultiByte(CP_ACP, 0, path.c_str(), units, ansi.data(), bytes, nullptr, &lossy);
    return lossy ? std::string() : ansi;
}

// The system's text for the last error in an information box with the title.
void ErrorBox(const char16_t* title)
{
    const DWORD error = GetLastError();
    WCHAR text[512] = {};
    if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
            0, text, 512, nullptr)
        == 0)
        text[0] = 0;
    MessageBoxW(nullptr, text, title, MB_OK | MB_ICONINFORMATION);
}

void Unhook()
{
    HookState& state = State();
    if (state.hook)
        UnhookWindowsHookEx(state.hook);
    state.hook = nullptr;
}

void ReleaseRelay()
{
    HookState& state = State();
    if (state.relay) {
        state.relay->Release();
        CoFreeUnusedLibraries();
    }
    state.relay = nullptr;
    if (state.comStarted)
        CoUninitialize();
    state.comStarted = false;
}

bool Fail()
{
    State().installed = false;
    State().window = nullptr;
    return false;
}

} // namespace

bool InstallMouseHook(const WCHAR* file, const WCHAR* folder, HWND window)
{
    HookState& state = State();
    if (state.installed)
        return true;
    // 1-3. The library, by its path in the ANSI code page (a path that has no form there is a
    // library that cannot be loaded).
    const std::string ansi = AnsiPath(JoinPath(folder, file));
    state.window = window;
    if (!state.library) {
        state.library = ansi.empty() ? nullptr : LoadLibraryA(ansi.c_str());
        if (!state.library) {
            if (ansi.empty())
                SetLastError(ERROR_MOD_NOT_FOUND);
            ErrorBox(kHookBoxLibrary);
            return Fail();
        }
    }
    // 4. The mouse procedure.
    state.procedure = FromFarProc<LRESULT(int, WPARAM, LPARAM)>(
        GetProcAddress(state.library, MAKEORDINAL(kSpyMouseProcOrdinal)));
    if (!state.procedure) {
        ErrorBox(kHookBoxProcedure);
        return Fail();
    }
    // 5. The hook over every program.
    const MouseHookSetter setter = state.setter ? state.setter : &SetWindowsHookExW;
    state.hook = setter(WH_MOUSE, state.procedure, reinterpret_cast<HINSTANCE>(state.library), 0);
    if (!state.hook) {
        ErrorBox(kHookBoxSetHook);
        return Fail();
    }
    // 6. The word-capture object.
    if (!state.relay) {
        const HRESULT started = CoInitialize(nullptr);
        state.comStarted = SUCCEEDED(started);
        void* relay = nullptr;
        if (FAILED(CoCreateInstance(
                CLSID_LookupRelay, nullptr, CLSCTX_INPROC_SERVER, IID_ILookupRelay, &relay))) {
            Unhook();
            ReleaseRelay();
            return Fail();
        }
        state.relay = static_cast<ILookupRelay*>(relay);
    }
    // 7. The window attached; a refusal undoes what was set, like a missing export.
    if (FAILED(state.relay->AttachWindow(window, 0))) {
        Unhook();
        ReleaseRelay();
        return Fail();
    }
    // 8. Words from programs of lower rights admitted, where the system has the filter.
    if (HMODULE user32 = LoadLibraryW(u"USER32.DLL")) {
        if (auto* filter = FromFarProc<ChangeFilter>(GetProcAddress(user32, "ChangeWindowMessageFilter")))
            filter(WM_COPYDATA, MSGFLT_ADD);
        FreeLibrary(user32);
    }
    state.installed = true;
    return true;
}

void RemoveMouseHook()
{
    HookState& state = State();
    Unhook();
    if (state.relay) {
        // A refused detach still releases: nothing of the hook stays behind.
        state.relay->DetachWindow(state.window);
        ReleaseRelay();
    }
    state.window = nullptr;
    state.installed = false;
}

bool IsMouseHookInstalled()
{
    return State().installed;
}

HWND MouseHookWindow()
{
    return State().installed ? State().window : nullptr;
}

unsigned CreateHookComObjects()
{
    const HRESULT started = CoInitialize(nullptr);
    unsigned made = 0;
    const std::pair<CLSID, IID> classes[] = {
        {CLSID_LookupRelay, IID_ILookupRelay}, {CLSID_LookupRelayAux, IID_ILookupRelayAux}};
    const unsigned bits[] = {kHookMadeRelay, kHookMadeAux};
    for (std::size_t i = 0; i < 2; ++i) {
        void* object = nullptr;
        if (SUCCEEDED(CoCreateInstance(
                classes[i].first, nullptr, CLSCTX_INPROC_SERVER, classes[i].second, &object))
            && object) {
            made |= bits[i];
            static_cast<IUnknown*>(object)->Release();
        }
    }
    if (SUCCEEDED(started))
        CoUninitialize();
    return made;
}

INT CallHookSetAction(const WCHAR* folder, INT action)
{
    HookState& state = State();
    if (!state.library) {
        // The path is as long as the folder makes it: no fixed buffer to outgrow.
        std::u16string path = folder ? folder : u"";
        path += kHookLibraryName;
        state.library = LoadLibraryW(path.c_str());
        if (!state.library)
            return 0;
    }
    auto* setAction = FromFarProc<SetAction>(
        GetProcAddress(state.library, MAKEORDINAL(kHookSetActionOrdinal)));
    return setAction ? setAction(action) : 0;
}

void ResetMouseHookLibrary()
{
    RemoveMouseHook();
    State().library = nullptr;
    State().procedure = nullptr;
}

void SetMouseHookSetter(MouseHookSetter setter)
{
    State().setter = setter;
}

PdkMouseHook::PdkMouseHook(std::u16string programFolder)
    : m_programFolder(std::move(programFolder))
{
}

bool PdkMouseHook::CreateHookComObjects()
{
    return ::CreateHookComObjects() == (kHookMadeRelay | kHookMadeAux);
}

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
    std::u16string folder = m_programFolder;
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += u'\\';
    folder += u"syst\\";
    ::CallHookSetAction(folder.c_str(), action);
}

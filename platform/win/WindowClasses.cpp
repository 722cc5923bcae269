// Window classes. Windows keep a shared reference to their class, so unregistering a class
// while windows of it live leaves them working.
#include "platform/win/WindowClasses.h"

#include "platform/base/WideString.h"
#include "platform/base/WinError.h"
#include "platform/win/AnsiText.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"

#include <algorithm>
#include <vector>

namespace {

// Atoms stay within 16 bits, so one carried in a name pointer passes IS_INTRESOURCE and can't be
// mistaken for the address of a string.
constexpr ATOM kFirstAtom = 0xC000;

// The list holds one reference to each registered class. The counter only moves forward between
// resets, so unregistering a class doesn't free its atom for the next one.
struct ClassTable {
    std::vector<std::shared_ptr<WindowClass>> classes;
    ATOM nextAtom = kFirstAtom;
};

ClassTable& Table()
{
    // Built on first use and never deleted, so static initialisers and destructors elsewhere can
    // still reach the table.
    static ClassTable* table = new ClassTable;
    return *table;
}

bool SameName(const std::u16string& first, LPCWSTR second)
{
    return _wcsicmp(first.c_str(), second) == 0;
}

ATOM Register(WindowClass made)
{
    if (made.name.empty() || !made.procedure) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The lookup ignores case, so once "Panel" is registered, "PANEL" is refused with 0 and uses
    // up no atom.
    if (FindWindowClass(made.name.c_str())) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ClassTable& table = Table();
    made.atom = table.nextAtom++;
    table.classes.push_back(std::make_shared<WindowClass>(std::move(made)));
    // Read from the stored class because made has been moved from. The first class gets 0xC000,
    // the next 0xC001.
    return table.classes.back()->atom;
}

} // namespace

// The result shares ownership, so the class outlives its removal from the table for as long as the
// caller holds it. A miss sets no last error; callers do that.
std::shared_ptr<WindowClass> FindWindowClass(LPCWSTR name)
{
    if (!name)
        return nullptr;
    for (const auto& windowClass : Table().classes) {
        // This test must come before any string comparison: a name such as 0xC001 is a number, and
        // reading it as text would dereference a bad address.
        if (IS_INTRESOURCE(name)) {
            if (windowClass->atom == ATOM(reinterpret_cast<ULONG_PTR>(name)))
                return windowClass;
        } else if (SameName(windowClass->name, name)) {
            return windowClass;
        }
    }
    return nullptr;
}

void ResetWindowClasses()
{
    // Drops only the table's references. WindowCore::Reset calls this after releasing its windows.
    Table().classes.clear();
    Table().nextAtom = kFirstAtom;
}

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass)
{
    // An atom is refused as the class name because the name is copied as a string below.
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW) || !windowClass->lpszClassName
        || IS_INTRESOURCE(windowClass->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowClass made;
    made.name = windowClass->lpszClassName;
    made.style = windowClass->style;
    made.procedure = windowClass->lpfnWndProc;
    // A negative count becomes 0, so -4 asks for no extra bytes.
    made.windowExtraBytes = std::max(0, windowClass->cbWndExtra);
    made.instance = windowClass->hInstance;
    made.icon = windowClass->hIcon;
    made.smallIcon = windowClass->hIconSm;
    made.cursor = windowClass->hCursor;
    made.background = windowClass->hbrBackground;
    return Register(std::move(made));
}

ATOM RegisterClassW(const WNDCLASSW* windowClass)
{
    if (!windowClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Filling in cbSize lets the shared checks pass; the small icon, which WNDCLASSW lacks, is
    // null.
    const WNDCLASSEXW extended {sizeof(WNDCLASSEXW), windowClass->style, windowClass->lpfnWndProc,
        windowClass->cbClsExtra, windowClass->cbWndExtra, windowClass->hInstance,
        windowClass->hIcon, windowClass->hCursor, windowClass->hbrBackground,
        windowClass->lpszMenuName, windowClass->lpszClassName, nullptr};
    return RegisterClassExW(&extended);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    const std::shared_ptr<WindowClass> found = FindWindowClass(className);
    if (!found) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Compares pointers, so just the class found above goes.
    std::erase(Table().classes, found);
    return TRUE;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* windowClass)
{
    // The name handed back points into the class record, so it is valid only while something still
    // holds that class.
    const std::shared_ptr<WindowClass> found = FindWindowClass(className);
    if (!found || !windowClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *windowClass = WNDCLASSW {found->style, found->procedure, 0, found->windowExtraBytes,
        found->instance ? found->instance : instance, found->icon, found->cursor, found->background,
        nullptr, found->name.c_str()};
    return TRUE;
}

namespace {

// The class of our own window or of another program's; false for a handle that names neither.
bool ClassNameOf(HWND window, std::u16string* className)
{
    // Foreign handles are tried first, since Find knows only the core's own slots and would set an
    // invalid-handle error.
    if (RemoteWindows* remote = RemoteFor(window)) {
        if (!remote->Exists(window))
            return false;
        *className = remote->ClassName(window);
        return true;
    }
    if (const Window* found = WindowCore::Get().Find(window)) {
        *className = found->windowClass->name;
        return true;
    }
    return false;
}

} // namespace

int GetClassNameW(HWND window, LPWSTR name, int size)
{
    std::u16string className;
    if (!ClassNameOf(window, &className) || !name || size <= 0)
        return 0;
    // One unit is kept for the terminator: "Button" with size 4 gives "But" and returns 3.
    const int count = std::min<int>(int(className.size()), size - 1);
    std::copy_n(className.begin(), count, name);
    name[count] = 0;
    return count;
}

int GetClassNameA(HWND window, LPSTR name, int size)
{
    std::u16string className;
    if (!ClassNameOf(window, &className) || !name || size <= 0)
        return 0;
    // Converted before cutting, so size and the result count ANSI bytes, not UTF-16 units.
    const std::string narrow = WideToAnsi(className);
    const int count = std::min<int>(int(narrow.size()), size - 1);
    std::copy_n(narrow.begin(), count, name);
    name[count] = 0;
    return count;
}

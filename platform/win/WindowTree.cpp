// Queries and changes of the tree, the window fields, coordinates, text and regions.
#include "platform/base/WideString.h"
#include "platform/base/WinError.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/AnsiText.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"

#include <algorithm>
#include <cstring>

namespace {

WindowCore& Core()
{
    return WindowCore::Get();
}

HWND HandleOf(const Window* window)
{
    return window ? window->handle : nullptr;
}

// A null pattern matches anything. Otherwise the whole string is compared without regard to case,
// so a prefix is not a match.
bool NameMatches(LPCWSTR wanted, const std::u16string& actual)
{
    if (!wanted)
        return true;
    return _wcsicmp(wanted, actual.c_str()) == 0;
}

bool ClassMatches(LPCWSTR wanted, const Window& window)
{
    if (!wanted)
        return true;
    // An atom travels in the pointer's low word and is no address, so it has to be recognised
    // before anything reads the argument as a string.
    if (IS_INTRESOURCE(wanted))
        return window.windowClass->atom == ATOM(reinterpret_cast<ULONG_PTR>(wanted));
    return NameMatches(wanted, window.windowClass->name);
}

// The extra window bytes at `index` as a T, when they lie within the window's extra bytes.
template <typename T> bool ReadExtra(const Window& window, int index, T* value)
{
    // The negative test comes first, since the cast would turn a negative index into a huge one.
    // With 16 extra bytes and an 8-byte T, index 8 is the last that fits: 8 + 8 is 16, while 9 + 8
    // is beyond the end.
    if (index < 0 || std::size_t(index) + sizeof(T) > window.extraBytes.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Copied bytewise because the index need not be aligned for T.
    std::memcpy(value, window.extraBytes.data() + index, sizeof(T));
    return true;
}

// Stores a T there and answers the value it replaced (0 when out of range).
template <typename T> T SwapExtra(Window& window, int index, T value)
{
    T previous {};
    // The read doubles as the bounds check for the write below: if it fails, nothing is stored and
    // the last error is set.
    if (!ReadExtra(window, index, &previous))
        return 0;
    std::memcpy(window.extraBytes.data() + index, &value, sizeof(T));
    return previous;
}

} // namespace

// A child answers its parent, a popup its owner. An owned top-level without WS_POPUP answers null
// here, although GetWindow with GW_OWNER still reports its owner.
HWND GetParent(HWND window)
{
    const Window* found = Core().Find(window);
    if (!found)
        return nullptr;
    if (found->IsChild())
        return found->parent->handle;
    return (found->style & WS_POPUP) != 0 ? HandleOf(found->owner) : nullptr;
}

HWND GetAncestor(HWND window, UINT flags)
{
    WindowCore& core = Core();
    Window* found = core.Find(window);
    if (!found)
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        return found->IsChild() ? found->parent->handle : nullptr;
    case GA_ROOT:
        return core.TopLevelOf(found)->handle;
    case GA_ROOTOWNER: {
        Window* root = core.TopLevelOf(found);
        // SetWindowLongPtrW refuses owner chains that loop; the depth limit ends the walk after
        // 1000 steps in any case.
        for (int depth = 0; root->owner && depth < 1000; ++depth)
            root = root->owner;
        return root->handle;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetWindow(HWND window, UINT command)
{
    WindowCore& core = Core();
    Window* found = core.Find(window);
    if (!found)
        return nullptr;
    if (command == GW_CHILD)
        return found->children.empty() ? nullptr : found->children.front()->handle;
    if (command == GW_OWNER)
        return HandleOf(found->owner);
    // The cases below rely on the window being linked in its own sibling list: that makes front
    // and back valid and keeps the search from ending at end(). The list runs from front to back,
    // so GW_HWNDNEXT is the window just behind.
    const std::vector<Window*>& siblings = core.SiblingsOf(found);
    const auto at = std::find(siblings.begin(), siblings.end(), found);
    switch (command) {
    case GW_HWNDFIRST:
        return siblings.front()->handle;
    case GW_HWNDLAST:
        return siblings.back()->handle;
    case GW_HWNDNEXT:
        return at + 1 == siblings.end() ? nullptr : (*(at + 1))->handle;
    case GW_HWNDPREV:
        return at == siblings.begin() ? nullptr : (*(at - 1))->handle;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetTopWindow(HWND window)
{
    if (!window)
        return Core().TopLevels().empty() ? nullptr : Core().TopLevels().front()->handle;
    return GetWindow(window, GW_CHILD);
}

BOOL IsChild(HWND parent, HWND window)
{
    WindowCore& core = Core();
    const Window* ancestor = core.Peek(parent);
    const Window* found = core.Peek(window);
    return ancestor && found && core.IsDescendant(ancestor, found) ? TRUE : FALSE;
}

// Moves a child to another parent and returns the former one. The child is hidden before the move
// and shown after it, so that the old parent repaints what was covered and the child is drawn in
// its new place.
HWND SetParent(HWND handle, HWND newParent)
{
    WindowCore& core = Core();
    Window* window = core.Find(handle);
    if (!window)
        return nullptr;
    Window* parent = nullptr;
    if (newParent) {
        parent = core.Find(newParent);
        // Making a window its own parent, or the child of its own descendant, would close a loop
        // in the tree.
        if (!parent || parent == window || core.IsDescendant(window, parent)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    if ((window->style & WS_CHILD) == 0 || !parent) {
        // Only children move between parents; making a top-level of one (or the reverse) needs a
        // host window and is not something the callers do.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Kept as a handle, since the messages sent while hiding could destroy the old parent.
    const HWND previous = window->parent->handle;
    const bool wasVisible = core.IsVisible(window);
    if (wasVisible)
        ShowWindow(handle, SW_HIDE);
    // Hiding runs handlers that may destroy either window, so neither pointer from before can be
    // trusted to be live.
    window = core.Peek(handle);
    parent = core.Peek(newParent);
    if (!window || !parent)
        return nullptr;
    core.Unlink(window);
    window->parent = parent;
    core.Link(window, 0);
    if (wasVisible)
        ShowWindow(handle, SW_SHOWNA);
    return previous;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM data)
{
    WindowCore& core = Core();
    Window* found = core.Find(parent);
    if (!found || !callback)
        return FALSE;
    // Collected first, so windows created or destroyed by the callback do not upset the walk.
    std::vector<HWND> handles;
    // The stack gets children in reverse so that they come off front first, each followed by its
    // own descendants. If window 1 has child 3 and window 2 comes after it, the stack starts as 2,
    // 1 and the order of visits is 1, 3, 2.
    std::vector<Window*> stack(found->children.rbegin(), found->children.rend());
    while (!stack.empty()) {
        Window* window = stack.back();
        stack.pop_back();
        handles.push_back(window->handle);
        stack.insert(stack.end(), window->children.rbegin(), window->children.rend());
    }
    for (const HWND handle : handles) {
        // A window destroyed by an earlier callback is passed over, and a zero answer from the
        // callback ends the walk.
        if (core.Peek(handle) && !callback(handle, data))
            break;
    }
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM data)
{
    if (!callback)
        return FALSE;
    std::vector<HWND> handles;
    for (const Window* window : Core().TopLevels())
        handles.push_back(window->handle);
    // Windows from the remote side follow the local ones. Both lists are copied before the first
    // callback, and each handle is checked again just before it is used.
    if (RemoteWindows* remote = Core().Backend() ? Core().Backend()->Remote() : nullptr) {
        const std::vector<HWND> others = remote->TopLevels();
        handles.insert(handles.end(), others.begin(), others.end());
    }
    for (const HWND handle : handles) {
        if (IsWindow(handle) && !callback(handle, data))
            break;
    }
    return TRUE;
}

// Searches one level only: the direct children of parent, or the top-levels when parent is null.
// Null names act as wildcards, and the first match from the front wins.
HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName)
{
    WindowCore& core = Core();
    const std::vector<Window*>* list = &core.TopLevels();
    if (parent) {
        Window* found = core.Find(parent);
        if (!found)
            return nullptr;
        list = &found->children;
    }
    // With childAfter set, candidates are skipped up to and including that window. The flag
    // carries over into the remote list, so a search can resume from a window in either list; a
    // childAfter found in neither gives null.
    bool started = childAfter == nullptr;
    for (const Window* window : *list) {
        if (!started) {
            started = window->handle == childAfter;
            continue;
        }
        if (ClassMatches(className, *window) && NameMatches(windowName, window->text))
            return window->handle;
    }
    RemoteWindows* remote = Core().Backend() ? Core().Backend()->Remote() : nullptr;
    if (parent || !remote)
        return nullptr;
    for (const HWND other : remote->TopLevels()) {
        if (!started) {
            started = other == childAfter;
            continue;
        }
        // Remote windows are matched by class name only; a class given as an atom matches none of
        // them.
        if (NameMatches(windowName, remote->Text(other))
            && (!className
                || (!IS_INTRESOURCE(className)
                    && NameMatches(className, remote->ClassName(other)))))
            return other;
    }
    return nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    return FindWindowExW(nullptr, nullptr, className, windowName);
}

int GetDlgCtrlID(HWND window)
{
    const Window* found = Core().Find(window);
    return found && found->IsChild() ? int(found->id) : 0;
}

HWND GetDlgItem(HWND dialog, int id)
{
    const Window* found = Core().Find(dialog);
    if (!found)
        return nullptr;
    // Looks at direct children only. If several share an id, the one nearest the front is
    // returned.
    for (const Window* child : found->children) {
        if (child->id == id)
            return child->handle;
    }
    return nullptr;
}

// ---- Fields ------------------------------------------------------------------------------------

LONG_PTR GetWindowLongPtrW(HWND handle, int index)
{
    const Window* window = Core().Find(handle);
    if (!window)
        return 0;
    switch (index) {
    case GWL_STYLE:
        return LONG_PTR(window->style);
    case GWL_EXSTYLE:
        return LONG_PTR(window->exStyle);
    case GWLP_ID:
        return window->id;
    case GWLP_USERDATA:
        return window->userData;
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(
            window->IsChild() ? window->parent->handle : HandleOf(window->owner));
    // Any other index is an offset into the extra bytes. If the value does not fit there, the
    // result stays 0 and the last error is set.
    default: {
        LONG_PTR value = 0;
        ReadExtra(*window, index, &value);
        return value;
    }
    }
}

// Returns the value replaced, so a 0 may be either the old value or a failure.
LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value)
{
    WindowCore& core = Core();
    Window* window = core.Find(handle);
    if (!window)
        return 0;
    LONG_PTR previous = 0;
    switch (index) {
    case GWL_STYLE: {
        previous = LONG_PTR(window->style);
        // Whether a window is a child is fixed at creation (it decides where the window is
        // linked); every other bit follows the caller.
        window->style = (DWORD(value) & ~WS_CHILD) | (window->style & WS_CHILD);
        return previous;
    }
    case GWL_EXSTYLE:
        previous = LONG_PTR(window->exStyle);
        window->exStyle = DWORD(value);
        // Only a change of the topmost bit affects the stacking order, so other edits of the
        // extended style leave the order and the host alone.
        if (!window->IsChild() && ((previous ^ value) & WS_EX_TOPMOST) != 0) {
            core.NormaliseTopLevelOrder();
            if (core.Backend())
                core.Backend()->SetHostTopmost(window->host, window->IsTopmost());
        }
        return previous;
    case GWLP_ID:
        previous = window->id;
        window->id = value;
        return previous;
    case GWLP_USERDATA:
        previous = window->userData;
        window->userData = value;
        return previous;
    case GWLP_WNDPROC:
        previous = reinterpret_cast<LONG_PTR>(window->procedure);
        window->procedure = reinterpret_cast<WNDPROC>(value);
        return previous;
    case GWLP_HWNDPARENT:
        if (!window->IsChild()) {
            previous = reinterpret_cast<LONG_PTR>(HandleOf(window->owner));
            Window* owner = core.Peek(reinterpret_cast<HWND>(value));
            // The owner is raised to its top-level, so naming one of the window's own children
            // resolves to the window itself and is refused by the check below. A null value clears
            // the owner.
            owner = owner ? core.TopLevelOf(owner) : nullptr;
            // An owner chain never comes back to the window.
            for (const Window* link = owner; link; link = link->owner) {
                if (link == window) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return 0;
                }
            }
            window->owner = owner;
            core.NormaliseTopLevelOrder();
        }
        return previous;
    default:
        return SwapExtra(*window, index, value);
    }
}

// Extra bytes are read here as a 4-byte LONG, not through the pointer-sized call. With 8 extra
// bytes, index 4 works here because 4 + 4 is 8, but a pointer-sized read there would fail on a
// 64-bit build.
LONG GetWindowLongW(HWND handle, int index)
{
    if (index == GWL_STYLE || index == GWL_EXSTYLE || index == GWL_ID)
        return LONG(GetWindowLongPtrW(handle, index));
    const Window* window = Core().Find(handle);
    LONG value = 0;
    if (window)
        ReadExtra(*window, index, &value);
    return value;
}

LONG SetWindowLongW(HWND handle, int index, LONG value)
{
    // Styles pass through DWORD so that a set top bit, as in WS_POPUP, is not spread over the
    // upper half when widened. The id below keeps its sign instead, so -1 stays -1 and GetDlgItem
    // can find it.
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        return LONG(SetWindowLongPtrW(handle, index, LONG_PTR(DWORD(value))));
    if (index == GWL_ID)
        return LONG(SetWindowLongPtrW(handle, index, value));
    Window* window = Core().Find(handle);
    return window ? SwapExtra(*window, index, value) : 0;
}

// ---- Coordinates -------------------------------------------------------------------------------

BOOL GetClientRect(HWND handle, RECT* rect)
{
    const Window* window = Core().Find(handle);
    if (!window || !rect)
        return FALSE;
    *rect = window->ClientRect();
    return TRUE;
}

BOOL GetWindowRect(HWND handle, RECT* rect)
{
    WindowCore& core = Core();
    const Window* window = core.Find(handle);
    if (!window || !rect)
        return FALSE;
    // A child's rect is relative to its parent, so the screen rectangle is built from the screen
    // origin and the size.
    const POINT origin = core.ScreenOrigin(window);
    *rect = RECT {origin.x, origin.y, origin.x + window->Width(), origin.y + window->Height()};
    return TRUE;
}

BOOL ClientToScreen(HWND handle, POINT* point)
{
    WindowCore& core = Core();
    const Window* window = core.Find(handle);
    if (!window || !point)
        return FALSE;
    const POINT origin = core.ScreenOrigin(window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND handle, POINT* point)
{
    WindowCore& core = Core();
    const Window* window = core.Find(handle);
    if (!window || !point)
        return FALSE;
    const POINT origin = core.ScreenOrigin(window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// Shifts the points in place from one window's coordinates to the other's; a null window stands
// for the screen. Both windows are resolved before any point is touched, so a failure leaves the
// array as it was.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    WindowCore& core = Core();
    POINT fromOrigin {0, 0};
    POINT toOrigin {0, 0};
    if (from) {
        const Window* window = core.Find(from);
        if (!window)
            return 0;
        fromOrigin = core.ScreenOrigin(window);
    }
    if (to) {
        const Window* window = core.Find(to);
        if (!window)
            return 0;
        toOrigin = core.ScreenOrigin(window);
    }
    // With origins at (100, 50) and (30, 20) the shift is (70, 30), so the point (5, 5) becomes
    // (75, 35).
    const LONG dx = fromOrigin.x - toOrigin.x;
    const LONG dy = fromOrigin.y - toOrigin.y;
    for (UINT index = 0; points && index < count; ++index) {
        points[index].x += dx;
        points[index].y += dy;
    }
    // A shift of zero is a valid answer, so the last error is cleared to tell it from a failure.
    // Each half of the result holds 16 bits: a shift of -10 is packed as 0xFFF6.
    SetLastError(0);
    return MAKELONG(unsigned(dx) & 0xFFFF, unsigned(dy) & 0xFFFF);
}

HWND WindowFromPoint(POINT point)
{
    // The backend is asked first, because a foreign window at that point takes precedence over the
    // local hit test.
    if (WindowBackend* backend = Core().Backend()) {
        if (const HWND foreign = backend->ForeignWindowAt(point))
            return foreign;
    }
    return HandleOf(Core().HitTest(point));
}

// Takes the point in the parent's client coordinates and tests direct children from front to back.
// A point outside the parent gives null; a point inside that hits no accepted child gives the
// parent itself.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags)
{
    const Window* window = Core().Find(parent);
    if (!window)
        return nullptr;
    if (point.x < 0 || point.y < 0 || point.x >= window->Width() || point.y >= window->Height())
        return nullptr;
    for (const Window* child : window->children) {
        if ((flags & CWP_SKIPINVISIBLE) != 0 && !child->IsVisibleFlag())
            continue;
        if ((flags & CWP_SKIPDISABLED) != 0 && child->IsDisabledFlag())
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) != 0 && (child->exStyle & WS_EX_TRANSPARENT) != 0)
            continue;
        const RECT& rect = child->rect;
        // Right and bottom are exclusive, so a child spanning 0 to 100 contains x 99 but not x
        // 100, and two adjoining children never both claim a point.
        if (point.x < rect.left || point.x >= rect.right || point.y < rect.top
            || point.y >= rect.bottom)
            continue;
        // The region is relative to the child's corner, so the point is shifted first. A point in
        // a cut-out part falls through to the siblings behind.
        if (child->region && !child->region->Contains(point.x - rect.left, point.y - rect.top))
            continue;
        return child->handle;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

// ---- Text --------------------------------------------------------------------------------------

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    if (!Core().Find(window))
        return FALSE;
    // The text goes through the window procedure, which may handle or refuse it; a null pointer is
    // sent as empty text.
    return Core().Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE
                                                                                           : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR text, int size)
{
    if (RemoteWindows* remote = RemoteFor(window)) {
        if (!text || size <= 0)
            return 0;
        const std::u16string title = remote->Text(window);
        // One place is kept for the terminator. With size 5 and a title of 8 characters, 4 are
        // copied and the zero goes to index 4.
        const int count = std::min<int>(int(title.size()), size - 1);
        std::copy_n(title.begin(), count, text);
        text[count] = 0;
        return count;
    }
    if (!Core().Find(window) || !text || size <= 0)
        return 0;
    return int(Core().Send(window, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND window)
{
    if (RemoteWindows* remote = RemoteFor(window))
        return int(remote->Text(window).size());
    if (!Core().Find(window))
        return 0;
    return int(Core().Send(window, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    const std::u16string wide = AnsiToWide(text ? text : "");
    return SetWindowTextW(window, wide.c_str());
}

int GetWindowTextA(HWND window, LPSTR text, int size)
{
    if (!text || size <= 0)
        return 0;
    // The full text is fetched and converted before it is cut, because size counts narrow
    // characters and the converted text may differ in length from the wide one.
    const int length = GetWindowTextLengthW(window);
    std::u16string wide(std::size_t(length) + 1, u'\0');
    const int copied = GetWindowTextW(window, wide.data(), length + 1);
    const std::string narrow = WideToAnsi(std::u16string_view(wide.data(), std::size_t(copied)));
    const int count = std::min<int>(int(narrow.size()), size - 1);
    std::copy_n(narrow.begin(), count, text);
    text[count] = 0;
    return count;
}

BOOL SetMenu(HWND window, HMENU)
{
    return Core().Find(window) ? TRUE : FALSE;
}

// ---- Regions -----------------------------------------------------------------------------------

int SetWindowRgn(HWND handle, HRGN region, BOOL redraw)
{
    WindowCore& core = Core();
    Window* window = core.Find(handle);
    if (!window)
        return 0;
    // The old shape in the parent's coordinates, worked out before the region is replaced, since
    // the parent later has to repaint what the child used to cover.
    PixelRegion before(window->rect);
    if (window->region) {
        PixelRegion shape = *window->region;
        shape.Translate(window->rect.left, window->rect.top);
        before.Intersect(shape);
    }
    if (region)
        window->region = RegionOf(region);
    else
        window->region.reset();
    // Only a top-level has a host to be shaped; a child's region stays within this side.
    if (!window->IsChild() && core.Backend())
        core.Backend()->SetHostShape(window->host, window->region);
    if (redraw && core.IsVisible(window)) {
        // The whole window is repainted because the new region may uncover parts that the old one
        // hid.
        core.Invalidate(window, nullptr, true, RDW_ALLCHILDREN);
        if (window->IsChild())
            core.Invalidate(window->parent, &before, true, RDW_ALLCHILDREN);
    }
    core.RecomputeMouseLeave();
    return 1;
}

// Copies the window's region into the caller's and returns its kind. A window without a region
// answers ERROR, the same as a bad argument.
int GetWindowRgn(HWND handle, HRGN region)
{
    const Window* window = Core().Find(handle);
    if (!window || !region || !window->region)
        return ERROR;
    // CombineRgn works on handles, so the region is wrapped in a temporary one, which has to be
    // deleted here once the copy is made.
    const HRGN copy = MakeRegion(*window->region);
    const int kind = CombineRgn(region, copy, nullptr, RGN_COPY);
    DeleteObject(copy);
    return kind;
}

/*
 * Keeps the clipboard as one state for the process: a caller opens it, empties it or sets formats,
 * and closes it, and only the close publishes the contents to the window backend. The close also
 * tells the viewer chain and the listeners. A change by another program replaces the contents
 * directly and is announced at once, without being published back. Blocks passed in are copied and
 * freed, while blocks handed out are new copies that live until the next emptying, outside change
 * or reset. Format names live in the same state but need no open clipboard.
 */
#include "platform/shell/Clipboard.h"

#include "platform/base/Platform.h"
#include "platform/base/WideString.h"
#include "platform/base/WinError.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT kFirstRegisteredFormat = 0xC000;

struct ClipboardState {
    FormatSet contents;
    HWND owner = nullptr;
    DWORD sequence = 1;
    // Kept apart from `opener`, which is null when the clipboard was opened without a window.
    bool open = false;
    HWND opener = nullptr;
    // Set by emptying or setting data, so that opening the clipboard just to read it announces
    // nothing on close.
    bool changed = false;
    std::vector<HGLOBAL> handedOut; // blocks GetClipboardData answered, freed on the next change
    HWND viewer = nullptr;
    std::vector<HWND> listeners;
    // A name's index is its format id less 0xC000, so names are only appended: removing one would
    // shift the ids after it.
    std::vector<std::u16string> formatNames;
};

ClipboardState& State()
{
    // Never deleted, so it can still be used while other static objects are destroyed at exit.
    static ClipboardState* state = new ClipboardState;
    return *state;
}

void FreeHandedOut()
{
    for (const HGLOBAL block : State().handedOut)
        GlobalFree(block);
    State().handedOut.clear();
}

void ResetClipboard()
{
    // Must come before the assignment, which drops the list of blocks without freeing them.
    FreeHandedOut();
    State() = ClipboardState {};
}

const bool kResetRegistered = [] {
    PlatformRegisterReset(&ResetClipboard);
    return true;
}();

// One WM_DRAWCLIPBOARD to the head of the chain per change, and the listeners' update.
void Announce()
{
    ClipboardState& state = State();
    // Raised before any message goes out, so a viewer that asks for the number while handling the
    // message sees the new one.
    ++state.sequence;
    WindowCore& core = WindowCore::Get();
    if (state.viewer && core.Peek(state.viewer))
        core.Send(state.viewer, WM_DRAWCLIPBOARD, 0, 0);
    for (const HWND listener : std::vector<HWND>(state.listeners)) {
        if (core.Peek(listener))
            PostMessageW(listener, WM_CLIPBOARDUPDATE, 0, 0);
    }
}

} // namespace

BOOL OpenClipboard(HWND owner)
{
    ClipboardState& state = State();
    if (state.open)
        return FALSE;
    if (owner && !WindowCore::Get().Find(owner))
        return FALSE;
    state.open = true;
    state.opener = owner;
    state.changed = false;
    return TRUE;
}

BOOL CloseClipboard()
{
    ClipboardState& state = State();
    if (!state.open)
        return FALSE;
    // Closed before the announcement, so that a viewer can open the clipboard while it handles
    // WM_DRAWCLIPBOARD.
    state.open = false;
    if (state.changed) {
        if (WindowBackend* backend = WindowCore::Get().Backend())
            backend->PublishClipboard(state.contents.Data());
        Announce();
    }
    state.changed = false;
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipboardState& state = State();
    if (!state.open)
        return FALSE;
    FreeHandedOut();
    state.contents.Clear();
    // Ownership changes hands here and not in SetClipboardData: a caller that sets data without
    // emptying first leaves the former owner in place.
    state.owner = state.opener;
    state.changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory)
{
    ClipboardState& state = State();
    if (!state.open || !memory) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(memory));
    if (!bytes)
        return nullptr;
    // Copies the whole block as GlobalSize reports it, so any room beyond the caller's own data
    // becomes part of the format.
    state.contents.Set(format, std::vector<std::uint8_t>(bytes, bytes + GlobalSize(memory)));
    GlobalFree(memory);
    state.changed = true;
    return memory;
}

HANDLE GetClipboardData(UINT format)
{
    ClipboardState& state = State();
    if (!state.open)
        return nullptr;
    const std::optional<std::vector<std::uint8_t>> bytes = state.contents.Render(format);
    if (!bytes)
        return nullptr;
    // Each call makes a new block: asking twice for one format gives two, and both stay listed
    // until they are freed.
    const HGLOBAL block = GlobalFromBytes(*bytes);
    state.handedOut.push_back(block);
    return block;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    return State().contents.IsAvailable(format) ? TRUE : FALSE;
}

UINT EnumClipboardFormats(UINT format)
{
    const std::vector<UINT> formats = State().contents.Formats();
    // Zero starts the walk and each answer is passed back in: with formats 1 and 13 the calls give
    // 1, 13, then 0. A format that is not present also gives 0.
    if (format == 0)
        return formats.empty() ? 0 : formats.front();
    const auto found = std::find(formats.begin(), formats.end(), format);
    if (found == formats.end() || found + 1 == formats.end())
        return 0;
    return *(found + 1);
}

int CountClipboardFormats()
{
    return int(State().contents.Formats().size());
}

UINT RegisterClipboardFormatW(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<std::u16string>& names = State().formatNames;
    // A linear search finds an earlier registration first, so a known name gets its old id back.
    // The first new name gets 0xC000, the second 0xC001.
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (_wcsicmp(names[index].c_str(), name) == 0)
            return kFirstRegisteredFormat + UINT(index);
    }
    names.emplace_back(name);
    return kFirstRegisteredFormat + UINT(names.size() - 1);
}

int GetClipboardFormatNameW(UINT format, LPWSTR name, int size)
{
    const std::vector<std::u16string>& names = State().formatNames;
    // The lower bound is tested first because the subtraction is unsigned and would wrap for a
    // smaller format.
    if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= names.size() || !name
        || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string& found = names[format - kFirstRegisteredFormat];
    // One unit is kept for the terminator: "Bitmap" with a size of 4 becomes "Bit" and the result
    // is 3.
    const std::size_t length = std::min(found.size(), std::size_t(size - 1));
    std::copy_n(found.data(), length, name);
    name[length] = u'\0';
    return int(length);
}

HWND GetClipboardOwner()
{
    return State().owner;
}

DWORD GetClipboardSequenceNumber()
{
    return State().sequence;
}

HWND SetClipboardViewer(HWND viewer)
{
    WindowCore& core = WindowCore::Get();
    if (!core.Find(viewer))
        return nullptr;
    const HWND previous = State().viewer;
    State().viewer = viewer;
    core.Send(viewer, WM_DRAWCLIPBOARD, 0, 0);
    return previous;
}

BOOL ChangeClipboardChain(HWND remove, HWND next)
{
    ClipboardState& state = State();
    WindowCore& core = WindowCore::Get();
    // Only the head of the chain is known here. When another window leaves, the head is told and
    // the viewers relink among themselves.
    if (state.viewer == remove) {
        state.viewer = next;
        return TRUE;
    }
    if (state.viewer && core.Peek(state.viewer))
        core.Send(state.viewer, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(remove),
            reinterpret_cast<LPARAM>(next));
    return TRUE;
}

BOOL AddClipboardFormatListener(HWND window)
{
    if (!WindowCore::Get().Find(window))
        return FALSE;
    std::vector<HWND>& listeners = State().listeners;
    if (std::find(listeners.begin(), listeners.end(), window) == listeners.end())
        listeners.push_back(window);
    return TRUE;
}

BOOL RemoveClipboardFormatListener(HWND window)
{
    return std::erase(State().listeners, window) != 0 ? TRUE : FALSE;
}

FormatSet ClipboardContents()
{
    return State().contents;
}

void ClipboardChangedElsewhere(std::vector<FormatData> data, std::uint32_t owner)
{
    ClipboardState& state = State();
    FreeHandedOut();
    state.contents = FormatSet(std::move(data));
    state.owner = ForeignWindowHandle(owner);
    Announce();
}

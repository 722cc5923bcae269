/*
 * Hands short texts to one attached window as WM_COPYDATA messages. They come by two paths: a
 * change of the primary selection is posted to a hidden relay window and read there, while
 * LookupText takes its text straight from the caller. Both cut the text with LookupRelayWord and
 * deliver it with SendWord. Attaching keeps the window in per-process state and writes a small
 * record file, through which LookupText in another process finds the window over the IPC channel.
 * Detaching undoes these steps, and removes the record only if it still names this window.
 */
#include "platform/com/LookupRelay.h"

#include "platform/com/Com.h"
#include "platform/com/StaticClassFactory.h"
#include "platform/fs/NativeFile.h"
#include "platform/ipc/IpcChannel.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"
#include "platform/x11/PrimarySelection.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The relay's own message-only window: the selection's change reaches it as a posted message,
// so the selection is read and the word sent from the loop, never from inside the backend's wait.
constexpr char16_t kRelayWindowClass[] = u"PdkLookupRelayWindow";
constexpr UINT kRelaySelectionChanged = WM_APP + 0x4C52;
// The word message's flags: byte 1 carries the position.
constexpr BYTE kWordHasParameter = 2;

// Consulted only when a selection change is handled; LookupText delivers whatever the mode is.
std::atomic<int> g_captureMode {1};

struct RelayState {
    // The attachment belongs to the process that made it (a forked child inherits a copy).
    int pid = 0;
    HWND attached = nullptr;
    HWND relayWindow = nullptr;
};

RelayState& State()
{
    static RelayState state;
    // After a fork the copied state still carries the parent's pid, so the child's first call here
    // resets it and the child starts with no attachment and no relay window. The very first call
    // in a process takes the same path, since pid starts at 0.
    if (state.pid != getpid()) {
        state = RelayState {};
        state.pid = getpid();
    }
    return state;
}

IpcChannel* Channel()
{
    // Null without a backend, or when its remote side is not an IpcChannel. RecordPath then uses
    // the default folder and RecordedWindow finds no foreign window.
    WindowBackend* backend = WindowCore::Get().Backend();
    return backend ? dynamic_cast<IpcChannel*>(backend->Remote()) : nullptr;
}

std::string RecordPath()
{
    IpcChannel* channel = Channel();
    const std::string folder = channel ? channel->Folder() : IpcChannel::DefaultFolder();
    return folder + "/" + kLookupRelayRecord;
}

// The record "pid handle" of a file; zeros when it holds none.
struct Record {
    long long pid = 0;
    unsigned long long handle = 0;
};

Record ReadRecord(const std::string& path)
{
    // A read that yields nothing becomes empty text, which has fewer than two fields and so gives
    // the zero record.
    const std::string text = ReadNativeFile(path, 4096).value_or("");
    const std::vector<std::string_view> fields = TextFields(text);
    if (fields.size() < 2)
        return {};
    const std::optional<long long> pid = FieldNumber<long long>(fields[0]);
    const std::optional<unsigned long long> handle = FieldNumber<unsigned long long>(fields[1]);
    if (!pid || !handle)
        return {};
    return {*pid, *handle};
}

// The record "pid handle" written to a temporary file and renamed, so a reader sees it whole.
void WriteRecord(HWND window)
{
    const std::string path = RecordPath();
    // The pid in the name keeps two processes that attach at the same time from writing into one
    // temporary file.
    const std::string temporary = path + "." + std::to_string(getpid());
    const std::string record = std::to_string(getpid()) + ' '
        + std::to_string(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)))
        + '\n';
    if (WriteNativeFile(temporary, record))
        std::rename(temporary.c_str(), path.c_str());
}

// Removes the record when it names this process's window.
void RemoveRecord(HWND window)
{
    const std::string path = RecordPath();
    const Record record = ReadRecord(path);
    // Both fields must match, because a process that attached later has replaced the record with
    // its own, and that one has to stay.
    if (record.pid == getpid() && record.handle == reinterpret_cast<std::uintptr_t>(window))
        std::remove(path.c_str());
}

// The attached window as this process reaches it: its own window, or another process's through
// the channel; null when none is recorded.
HWND RecordedWindow()
{
    if (State().attached)
        return State().attached;
    const auto [pid, handle] = ReadRecord(RecordPath());
    // The upper bound keeps the cast to int below from changing the pid.
    if (pid <= 0 || handle == 0 || pid > 0x7FFFFFFF)
        return nullptr;
    if (pid == getpid())
        return nullptr; // a record of ours that is no longer attached
    IpcChannel* channel = Channel();
    return channel ? channel->WindowOfProcess(static_cast<int>(pid), handle) : nullptr;
}

// Sends the word message to the window; whether the window took it.
bool SendWord(HWND window, const std::u16string& word, BYTE position)
{
    // Two flag bytes, the text, and one more unit left at zero as its terminator: a word of 3
    // units takes 2 + 4 * 2 = 10 bytes.
    std::vector<BYTE> bytes(2 + (word.size() + 1) * sizeof(char16_t), 0);
    bytes[0] = kWordHasParameter;
    bytes[1] = position;
    std::memcpy(bytes.data() + 2, word.data(), word.size() * sizeof(char16_t));
    COPYDATASTRUCT data {};
    data.dwData = 0;
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = bytes.data();
    // SendMessageW returns only after the window has handled the message, so the local buffer
    // stays alive long enough.
    return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)) != 0;
}

void SelectionChanged()
{
    RelayState& state = State();
    // The message was posted, so the window may have been detached or capture paused by the time
    // it is handled.
    if (!state.attached || g_captureMode.load() == 0)
        return;
    const std::optional<std::u16string> text = ReadPrimarySelection();
    if (!text)
        return;
    if (const auto word = LookupRelayWord(*text))
        SendWord(state.attached, *word, 0);
}

LRESULT RelayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRelaySelectionChanged) {
        SelectionChanged();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeRelayWindow()
{
    WNDCLASSW windowClass {};
    // The class is registered on the first call; later relay windows find it and reuse it.
    if (!GetClassInfoW(nullptr, kRelayWindowClass, &windowClass)) {
        windowClass.lpfnWndProc = &RelayWindowProc;
        windowClass.lpszClassName = kRelayWindowClass;
        RegisterClassW(&windowClass);
    }
    return CreateWindowExW(0, kRelayWindowClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
        nullptr, nullptr);
}

void Watch(HWND window)
{
    RelayState& state = State();
    if (!state.relayWindow || !IsWindow(state.relayWindow))
        state.relayWindow = MakeRelayWindow();
    const HWND relay = state.relayWindow;
    state.attached = window;
    // The listener holds a copy of the relay handle and only posts to it, so it does not touch the
    // shared state.
    SetPrimarySelectionListener([relay] { PostMessageW(relay, kRelaySelectionChanged, 0, 0); });
    WriteRecord(window);
}

void Unwatch()
{
    RelayState& state = State();
    if (!state.attached)
        return;
    // The listener goes first, so that nothing more is posted to a relay window about to be
    // destroyed. The record is removed while `attached` still holds the handle it is compared
    // with.
    SetPrimarySelectionListener(nullptr);
    RemoveRecord(state.attached);
    state.attached = nullptr;
    if (state.relayWindow && IsWindow(state.relayWindow))
        DestroyWindow(state.relayWindow);
    state.relayWindow = nullptr;
}

// The reference counting both COM objects share. The count starts at 1, which is the creator's
// reference, and the Release that brings it to 0 deletes the object; the result is kept in a local
// because the member is gone by then.
template <class Interface> class CountedObject : public Interface {
public:
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override
    {
        const ULONG count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }

protected:
    virtual ~CountedObject() = default;

private:
    std::atomic<ULONG> m_count {1};
};

class LookupRelayObject final : public CountedObject<ILookupRelay> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_ILookupRelay) {
            *object = static_cast<ILookupRelay*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT Reserved() override { return E_NOTIMPL; }
    HRESULT LookupText(const WCHAR* text, LONG length, LONG position, LONG) override
    {
        if (!text && length > 0)
            return E_POINTER;
        if (!text || length <= 0)
            return S_FALSE;
        const auto word = LookupRelayWord(std::u16string_view(text, static_cast<std::size_t>(length)));
        if (!word)
            return S_FALSE;
        const HWND window = RecordedWindow();
        if (!window)
            return S_FALSE;
        // LookupRelayWord returns at most 254 units, so a position inside the word already fits
        // the byte. For a word of 5 units, position 4 is kept, while 5 or a negative one becomes
        // 0.
        const BYTE at = position > 0 && static_cast<std::size_t>(position) < word->size()
            ? static_cast<BYTE>(std::min<LONG>(position, 255))
            : 0;
        return SendWord(window, *word, at) ? S_OK : S_FALSE;
    }
    HRESULT AttachWindow(HWND window, LONG) override
    {
        // Only a window of this process will do, since the record pairs the handle with this
        // process's pid.
        if (!window || !IsWindow(window) || IsForeignHandle(window))
            return E_INVALIDARG;
        // Another window is fully detached first. Attaching the same window again skips this and
        // just renews the listener and the record.
        if (State().attached && State().attached != window)
            Unwatch();
        Watch(window);
        return S_OK;
    }
    HRESULT DetachWindow(HWND window) override
    {
        if (!window || State().attached != window)
            return S_FALSE;
        Unwatch();
        return S_OK;
    }
};

// Adds no methods of its own: both identifiers it knows are answered with the plain IUnknown
// pointer.
class LookupRelayAuxObject final : public CountedObject<IUnknown> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_ILookupRelayAux) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
};

// The comma expression makes both registrations run during static initialisation; the value itself
// carries nothing.
[[maybe_unused]] const bool kRegistered
    = (CoSetBuiltinClass(CLSID_LookupRelay, &LookupRelayClassObject),
        CoSetBuiltinClass(CLSID_LookupRelayAux, &LookupRelayAuxClassObject), true);

bool IsLineEnd(char16_t unit)
{
    return unit == u'\n' || unit == u'\r' || unit == 0 || unit == 0x2028 || unit == 0x2029;
}

bool IsBlank(char16_t unit)
{
    // Covers the space and everything below it, so tabs, line feeds and NUL count as blank, as
    // does the no-break space 0xA0.
    return unit <= u' ' || unit == 0xA0;
}

} // namespace

// Line feeds are blanks too, so the text "\n  cat sat \nmat" skips to "cat", stops at the second
// line feed and gives "cat sat".
std::optional<std::u16string> LookupRelayWord(std::u16string_view text)
{
    std::size_t start = 0;
    // Leading blank lines are skipped: the first line with text counts.
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    std::size_t end = start;
    while (end < text.size() && !IsLineEnd(text[end]) && end - start < kLookupRelayMaxUnits)
        ++end;
    // If the limit falls between the halves of a pair, the high half at index 253 is dropped along
    // with the low half at 254, leaving 253 units.
    if (end - start == kLookupRelayMaxUnits && end < text.size() && text[end] >= 0xDC00
        && text[end] <= 0xDFFF)
        --end; // never half a pair
    while (end > start && IsBlank(text[end - 1]))
        --end;
    if (end == start)
        return std::nullopt;
    return std::u16string(text.substr(start, end - start));
}

int LookupRelaySetCaptureMode(int mode)
{
    // The swap is a single atomic step, so of two concurrent callers each gets the mode it really
    // replaced.
    return g_captureMode.exchange(mode);
}

HWND LookupRelayAttachedWindow()
{
    return State().attached;
}

HRESULT LookupRelayClassObject(REFIID iid, void** object)
{
    // Created on the first request and then shared by later ones in the process.
    static StaticClassFactory<LookupRelayObject> factory;
    return factory.QueryInterface(iid, object);
}

HRESULT LookupRelayAuxClassObject(REFIID iid, void** object)
{
    static StaticClassFactory<LookupRelayAuxObject> factory;
    return factory.QueryInterface(iid, object);
}

#include "platform/ipc/IpcChannel.h"

#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kIncompleteFrameLimit = 2000; // milliseconds a started frame may take
constexpr int kCallTimeout = 2000;
constexpr std::size_t kReadChunk = 16 * 1024;

std::uint64_t SteadyMilliseconds()
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

std::string PathOf(const std::string& folder, int pid, const char* suffix)
{
    return folder + "/" + std::to_string(pid) + suffix;
}

bool FillAddress(const std::string& path, sockaddr_un* address)
{
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool WriteAll(int descriptor, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written
            = send(descriptor, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN) {
            pollfd wait {descriptor, POLLOUT, 0};
            if (poll(&wait, 1, 1000) <= 0)
                return false;
            continue;
        }
        if (written <= 0)
            return false;
        done += std::size_t(written);
    }
    return true;
}

std::string Escape(const std::u16string& text)
{
    std::string result;
    for (const char character : WideToUtf8(text)) {
        switch (character) {
        case '\\':
            result += "\\\\";
            break;
        case '\t':
            result += "\\t";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        default:
            result.push_back(character);
        }
    }
    return result;
}

std::u16string Unescape(const std::string& text)
{
    std::string result;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '\\' || index + 1 == text.size()) {
            result.push_back(text[index]);
            continue;
        }
        const char next = text[++index];
        result.push_back(next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next);
    }
    return Utf8ToWide(result);
}

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (const char character : line) {
        if (character == '\t')
            fields.emplace_back();
        else
            fields.back().push_back(character);
    }
    return fields;
}

// Runs the incoming sends queued for the loop (only those) while a send of ours waits, so two
// processes sending to each other never deadlock.
void DispatchIncomingSendsOnly()
{
    WindowCore::Get().DispatchIncomingSends();
}

} // namespace

struct IpcChannel::Connection {
    std::mutex mutex;
    UniqueFd descriptor;
    int peerPid = 0;
    std::vector<std::uint8_t> buffer;
    std::uint64_t frameStarted = 0;

    void Reply(const IpcFrame& frame)
    {
        std::lock_guard lock(mutex);
        if (descriptor.Valid())
            WriteAll(descriptor.Get(), EncodeIpcFrame(frame));
    }
    void Close()
    {
        std::lock_guard lock(mutex);
        descriptor.Reset();
    }
};

std::string IpcChannel::DefaultFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/pandrik";
    return "/tmp/pandrik-" + std::to_string(getuid());
}

std::unique_ptr<IpcChannel> IpcChannel::Start(const std::string& requested, std::string* error)
{
    const std::string folder = requested.empty() ? DefaultFolder() : requested;
    mkdir(folder.c_str(), 0700);
    struct stat info { };
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()
        || (info.st_mode & 077) != 0) {
        *error = "the window folder " + folder + " is not a private folder of this user";
        return nullptr;
    }
    const int pid = getpid();
    // The lock is taken before it appears under its name, so no reader ever finds it free and
    // takes a starting process for a dead one.
    const std::string lockPath = PathOf(folder, pid, ".lock");
    const std::string lockTemporary = lockPath + ".new";
    UniqueFd lockFile(open(lockTemporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!lockFile.Valid() || flock(lockFile.Get(), LOCK_EX | LOCK_NB) != 0
        || rename(lockTemporary.c_str(), lockPath.c_str()) != 0) {
        *error = "cannot lock " + lockPath;
        lockFile.Reset();
        unlink(lockTemporary.c_str());
        return nullptr;
    }
    const std::string socketPath = PathOf(folder, pid, ".sock");
    sockaddr_un address {};
    UniqueFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    unlink(socketPath.c_str());
    if (!listener.Valid() || !FillAddress(socketPath, &address)
        || bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || chmod(socketPath.c_str(), 0600) != 0 || listen(listener.Get(), 16) != 0) {
        *error = "cannot listen on " + socketPath + ": " + std::strerror(errno);
        return nullptr;
    }
    int stop[2];
    if (pipe2(stop, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = "cannot create a pipe";
        return nullptr;
    }
    return std::unique_ptr<IpcChannel>(new IpcChannel(
        folder, std::move(lockFile), std::move(listener), UniqueFd(stop[0]), UniqueFd(stop[1])));
}

IpcChannel::IpcChannel(
    std::string folder, UniqueFd lockFile, UniqueFd listener, UniqueFd stopRead, UniqueFd stopWrite)
    : m_folder(std::move(folder))
    , m_lockFile(std::move(lockFile))
    , m_listener(std::move(listener))
    , m_stopRead(std::move(stopRead))
    , m_stopWrite(std::move(stopWrite))
{
    m_thread = std::thread([this] { Receive(); });
}

IpcChannel::~IpcChannel()
{
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(m_stopWrite.Get(), &byte, 1);
    m_thread.join();
    for (const auto& connection : m_connections)
        connection->Close();
    const int pid = getpid();
    for (const char* suffix : {".sock", ".windows", ".lock"})
        unlink(PathOf(m_folder, pid, suffix).c_str());
    // The descriptors close with their owners.
}

void IpcChannel::Receive()
{
    for (;;) {
        std::vector<pollfd> descriptors {
            {m_stopRead.Get(), POLLIN, 0}, {m_listener.Get(), POLLIN, 0}};
        for (const auto& connection : m_connections)
            descriptors.push_back(pollfd {connection->descriptor.Get(), POLLIN, 0});
        poll(descriptors.data(), descriptors.size(), 200);
        if (descriptors[0].revents & POLLIN)
            return;
        const std::uint64_t now = SteadyMilliseconds();
        std::vector<std::shared_ptr<Connection>> kept;
        for (std::size_t index = 0; index < m_connections.size(); ++index) {
            const std::shared_ptr<Connection>& connection = m_connections[index];
            bool keep = true;
            if (descriptors[index + 2].revents & (POLLIN | POLLHUP | POLLERR))
                keep = ReadFrom(connection);
            // A frame still incomplete after its time is dropped with its connection.
            if (keep && !connection->buffer.empty()
                && now - connection->frameStarted > std::uint64_t(kIncompleteFrameLimit))
                keep = false;
            if (keep)
                kept.push_back(connection);
            else
                connection->Close();
        }
        m_connections = std::move(kept);
        if (descriptors[1].revents & POLLIN)
            Accept();
    }
}

void IpcChannel::Accept()
{
    for (;;) {
        UniqueFd descriptor(
            accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!descriptor.Valid())
            return;
        // Only this user's processes may reach our windows.
        ucred peer {};
        socklen_t length = sizeof peer;
        if (getsockopt(descriptor.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0
            || peer.uid != getuid())
            continue;
        auto connection = std::make_shared<Connection>();
        connection->descriptor = std::move(descriptor);
        connection->peerPid = peer.pid;
        m_connections.push_back(std::move(connection));
    }
}

bool IpcChannel::ReadFrom(const std::shared_ptr<Connection>& connection)
{
    std::array<std::uint8_t, kReadChunk> chunk {};
    const ssize_t count = recv(connection->descriptor.Get(), chunk.data(), chunk.size(), 0);
    if (count == 0)
        return false;
    if (count < 0)
        return errno == EAGAIN || errno == EINTR;
    if (connection->buffer.empty())
        connection->frameStarted = SteadyMilliseconds();
    connection->buffer.insert(connection->buffer.end(), chunk.begin(), chunk.begin() + count);
    for (;;) {
        IpcFrame frame;
        const IpcDecode result = DecodeIpcFrame(connection->buffer, &frame);
        if (result == IpcDecode::Malformed)
            return false;
        if (result == IpcDecode::Incomplete)
            return true;
        connection->frameStarted = SteadyMilliseconds();
        if (frame.kind == IpcKind::Reply)
            return false;
        Deliver(connection, std::move(frame));
    }
}

void IpcChannel::Deliver(const std::shared_ptr<Connection>& connection, IpcFrame frame)
{
    const HWND target = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(frame.target));
    const bool wantsReply = frame.kind != IpcKind::Post;
    IpcFrame reply;
    reply.kind = IpcKind::Reply;
    reply.request = frame.request;
    const bool acceptable = !IsForeignHandle(target)
        && (frame.kind == IpcKind::Call || IsIpcMessageAllowed(frame.message))
        && (frame.message == WM_COPYDATA || frame.bytes.empty() || frame.kind == IpcKind::Call);
    if (!acceptable) {
        if (wantsReply) {
            reply.dwData = ERROR_ACCESS_DENIED;
            connection->Reply(reply);
        }
        return;
    }
    if (frame.kind == IpcKind::Post) {
        PostMessageW(target, frame.message, WPARAM(frame.wParam), LPARAM(frame.lParam));
        return;
    }
    struct Payload {
        IpcFrame frame;
        COPYDATASTRUCT copyData {};
    };
    auto payload = std::make_shared<Payload>();
    payload->frame = std::move(frame);
    IncomingSend send;
    send.window = target;
    const IpcFrame& request = payload->frame;
    if (request.kind == IpcKind::Call) {
        // The operation runs on the window loop's thread, in the reply.
        send.message = WM_NULL;
        send.reply = [connection, payload, reply, target](LRESULT) mutable {
            const IpcFrame& call = payload->frame;
            bool done = false;
            switch (IpcCall(call.message)) {
            case IpcCall::Show:
                done = IsWindow(target) && (ShowWindow(target, int(call.wParam)), true);
                break;
            case IpcCall::Foreground:
                done = SetForegroundWindow(target) != FALSE;
                break;
            case IpcCall::Position:
                if (call.bytes.size() == 6 * 8) {
                    std::array<std::int64_t, 6> values {};
                    std::memcpy(values.data(), call.bytes.data(), call.bytes.size());
                    done = SetWindowPos(target,
                               reinterpret_cast<HWND>(static_cast<std::intptr_t>(values[0])),
                               int(values[1]), int(values[2]), int(values[3]), int(values[4]),
                               UINT(values[5]))
                        != FALSE;
                }
                break;
            }
            reply.lParam = done ? 1 : 0;
            connection->Reply(reply);
        };
    } else {
        send.message = request.message;
        send.wParam = WPARAM(request.wParam);
        send.lParam = LPARAM(request.lParam);
        if (request.message == WM_COPYDATA) {
            // The sender's window becomes one of our foreign handles; the data lives for the call.
            send.wParam
                = reinterpret_cast<WPARAM>(ForeignHandle(connection->peerPid, request.wParam));
            payload->copyData = COPYDATASTRUCT {ULONG_PTR(request.dwData),
                DWORD(request.bytes.size()),
                request.bytes.empty() ? nullptr : const_cast<std::uint8_t*>(request.bytes.data())};
            send.lParam = reinterpret_cast<LPARAM>(&payload->copyData);
        }
        send.reply = [connection, payload, reply](LRESULT result) mutable {
            reply.lParam = std::uint64_t(result);
            connection->Reply(reply);
        };
    }
    WindowCore& core = WindowCore::Get();
    core.Queue().PostIncomingSend(std::move(send));
    if (WindowBackend* backend = core.Backend())
        backend->Wake();
}

void IpcChannel::PublishWindows()
{
    WindowCore& core = WindowCore::Get();
    std::string text;
    for (const Window* top : core.TopLevels()) {
        std::array<char16_t, 256> className {};
        GetClassNameW(top->handle, className.data(), int(className.size()));
        const int length = GetWindowTextLengthW(top->handle);
        std::u16string title(std::size_t(std::max(length, 0)) + 1, u'\0');
        GetWindowTextW(top->handle, title.data(), int(title.size()));
        title.resize(std::size_t(std::max(length, 0)));
        char handle[32];
        std::snprintf(handle, sizeof handle, "%llx",
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(top->handle)));
        text += std::string(handle) + "\t" + (core.IsVisible(top) ? "1" : "0") + "\t"
            + Escape(className.data()) + "\t" + Escape(title) + "\n";
    }
    if (text == m_published)
        return;
    const int pid = getpid();
    const std::string path = PathOf(m_folder, pid, ".windows");
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) == 0 && written && std::rename(temporary.c_str(), path.c_str()) == 0)
        m_published = text;
    else
        unlink(temporary.c_str());
}

std::vector<IpcChannel::Entry> IpcChannel::ReadList(int pid)
{
    std::vector<Entry> entries;
    FILE* file = std::fopen(PathOf(m_folder, pid, ".windows").c_str(), "rb");
    if (!file)
        return entries;
    std::string text;
    std::array<char, 4096> chunk {};
    for (std::size_t count; (count = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;)
        text.append(chunk.data(), count);
    std::fclose(file);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::vector<std::string> fields = SplitTabs(text.substr(start, end - start));
        start = end + 1;
        if (fields.size() != 4)
            continue;
        Entry entry;
        char* after = nullptr;
        entry.handle = std::strtoull(fields[0].c_str(), &after, 16);
        if (!after || *after != '\0' || entry.handle == 0)
            continue;
        entry.visible = fields[1] == "1";
        entry.className = Unescape(fields[2]);
        entry.title = Unescape(fields[3]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

HWND IpcChannel::ForeignHandle(int pid, std::uint64_t handle)
{
    std::lock_guard lock(m_mutex);
    for (std::size_t index = 0; index < m_foreign.size(); ++index) {
        if (m_foreign[index].pid == pid && m_foreign[index].handle == handle)
            return ForeignWindowHandle(std::uint32_t(index));
    }
    m_foreign.push_back(Foreign {pid, handle});
    return ForeignWindowHandle(std::uint32_t(m_foreign.size() - 1));
}

bool IpcChannel::Resolve(HWND window, Foreign* foreign)
{
    if (!IsForeignHandle(window))
        return false;
    std::lock_guard lock(m_mutex);
    for (std::size_t index = 0; index < m_foreign.size(); ++index) {
        if (ForeignWindowHandle(std::uint32_t(index)) == window) {
            *foreign = m_foreign[index];
            return true;
        }
    }
    return false;
}

std::vector<HWND> IpcChannel::TopLevels()
{
    std::vector<HWND> windows;
    DIR* folder = opendir(m_folder.c_str());
    if (!folder)
        return windows;
    std::vector<int> pids;
    while (const dirent* item = readdir(folder)) {
        const std::string name = item->d_name;
        const std::size_t dot = name.find(".lock");
        if (dot == std::string::npos || dot + 5 != name.size())
            continue;
        const int pid = std::atoi(name.substr(0, dot).c_str());
        if (pid > 0 && pid != getpid())
            pids.push_back(pid);
    }
    closedir(folder);
    for (const int pid : pids) {
        // A lock nobody holds: the process is gone, and so are its windows.
        UniqueFd lock(open(PathOf(m_folder, pid, ".lock").c_str(), O_RDWR | O_CLOEXEC));
        if (!lock.Valid())
            continue;
        const bool dead = flock(lock.Get(), LOCK_EX | LOCK_NB) == 0;
        if (dead) {
            for (const char* suffix : {".sock", ".windows", ".lock"})
                unlink(PathOf(m_folder, pid, suffix).c_str());
        }
        lock.Reset();
        if (dead)
            continue;
        for (const Entry& entry : ReadList(pid))
            windows.push_back(ForeignHandle(pid, entry.handle));
    }
    return windows;
}

bool IpcChannel::FindEntry(HWND window, Entry* found)
{
    Foreign foreign;
    if (!Resolve(window, &foreign))
        return false;
    for (Entry& entry : ReadList(foreign.pid)) {
        if (entry.handle == foreign.handle) {
            *found = std::move(entry);
            return true;
        }
    }
    return false;
}

bool IpcChannel::Exists(HWND window)
{
    Entry entry;
    return FindEntry(window, &entry);
}

std::u16string IpcChannel::Text(HWND window)
{
    Entry entry;
    return FindEntry(window, &entry) ? entry.title : std::u16string();
}

std::u16string IpcChannel::ClassName(HWND window)
{
    Entry entry;
    return FindEntry(window, &entry) ? entry.className : std::u16string();
}

bool IpcChannel::IsVisible(HWND window)
{
    Entry entry;
    return FindEntry(window, &entry) && entry.visible;
}

std::optional<IpcFrame> IpcChannel::Request(int pid, IpcFrame frame, bool expectReply, int timeout)
{
    sockaddr_un address {};
    UniqueFd descriptor(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!descriptor.Valid() || !FillAddress(PathOf(m_folder, pid, ".sock"), &address)
        || connect(descriptor.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return std::nullopt;
    }
    frame.request = m_nextRequest++;
    if (!WriteAll(descriptor.Get(), EncodeIpcFrame(frame))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return std::nullopt;
    }
    if (!expectReply)
        return IpcFrame {};
    std::vector<std::uint8_t> buffer;
    const std::uint64_t limit = SteadyMilliseconds() + std::uint64_t(timeout);
    for (;;) {
        DispatchIncomingSendsOnly();
        const std::uint64_t now = SteadyMilliseconds();
        if (now >= limit)
            break;
        pollfd wait {descriptor.Get(), POLLIN, 0};
        if (poll(&wait, 1, int(std::min<std::uint64_t>(limit - now, 20))) <= 0)
            continue;
        std::array<std::uint8_t, 256> chunk {};
        const ssize_t count = recv(descriptor.Get(), chunk.data(), chunk.size(), 0);
        if (count <= 0)
            break;
        buffer.insert(buffer.end(), chunk.begin(), chunk.begin() + count);
        IpcFrame reply;
        const IpcDecode result = DecodeIpcFrame(buffer, &reply);
        if (result == IpcDecode::Incomplete)
            continue;
        descriptor.Reset();
        if (result == IpcDecode::Malformed || reply.kind != IpcKind::Reply
            || reply.request != frame.request) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return std::nullopt;
        }
        if (reply.dwData != 0) {
            SetLastError(DWORD(reply.dwData));
            return std::nullopt;
        }
        return reply;
    }
    SetLastError(ERROR_TIMEOUT);
    return std::nullopt;
}

LRESULT IpcChannel::Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Foreign foreign;
    if (!Resolve(window, &foreign)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!IsIpcMessageAllowed(message)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    IpcFrame frame;
    frame.kind = IpcKind::Send;
    frame.target = foreign.handle;
    frame.message = message;
    frame.wParam = wParam;
    frame.lParam = std::uint64_t(lParam);
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!data || data->cbData > kIpcMaxData || (data->cbData && !data->lpData)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        frame.lParam = 0;
        frame.dwData = data->dwData;
        const auto* bytes = static_cast<const std::uint8_t*>(data->lpData);
        frame.bytes.assign(bytes, bytes + data->cbData);
    }
    const std::optional<IpcFrame> reply
        = Request(foreign.pid, std::move(frame), true, sendTimeoutMilliseconds.load());
    return reply ? LRESULT(reply->lParam) : 0;
}

bool IpcChannel::Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Foreign foreign;
    if (!Resolve(window, &foreign)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (!IsIpcMessageAllowed(message) || message == WM_COPYDATA) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    IpcFrame frame;
    frame.kind = IpcKind::Post;
    frame.target = foreign.handle;
    frame.message = message;
    frame.wParam = wParam;
    frame.lParam = std::uint64_t(lParam);
    return Request(foreign.pid, std::move(frame), false, 0).has_value();
}

bool IpcChannel::CallWindow(
    HWND window, IpcCall call, std::uint64_t wParam, std::vector<std::uint8_t> bytes)
{
    Foreign foreign;
    if (!Resolve(window, &foreign))
        return false;
    IpcFrame frame;
    frame.kind = IpcKind::Call;
    frame.target = foreign.handle;
    frame.message = std::uint32_t(call);
    frame.wParam = wParam;
    frame.bytes = std::move(bytes);
    const std::optional<IpcFrame> reply
        = Request(foreign.pid, std::move(frame), true, kCallTimeout);
    return reply && reply->lParam != 0;
}

bool IpcChannel::Show(HWND window, int command)
{
    return CallWindow(window, IpcCall::Show, std::uint64_t(command), {});
}

bool IpcChannel::SetForeground(HWND window)
{
    return CallWindow(window, IpcCall::Foreground, 0, {});
}

bool IpcChannel::SetPosition(
    HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    const std::array<std::int64_t, 6> values {
        std::int64_t(reinterpret_cast<std::intptr_t>(insertAfter)), x, y, width, height, flags};
    std::vector<std::uint8_t> bytes(sizeof values);
    std::memcpy(bytes.data(), values.data(), sizeof values);
    return CallWindow(window, IpcCall::Position, 0, std::move(bytes));
}

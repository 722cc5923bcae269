#pragma once
// Our programs' windows as seen from each other, with either backend. Each process with windows
// keeps, in a per-user folder only we can enter: a Unix socket `<pid>.sock` for requests, a list
// `<pid>.windows` of its top-levels (handle, visibility, class, title; replaced atomically) and a
// lock `<pid>.lock` held for its life. A list whose lock can be taken belongs to a dead process:
// it is ignored and its files removed. Requests (sends, posts, window operations) travel as
// frames; a receiving thread checks each one and hands it to the window loop as an incoming sent
// message; the sender waits for the answer, bounded, handling only incoming sends meanwhile.

#include "platform/base/UniqueFd.h"
#include "platform/ipc/IpcFrame.h"
#include "platform/win/Backend.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class IpcChannel final : public RemoteWindows {
public:
    // `folder` empty: $XDG_RUNTIME_DIR/pandrik, else /tmp/pandrik-<uid>. Null with a message when
    // the folder is not ours or the socket cannot be made.
    static std::unique_ptr<IpcChannel> Start(const std::string& folder, std::string* error);
    static std::string DefaultFolder();
    ~IpcChannel() override;

    // Rewrites this process's window list when it changed (the loop calls it before waiting).
    void PublishWindows();
    const std::string& Folder() const { return m_folder; }

    bool Exists(HWND window) override;
    std::u16string Text(HWND window) override;
    std::u16string ClassName(HWND window) override;
    bool IsVisible(HWND window) override;
    bool Show(HWND window, int command) override;
    bool SetForeground(HWND window) override;
    bool SetPosition(
        HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) override;
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    std::vector<HWND> TopLevels() override;
    // The handle this process uses for the window `handle` (its own value) of process `pid`
    // (a window another process recorded somewhere, e.g. the word capture's attachment).
    HWND WindowOfProcess(int pid, std::uint64_t handle) { return ForeignHandle(pid, handle); }

    // How long a send to another process waits for its answer.
    std::atomic<int> sendTimeoutMilliseconds {5000};

private:
    struct Entry {
        std::uint64_t handle = 0;
        bool visible = false;
        std::u16string className;
        std::u16string title;
    };
    struct Foreign {
        int pid = 0;
        std::uint64_t handle = 0;
    };
    struct Connection;

    IpcChannel(std::string folder, UniqueFd lockFile, UniqueFd listener, UniqueFd stopRead,
        UniqueFd stopWrite);
    void Receive();
    void Accept();
    // False when the connection must be dropped.
    bool ReadFrom(const std::shared_ptr<Connection>& connection);
    void Deliver(const std::shared_ptr<Connection>& connection, IpcFrame frame);
    HWND ForeignHandle(int pid, std::uint64_t handle);
    bool Resolve(HWND window, Foreign* foreign);
    std::vector<Entry> ReadList(int pid);
    bool FindEntry(HWND window, Entry* entry);
    // Sends a frame to a process; the reply when one is expected (none: failed, last error set).
    std::optional<IpcFrame> Request(int pid, IpcFrame frame, bool expectReply, int timeout);
    // A window operation in the other process; whether it was done.
    bool CallWindow(
        HWND window, IpcCall call, std::uint64_t wParam, std::vector<std::uint8_t> bytes);

    std::string m_folder;
    UniqueFd m_lockFile;
    UniqueFd m_listener;
    UniqueFd m_stopRead;
    UniqueFd m_stopWrite;
    std::thread m_thread;
    std::vector<std::shared_ptr<Connection>> m_connections; // the receiving thread's
    std::mutex m_mutex; // the foreign-handle table
    std::vector<Foreign> m_foreign;
    std::string m_published;
    std::uint32_t m_nextRequest = 1;
};

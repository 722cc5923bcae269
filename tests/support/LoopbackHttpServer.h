#pragma once
// A loopback HTTP/1.0 server for the update center's tests: a thread bound to 127.0.0.1 on a port
// the system chooses, serving a table of paths, one request per connection, and misbehaving on
// request. It records each request's bytes exactly as they arrived. It accepts what the update
// center's client sends: bare-LF line ends, no Host header, HEAD and GET, a path with a doubled
// "/" (matched as if single; the record keeps it). Every loop is bounded: a request is at most
// 8 KiB and waited for at most `requestTimeoutMilliseconds`, the server serves at most
// `maxConnections` connections and stops by itself after `lifetimeMilliseconds`.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LoopbackHttpServer {
public:
    enum class Behaviour {
        Normal, // 200 with "Content-Length: " and the body (none for HEAD)
        NotFound, // 404 Not Found
        NoContentLength, // 200 and the body, without a length line
        ServerError, // 500 with a body
        ShortBody, // the full length announced, half the body sent, then closed
        SplitHeader, // the header sent in three pieces with pauses between them
        Silent, // nothing sent until `silenceMilliseconds` passed, then closed
        Raw, // `rawReply` (or `rawHeadReply` for HEAD) sent byte for byte, as the knobs below say
    };

    struct Route {
        std::string path; // "/updates/config.txt"
        std::string body;
        Behaviour behaviour = Behaviour::Normal;
        // Raw only: the whole reply, status line and header included, then the connection closes.
        std::string rawReply {};
        std::string rawHeadReply {}; // empty: HEAD gets `rawReply` too
        std::vector<std::size_t> pauseAt {}; // a pause of 20 ms before each of these offsets
        int byteDelayMilliseconds = 0; // a slow reply: one byte, then this pause
    };

    struct Options {
        int maxConnections = 64;
        int requestTimeoutMilliseconds = 5000;
        int silenceMilliseconds = 3000;
        int lifetimeMilliseconds = 60000;
    };

    explicit LoopbackHttpServer(std::vector<Route> routes);
    LoopbackHttpServer(std::vector<Route> routes, const Options& options);
    ~LoopbackHttpServer(); // stops the thread and closes every socket
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool Started() const { return m_port != 0; }
    std::uint16_t Port() const { return m_port; }
    std::string Host() const { return "127.0.0.1"; }
    // The bytes of every request read so far, in arrival order.
    std::vector<std::string> Requests() const;
    // Bounded wait until `count` requests were read; false when they did not come in time.
    bool WaitForRequests(std::size_t count, int milliseconds) const;

private:
    void Run();
    void Serve(int connection);
    const Route* Find(const std::string& path) const;
    bool Pause(int milliseconds) const; // false when stopping

    std::vector<Route> m_routes;
    Options m_options;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop {false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

} // namespace testsupport

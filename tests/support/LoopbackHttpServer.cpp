/*
 * Serves prepared replies over HTTP on the loopback address from one background thread, among them
 * slow, cut and malformed ones, and records the requests it gets. Run accepts connections one at a
 * time and hands each to Serve, which reads the header, records it, looks up the route and answers
 * by its behaviour; Run then closes the connection, which ends the reply. The request list is
 * shared with the test's thread under m_mutex, and the destructor's m_stop is looked at between
 * short waits.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// A request that reaches this size without its empty line is recorded but gets no reply.
constexpr std::size_t kMaxRequest = 8192;
constexpr int kTick = 20; // milliseconds between looks at the stop flag

// The end of the request's header (bare LF or CR LF lines), or npos.
std::size_t HeaderEnd(const std::string& bytes)
{
    // Answers the offset just past the empty line: 3 for "A\n\n", 5 for "A\r\n\r\n".
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] != '\n')
            continue;
        if (bytes[i + 1] == '\n')
            return i + 2;
        if (bytes[i + 1] == '\r' && i + 2 < bytes.size() && bytes[i + 2] == '\n')
            return i + 3;
    }
    return std::string::npos;
}

// Runs of "/" count as one, so the client's "//updates/..." finds "/updates/...".
std::string Collapsed(const std::string& path)
{
    std::string out;
    // "//updates///a" becomes "/updates/a". A slash at the end stays, so "/a/" and "/a" remain
    // different paths.
    for (const char c : path) {
        if (c != '/' || out.empty() || out.back() != '/')
            out.push_back(c);
    }
    return out;
}

bool SendAll(int connection, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that
        // has gone into an error instead of a SIGPIPE that would end the test process.
        const ssize_t n
            = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}

std::string StatusLine(int code)
{
    switch (code) {
    case 404:
        return "HTTP/1.0 404 Not Found\r\n";
    case 500:
        return "HTTP/1.0 500 Internal Server Error\r\n";
    default:
        return "HTTP/1.0 200 OK\r\n";
    }
}

std::string LengthLine(std::size_t length)
{
    return "Content-Length: " + std::to_string(length) + "\r\n";
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(std::vector<Route> routes)
    : LoopbackHttpServer(std::move(routes), Options {})
{
}

LoopbackHttpServer::LoopbackHttpServer(std::vector<Route> routes, const Options& options)
    : m_routes(std::move(routes))
    , m_options(options)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back below, so servers
    // running side by side do not collide.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(m_listener);
        // Marks the listener as closed, so the destructor does not close it again; no thread is
        // started either.
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    // Started last, when the listener and the port are ready; clients can connect as soon as the
    // constructor returns.
    m_thread = std::thread([this] { Run(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The flag comes first so that the thread ends, then the join, and only then is the listener
    // closed, since Run polls it until its end.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

std::vector<std::string> LoopbackHttpServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool LoopbackHttpServer::WaitForRequests(std::size_t count, int milliseconds) const
{
    const auto limit = Clock::now() + std::chrono::milliseconds(milliseconds);
    // Looks at least once, even with a limit of 0. The lock is released before the sleep, so Serve
    // can add a request meanwhile.
    do {
        {
            std::lock_guard lock(m_mutex);
            if (m_requests.size() >= count)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (Clock::now() < limit);
    return false;
}

// Sleeps in slices so that a stop is noticed early, and answers false when one came. Slices are
// not shortened at the end: 50 ms takes three of 20, about 60 ms.
bool LoopbackHttpServer::Pause(int milliseconds) const
{
    const auto limit = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < limit) {
        if (m_stop)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kTick, milliseconds)));
    }
    return !m_stop;
}

void LoopbackHttpServer::Run()
{
    const auto end = Clock::now() + std::chrono::milliseconds(m_options.lifetimeMilliseconds);
    int served = 0;
    // Three things end the thread: the stop flag, the number of connections served and the
    // server's lifetime.
    while (!m_stop && served < m_options.maxConnections && Clock::now() < end) {
        pollfd waiting {m_listener, POLLIN, 0};
        // The short timeout keeps the thread out of a blocking accept, so the loop's conditions
        // are tested again after each tick.
        if (::poll(&waiting, 1, kTick) <= 0)
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        ++served;
        Serve(connection);
        ::close(connection);
    }
}

const LoopbackHttpServer::Route* LoopbackHttpServer::Find(const std::string& path) const
{
    const std::string wanted = Collapsed(path);
    // With two routes for the same collapsed path the first one wins.
    for (const Route& route : m_routes) {
        if (Collapsed(route.path) == wanted)
            return &route;
    }
    return nullptr;
}

void LoopbackHttpServer::Serve(int connection)
{
    // The request, until the empty line, bounded in size and time.
    std::string request;
    const auto limit
        = Clock::now() + std::chrono::milliseconds(m_options.requestTimeoutMilliseconds);
    while (HeaderEnd(request) == std::string::npos && request.size() < kMaxRequest && !m_stop
        && Clock::now() < limit) {
        pollfd waiting {connection, POLLIN, 0};
        if (::poll(&waiting, 1, kTick) <= 0)
            continue;
        char buffer[1024];
        const ssize_t n
            = ::recv(connection, buffer, std::min(sizeof buffer, kMaxRequest - request.size()), 0);
        // 0 means that the client closed its side, a negative value an error; what has arrived so
        // far is still recorded.
        if (n <= 0)
            break;
        request.append(buffer, std::size_t(n));
    }
    {
        // Recorded before any reply is sent, so a client that has its answer finds the request in
        // Requests(). Incomplete requests are listed too.
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }
    if (HeaderEnd(request) == std::string::npos)
        return;

    // "METHOD PATH VERSION" on the first line.
    const std::size_t lineEnd = request.find('\n');
    std::string line = request.substr(0, lineEnd);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const std::size_t firstSpace = line.find(' ');
    // In "GET /a HTTP/1.0" the spaces are at 3 and 6, so the path is the 2 characters from 4.
    // Without a first space the search wraps round to 0, and the test below returns.
    const std::size_t secondSpace = line.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos)
        return;
    const std::string method = line.substr(0, firstSpace);
    const std::string path = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    // HEAD gets the same header as GET, with the length of the body, but not the body.
    const bool head = method == "HEAD";
    const Route* route = Find(path);

    if (!route || route->behaviour == Behaviour::NotFound) {
        const std::string body = "<html><body>404 Not Found</body></html>";
        SendAll(
            connection, StatusLine(404) + LengthLine(body.size()) + "\r\n" + (head ? "" : body));
        return;
    }
    const std::string& body = route->body;
    switch (route->behaviour) {
    case Behaviour::Normal:
    // Already answered above; the label only completes the switch.
    case Behaviour::NotFound:
        SendAll(
            connection, StatusLine(200) + LengthLine(body.size()) + "\r\n" + (head ? "" : body));
        return;
    case Behaviour::NoContentLength:
        // Without a length, the client learns the end of the body from the closing of the
        // connection.
        SendAll(connection, StatusLine(200) + "\r\n" + (head ? "" : body));
        return;
    case Behaviour::ServerError:
        SendAll(
            connection, StatusLine(500) + LengthLine(body.size()) + "\r\n" + (head ? "" : body));
        return;
    case Behaviour::ShortBody:
        // Announces the full length but sends half: for a body of 10 bytes, 5 arrive before the
        // close.
        SendAll(connection,
            StatusLine(200) + LengthLine(body.size()) + "\r\n"
                + (head ? "" : body.substr(0, body.size() / 2)));
        return;
    case Behaviour::SplitHeader: {
        const std::string header = StatusLine(200) + LengthLine(body.size()) + "\r\n";
        // For a body of 10 bytes the header has 39 bytes and goes out as 13, 13 and 13, the last
        // piece together with the body. The cuts can fall in the middle of a line.
        const std::size_t third = header.size() / 3;
        if (!SendAll(connection, header.substr(0, third)) || !Pause(50)
            || !SendAll(connection, header.substr(third, third)) || !Pause(50))
            return;
        SendAll(connection, header.substr(2 * third) + (head ? "" : body));
        return;
    }
    case Behaviour::Silent:
        // The connection stays open without a byte sent, then closes.
        Pause(m_options.silenceMilliseconds);
        return;
    case Behaviour::Raw: {
        // The reply goes out exactly as the route gives it, with no status line or length added.
        // HEAD falls back to rawReply when it has no reply of its own.
        const std::string& reply
            = head && !route->rawHeadReply.empty() ? route->rawHeadReply : route->rawReply;
        std::size_t sent = 0;
        while (sent < reply.size()) {
            std::size_t next = reply.size();
            if (route->byteDelayMilliseconds > 0)
                next = sent + 1;
            // Cuts the piece at the nearest pause point after sent, whatever the order of the
            // list. With 10 bytes, pauses at 4 and 7 and no byte delay, the pieces are 4, 3 and 3
            // bytes.
            for (std::size_t at : route->pauseAt)
                if (at > sent && at < next)
                    next = at;
            if (!SendAll(connection, reply.substr(sent, next - sent)))
                return;
            sent = next;
            // No wait follows the last byte. At a pause point the 20 ms replace the byte delay and
            // are not added to it.
            if (sent < reply.size()) {
                const bool pauseHere = std::find(route->pauseAt.begin(), route->pauseAt.end(), sent)
                    != route->pauseAt.end();
                if (!Pause(pauseHere ? 20 : route->byteDelayMilliseconds))
                    return;
            }
        }
        return;
    }
    }
}

} // namespace testsupport

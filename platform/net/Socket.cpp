/*
 * Runs TCP client operations on a non-blocking IPv4 socket. Sending and receiving try the system
 * call first and enter the shared wait only when it cannot finish at once; connecting waits while
 * the handshake is in progress. That wait alternates the caller's pump with short polls and hands
 * its result up when it is not Ok. A connect that fails closes the descriptor, whereas a failed
 * send or receive leaves it open for the caller to close.
 */
#include "platform/net/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// Longest single poll, and so the longest the pump goes uncalled within a wait.
constexpr int kSliceMs = 100;

} // namespace

std::optional<NetAddress> NetResolve(std::string_view host, std::uint16_t port)
{
    if (host.empty())
        return std::nullopt;
    addrinfo hints {};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string name(host);
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return std::nullopt;
    NetAddress address;
    address.ipv4 = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    address.port = port;
    freeaddrinfo(found);
    return address;
}

void NetSocket::Close()
{
    m_fd.Reset();
}

NetResult NetSocket::WaitFor(bool forWrite, int timeoutMs, const NetPump& pump)
{
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so slices and interrupted polls do not extend it. A zero or
    // negative timeout still runs the pump once, then gives TimedOut without polling.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        // The pump runs before every slice, so it keeps running while a slow peer trickles in.
        if (pump && !pump())
            return NetResult::Abandoned;
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                  .count();
        if (left <= 0)
            return NetResult::TimedOut;
        pollfd one {m_fd.Get(), short(forWrite ? POLLOUT : POLLIN), 0};
        const int ready = ::poll(&one, 1, int(std::min<long long>(left, kSliceMs)));
        // Errors and hang-ups also count as ready; the caller's next socket call finds out which
        // it was.
        if (ready > 0)
            return NetResult::Ok;
        if (ready < 0 && errno != EINTR)
            return NetResult::Failed;
    }
}

NetResult NetSocket::Connect(const NetAddress& address, int timeoutMs, const NetPump& pump)
{
    Close();
    m_fd.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!m_fd.Valid())
        return NetResult::Failed;
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(address.port);
    to.sin_addr.s_addr = htonl(address.ipv4);
    if (::connect(m_fd.Get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        return NetResult::Ok;
    if (errno == ECONNREFUSED)
        return Close(), NetResult::Refused;
    if (errno != EINPROGRESS)
        return Close(), NetResult::Failed;
    const NetResult waited = WaitFor(true, timeoutMs, pump);
    if (waited != NetResult::Ok)
        return Close(), waited;
    // Writable only means the attempt has ended. SO_ERROR tells whether it succeeded, and stays 0
    // here if getsockopt itself fails, which gives Failed.
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(m_fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        Close();
        return error == ECONNREFUSED ? NetResult::Refused : NetResult::Failed;
    }
    return NetResult::Ok;
}

NetResult NetSocket::SendAll(std::span<const std::uint8_t> data, int timeoutMs, const NetPump& pump)
{
    if (!m_fd.Valid())
        return NetResult::Failed;
    std::size_t sent = 0;
    while (sent < data.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE
        // and by default end the process.
        const ssize_t n = ::send(m_fd.Get(), data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += std::size_t(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            // Each wait gets the full timeout again, so it limits one stall and not the whole
            // transfer.
            const NetResult waited = WaitFor(true, timeoutMs, pump);
            if (waited != NetResult::Ok)
                return waited;
            continue;
        }
        return NetResult::Failed;
    }
    return NetResult::Ok;
}

NetResult NetSocket::Receive(
    std::span<std::uint8_t> buffer, std::size_t& received, int timeoutMs, const NetPump& pump)
{
    received = 0;
    // An empty buffer is rejected because recv would return 0 for it, which reads as Closed below.
    if (!m_fd.Valid() || buffer.empty())
        return NetResult::Failed;
    for (;;) {
        const ssize_t n = ::recv(m_fd.Get(), buffer.data(), buffer.size(), 0);
        if (n > 0) {
            received = std::size_t(n);
            return NetResult::Ok;
        }
        if (n == 0)
            return NetResult::Closed;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return NetResult::Failed;
        const NetResult waited = WaitFor(false, timeoutMs, pump);
        if (waited != NetResult::Ok)
            return waited;
    }
}

#pragma once
// TCP client sockets for programs that fetch files over plain HTTP (the update center): name
// resolution to the first IPv4 address, connect, send and receive, each waiting at most a given
// time, in slices between which the caller's pump runs so a single-threaded program keeps its
// windows alive. A peer that keeps sending is never cut off; only silence counts against the time.

#include "platform/base/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Called between waits; answers false to abandon the operation (the program is ending).
using NetPump = std::function<bool()>;

struct NetAddress {
    std::uint32_t ipv4 = 0; // host byte order
    std::uint16_t port = 0;
};

enum class NetResult {
    Ok,
    Closed, // the peer closed the connection (receive only)
    TimedOut, // nothing arrived (or the connection did not complete) in the time given
    Refused, // the peer refused the connection
    Failed, // any other failure
    Abandoned, // the pump answered false
};

// The first IPv4 address of `host` (a name or dotted digits), or nothing.
std::optional<NetAddress> NetResolve(std::string_view host, std::uint16_t port);

class NetSocket {
public:
    NetSocket() = default;
    NetSocket(NetSocket&& other) noexcept = default;
    NetSocket& operator=(NetSocket&& other) noexcept = default;
    NetSocket(const NetSocket&) = delete;
    NetSocket& operator=(const NetSocket&) = delete;

    bool IsOpen() const { return m_fd.Valid(); }

    // Connects within `timeoutMs`.
    NetResult Connect(const NetAddress& address, int timeoutMs, const NetPump& pump);
    // Sends every byte, each wait bounded by `timeoutMs`.
    NetResult SendAll(std::span<const std::uint8_t> data, int timeoutMs, const NetPump& pump);
    // Receives what is there (at most buffer.size() bytes) once something arrives within
    // `timeoutMs`; `received` is the count (0 with Closed).
    NetResult Receive(
        std::span<std::uint8_t> buffer, std::size_t& received, int timeoutMs, const NetPump& pump);
    void Close();

private:
    NetResult WaitFor(bool forWrite, int timeoutMs, const NetPump& pump);

    UniqueFd m_fd;
};

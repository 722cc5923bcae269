#pragma once
// The update center's HTTP/1.0 client: a length request ("HEAD") through the host list, then a
// fetch ("GET") from the host that answered. The request lines are sent byte for byte as the
// update servers expect them (no Host header, bare LF line ends). Replies are read until the
// header's end however the bytes arrive, only status 200 counts, and the length is parsed with an
// overflow check. Each wait is bounded; between waits the caller's pump keeps the program alive.

#include "platform/net/Socket.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbund {

struct HttpHost {
    std::string name;
    std::uint16_t port = 80;
};

// "host|host2:8080" -> hosts; an entry holding "//" keeps what follows it; empty entries and
// entries with a bad port are dropped.
std::vector<HttpHost> ParseHostList(std::string_view list);

inline constexpr std::size_t kMaxReplyHeader = 16 * 1024;

// The parts of a reply header the client uses.
struct HttpReplyHeader {
    int status = 0;
    std::optional<std::uint64_t> contentLength; // absent, or too large to hold: nothing
    bool lengthOverflow = false;
};
// Where the header ends (the first position where LF LF, CR CR or CR LF CR LF starts, tested in
// that order) and the length of that terminator; nothing while it has not arrived.
std::optional<std::pair<std::size_t, std::size_t>> FindHeaderEnd(std::string_view bytes);
HttpReplyHeader ParseReplyHeader(std::string_view header);

class HttpClient {
public:
    std::vector<HttpHost> hosts;
    int timeoutMs = 30000;
    NetPump pump;

    // The length request for `target` (the path and file name, e.g. "/updates/config.txt") to
    // each host in order until one answers 200 with a length above 0; 0 when none does. The host
    // that answered is kept for Fetch.
    std::uint64_t Length(std::string_view target);
    // Fetches `target` from the kept host: at most `length` body bytes go to `sink` (false from
    // the sink stops). Returns the bytes delivered, or -1 when no host was kept, the connection
    // failed, the reply was not 200, or the pump abandoned it.
    std::int64_t Fetch(std::string_view target, std::uint64_t length,
        const std::function<bool(std::span<const std::uint8_t>)>& sink);

    // The bytes of the two requests.
    static std::string HeadRequest(std::string_view target);
    static std::string GetRequest(std::string_view target);

    bool Abandoned() const { return m_abandoned; }

private:
    // Connects and sends; reads the reply header. Nothing on failure. `rest` gets the body bytes
    // that came with the header.
    std::optional<HttpReplyHeader> Exchange(NetSocket& socket, const NetAddress& address,
        const std::string& request, std::string& rest);

    std::optional<NetAddress> m_kept;
    bool m_abandoned = false;
};

} // namespace orbund

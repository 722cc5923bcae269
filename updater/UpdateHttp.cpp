/*
 * Asks a list of hosts for a file over HTTP/1.0 and hands its bytes to the caller piece by piece.
 * Length() must come first: it tries the hosts in order and keeps the address of the first one
 * that reports a usable size, and Fetch() then downloads from that address alone. Both go through
 * Exchange(), which sends one request on a new connection and splits the reply into header and
 * first body bytes. An abandoned transfer sets m_abandoned, which stops Length() from trying
 * further hosts.
 */
#include "updater/UpdateHttp.h"

#include <algorithm>

namespace orbund {

namespace {

// Changes only A to Z, so the result does not depend on the locale.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != LowerAscii(prefix[i]))
            return false;
    return true;
}

} // namespace

std::vector<HttpHost> ParseHostList(std::string_view list)
{
    const std::size_t slashes = list.find("//");
    if (slashes != std::string_view::npos)
        list = list.substr(slashes + 2);
    std::vector<HttpHost> out;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t bar = std::min(list.find('|', start), list.size());
        std::string_view entry = list.substr(start, bar - start);
        // Set before the `continue` statements below, so a skipped entry still moves the loop on.
        // After the last entry it is one past the size, which ends the loop.
        start = bar + 1;
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
            entry.remove_prefix(1);
        while (
            !entry.empty() && (entry.back() == ' ' || entry.back() == '\t' || entry.back() == '/'))
            entry.remove_suffix(1);
        if (entry.empty())
            continue;
        HttpHost host;
        const std::size_t colon = entry.find(':');
        host.name = std::string(entry.substr(0, colon));
        if (colon != std::string_view::npos) {
            const std::string_view digits = entry.substr(colon + 1);
            unsigned port = 0;
            // At most five digits keep the sum within `unsigned`; 99999 still fits and is then
            // refused by the range check. A bad port drops the whole entry instead of falling back
            // to the default.
            bool good = !digits.empty() && digits.size() <= 5;
            for (char c : digits) {
                good = good && c >= '0' && c <= '9';
                port = port * 10 + unsigned(c - '0');
            }
            if (!good || port == 0 || port > 65535)
                continue;
            host.port = std::uint16_t(port);
        }
        if (!host.name.empty())
            out.push_back(host);
    }
    return out;
}

// Returns the header's length and that of the blank line after it, so the body starts at their
// sum. "HTTP/1.0 200 OK\r\n\r\nabc" gives 15 and 4, with the body at 19.
std::optional<std::pair<std::size_t, std::size_t>> FindHeaderEnd(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::string_view at = bytes.substr(i);
        if (at.starts_with("\n\n") || at.starts_with("\r\r"))
            return std::pair<std::size_t, std::size_t> {i, 2};
        if (at.starts_with("\r\n\r\n"))
            return std::pair<std::size_t, std::size_t> {i, 4};
    }
    return std::nullopt;
}

HttpReplyHeader ParseReplyHeader(std::string_view header)
{
    HttpReplyHeader out;
    // "HTTP/1.x NNN reason" on the first line.
    if (StartsWithNoCase(header, "HTTP/")) {
        const std::size_t space = header.find(' ');
        // Makes sure that three characters follow the space before they are read as the status. If
        // they are not all digits, the status keeps its default.
        if (space != std::string_view::npos && space + 4 <= header.size()) {
            int status = 0;
            bool digits = true;
            for (std::size_t i = space + 1; i < space + 4; ++i) {
                digits = digits && header[i] >= '0' && header[i] <= '9';
                status = status * 10 + (header[i] - '0');
            }
            if (digits)
                out.status = status;
        }
    }
    std::size_t start = 0;
    while (start < header.size()) {
        // Splits at each CR or LF alone; a CR LF pair only adds an empty line, which matches
        // nothing.
        std::size_t end = header.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = header.size();
        std::string_view line = header.substr(start, end - start);
        start = end + 1;
        if (!StartsWithNoCase(line, "content-length:"))
            continue;
        line.remove_prefix(15);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        std::uint64_t value = 0;
        std::size_t count = 0;
        while (count < line.size() && line[count] >= '0' && line[count] <= '9') {
            const unsigned digit = unsigned(line[count] - '0');
            // Tests before multiplying, so `value` never wraps: 1844674407370955161 may still take
            // a 5, which gives the largest 64-bit number, but not a 6. On overflow contentLength
            // stays unset.
            if (value > (UINT64_MAX - digit) / 10) {
                out.lengthOverflow = true;
                break;
            }
            value = value * 10 + digit;
            ++count;
        }
        if (!out.lengthOverflow && count > 0)
            out.contentLength = value;
        // The first Content-Length line decides, even if its value cannot be used.
        break;
    }
    return out;
}

std::string HttpClient::HeadRequest(std::string_view target)
{
    return "HEAD /" + std::string(target) + " HTTP/1.0\n\n";
}

std::string HttpClient::GetRequest(std::string_view target)
{
    return "GET " + std::string(target) + " HTTP/1.0\n\n";
}

// Connects, sends the request and reads until the header is complete. Body bytes that came along
// with the header go into `rest`, and the socket stays open for the caller to read on. Without a
// result, `rest` is left alone.
std::optional<HttpReplyHeader> HttpClient::Exchange(
    NetSocket& socket, const NetAddress& address, const std::string& request, std::string& rest)
{
    NetResult result = socket.Connect(address, timeoutMs, pump);
    if (result == NetResult::Ok)
        result = socket.SendAll(
            std::span(reinterpret_cast<const std::uint8_t*>(request.data()), request.size()),
            timeoutMs, pump);
    std::string received;
    std::uint8_t buffer[4096];
    while (result == NetResult::Ok) {
        if (const auto end = FindHeaderEnd(received)) {
            if (end->first > kMaxReplyHeader)
                return std::nullopt;
            rest = received.substr(end->first + end->second);
            return ParseReplyHeader(std::string_view(received).substr(0, end->first));
        }
        // Bounds the memory that a reply without a header end can take. The check above applies
        // the same limit to a header whose end was found.
        if (received.size() > kMaxReplyHeader)
            return std::nullopt;
        std::size_t got = 0;
        result = socket.Receive(buffer, got, timeoutMs, pump);
        received.append(reinterpret_cast<const char*>(buffer), got);
    }
    if (result == NetResult::Abandoned)
        m_abandoned = true;
    if (result == NetResult::Closed && received.size() <= kMaxReplyHeader) {
        // A reply that closes right after its header may end without a terminator.
        if (const auto end = FindHeaderEnd(received)) {
            if (end->first > kMaxReplyHeader)
                return std::nullopt;
            rest = received.substr(end->first + end->second);
            return ParseReplyHeader(std::string_view(received).substr(0, end->first));
        }
        if (!received.empty())
            return ParseReplyHeader(received);
    }
    return std::nullopt;
}

// Returns 0 if no host gives status 200 and a length above zero. The kept address is cleared
// first, so after a failure Fetch() refuses to start instead of using an old host.
std::uint64_t HttpClient::Length(std::string_view target)
{
    m_kept.reset();
    for (const HttpHost& host : hosts) {
        if (m_abandoned)
            return 0;
        const std::optional<NetAddress> address = NetResolve(host.name, host.port);
        if (!address)
            continue;
        NetSocket socket;
        std::string rest;
        const std::optional<HttpReplyHeader> header
            = Exchange(socket, *address, HeadRequest(target), rest);
        if (!header || header->status != 200 || !header->contentLength
            || *header->contentLength == 0)
            continue;
        m_kept = address;
        return *header->contentLength;
    }
    return 0;
}

// Returns the number of bytes handed on, or -1 if there is no kept host, no good reply or the
// transfer was abandoned. A count below `length` means that the transfer ended early.
std::int64_t HttpClient::Fetch(std::string_view target, std::uint64_t length,
    const std::function<bool(std::span<const std::uint8_t>)>& sink)
{
    if (!m_kept)
        return -1;
    NetSocket socket;
    std::string rest;
    const std::optional<HttpReplyHeader> header
        = Exchange(socket, *m_kept, GetRequest(target), rest);
    if (!header || header->status != 200)
        return -1;
    std::uint64_t delivered = 0;
    auto deliver = [&](const std::uint8_t* data, std::size_t size) {
        // Cuts off whatever goes beyond `length`: with 90 of 100 bytes delivered, a block of 32
        // passes on only 10. The count rises before the sink is called, so it includes a block
        // that the sink refuses.
        const std::size_t take = std::size_t(std::min<std::uint64_t>(size, length - delivered));
        if (take == 0)
            return true;
        delivered += take;
        return sink(std::span(data, take));
    };
    // These bytes were already read together with the header and come before anything still on the
    // socket, so they must go first.
    if (!deliver(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size()))
        return std::int64_t(delivered);
    std::vector<std::uint8_t> buffer(32768);
    while (delivered < length) {
        std::size_t got = 0;
        const NetResult result = socket.Receive(buffer, got, timeoutMs, pump);
        if (result == NetResult::Abandoned) {
            m_abandoned = true;
            return -1;
        }
        if (result != NetResult::Ok)
            break; // closed early or silent: the caller sees a short count
        if (!deliver(buffer.data(), got))
            break;
    }
    return std::int64_t(delivered);
}

} // namespace orbund

/*
 * Checks the small HTTP server that other tests talk to, using plain sockets so that no client
 * library hides what is on the wire. Exchange makes one connection, sends a request and collects
 * the reply until the server closes or a time limit passes. The tests then compare the raw reply
 * with the behaviour chosen for the path, and the server's list of received requests with the
 * bytes sent.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Server = testsupport::LoopbackHttpServer;
using Behaviour = Server::Behaviour;

// `receives` counts the reads that brought data. It can show that a reply came in pieces, which
// the joined bytes cannot.
struct Reply {
    std::string bytes;
    bool closed = false; // the server closed the connection (rather than the wait ending)
    std::size_t receives = 0;
};

// A raw client: one connection, the request's bytes in the given pieces, then everything until
// the server closes or `waitMilliseconds` pass.
Reply Exchange(
    std::uint16_t port, const std::vector<std::string>& pieces, int waitMilliseconds = 3000)
{
    Reply reply;
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // A refused connection gives an empty reply with `closed` still false, the same as a wait that
    // ends without data.
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        return reply;
    }
    // The server may close before the last piece is sent; without MSG_NOSIGNAL that could raise
    // SIGPIPE and end the whole test program.
    for (const std::string& piece : pieces)
        ::send(client, piece.data(), piece.size(), MSG_NOSIGNAL);
    const auto limit
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    while (std::chrono::steady_clock::now() < limit) {
        pollfd waiting {client, POLLIN, 0};
        // Waits at most 20 ms at a time, so the overall limit is looked at again even when nothing
        // arrives.
        if (::poll(&waiting, 1, 20) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        // 0 is an orderly close and a negative value an error such as a reset; both count as
        // closed by the server.
        if (n <= 0) {
            reply.closed = true;
            break;
        }
        ++reply.receives;
        reply.bytes.append(buffer, std::size_t(n));
    }
    ::close(client);
    return reply;
}

// 36 bytes long: 8 + 2 + 10 + 2 + 14. The short-body case announces all 36 but delivers the first
// 18, up to "Orbund.b".
const std::string kBody = "5.2.0.17\r\nOrbund.bin\r\nscrambled body";

// HEAD announces the body's length without sending the body. A split header gives the same bytes
// as a normal answer, so only the number of receives tells them apart.
TEST(LoopbackHttpServer, EachBehaviourAnswersAsItSays)
{
    const std::string length = "Content-Length: " + std::to_string(kBody.size()) + "\r\n";
    struct Case {
        Behaviour behaviour;
        const char* method;
        std::string expected;
    };
    const Case cases[] = {
        {Behaviour::Normal, "GET", "HTTP/1.0 200 OK\r\n" + length + "\r\n" + kBody},
        {Behaviour::Normal, "HEAD", "HTTP/1.0 200 OK\r\n" + length + "\r\n"},
        {Behaviour::NoContentLength, "GET", "HTTP/1.0 200 OK\r\n\r\n" + kBody},
        {Behaviour::ServerError, "GET",
            "HTTP/1.0 500 Internal Server Error\r\n" + length + "\r\n" + kBody},
        {Behaviour::ShortBody, "GET",
            "HTTP/1.0 200 OK\r\n" + length + "\r\n" + kBody.substr(0, kBody.size() / 2)},
        {Behaviour::SplitHeader, "GET", "HTTP/1.0 200 OK\r\n" + length + "\r\n" + kBody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(int(c.behaviour)));
        Server server({{"/updates/config.txt", kBody, c.behaviour}});
        ASSERT_TRUE(server.Started());
        const Reply reply = Exchange(
            server.Port(), {std::string(c.method) + " /updates/config.txt HTTP/1.0\n\n"});
        EXPECT_TRUE(reply.closed);
        EXPECT_EQ(reply.bytes, c.expected);
        if (c.behaviour == Behaviour::SplitHeader) {
            EXPECT_GE(reply.receives, 2u) << "the header arrives in pieces";
        }
    }

    // 404 for the knob and for a path the table lacks; the reason text is the one clients look for.
    Server server({{"/a", kBody, Behaviour::NotFound}});
    for (const char* path : {"/a", "/missing"}) {
        const Reply reply
            = Exchange(server.Port(), {std::string("HEAD ") + path + " HTTP/1.0\n\n"});
        // rfind with start 0 can match only at the very beginning, so this is a starts-with test.
        EXPECT_EQ(reply.bytes.rfind("HTTP/1.0 404 Not Found\r\n", 0), 0u) << path;
    }
}

// Requests are compared whole and in order of arrival. The server must keep the doubled slash and
// the bare line feeds as sent, and join a request that came in two pieces.
TEST(LoopbackHttpServer, RecordsTheExactRequestsTheUpdateCenterSends)
{
    Server server({{"/updates/config.txt", kBody}});
    // The length request's doubled slash, bare LF line ends, no Host header; the request split
    // across sends; a CR LF request with headers; each on a connection of its own.
    const std::string head = "HEAD //updates/config.txt HTTP/1.0\n\n";
    const std::string get = "GET /updates/config.txt HTTP/1.0\n\n";
    const std::string browser = "GET /updates/config.txt HTTP/1.0\r\nHost: x\r\n\r\n";
    const Reply headReply = Exchange(server.Port(), {head});
    // The first piece is just "GET /up", so the request line itself is cut.
    const Reply getReply = Exchange(server.Port(), {get.substr(0, 7), get.substr(7)});
    const Reply browserReply = Exchange(server.Port(), {browser});
    // The status line "HTTP/1.0 200 OK" has 15 characters and its line end 2, so 17 means that the
    // length header follows it directly.
    EXPECT_EQ(
        headReply.bytes.find("Content-Length: " + std::to_string(kBody.size()) + "\r\n"), 17u);
    EXPECT_EQ(headReply.bytes.find(kBody), std::string::npos);
    EXPECT_NE(getReply.bytes.find(kBody), std::string::npos);
    EXPECT_NE(browserReply.bytes.find(kBody), std::string::npos);
    ASSERT_TRUE(server.WaitForRequests(3, 2000));
    EXPECT_EQ(server.Requests(), (std::vector<std::string> {head, get, browser}));
}

// Both server limits are 300 ms, far below the 3000 ms that Exchange waits, so `closed` shows that
// the server gave up and not the client.
TEST(LoopbackHttpServer, SilenceAndEndlessRequestsAreBounded)
{
    Server::Options options;
    options.silenceMilliseconds = 300;
    options.requestTimeoutMilliseconds = 300;
    Server server({{"/quiet", kBody, Behaviour::Silent}}, options);
    const auto start = std::chrono::steady_clock::now();
    const Reply quiet = Exchange(server.Port(), {"GET /quiet HTTP/1.0\n\n"});
    EXPECT_TRUE(quiet.closed);
    EXPECT_TRUE(quiet.bytes.empty());
    // A request that never ends its header is dropped after its time, with nothing answered.
    const Reply endless = Exchange(server.Port(), {"GET /quiet HTTP/1.0\nX: y\n"});
    EXPECT_TRUE(endless.closed);
    EXPECT_TRUE(endless.bytes.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    ASSERT_TRUE(server.WaitForRequests(2, 1000));
    // The unfinished request is recorded too, just as far as it came.
    EXPECT_EQ(server.Requests()[1], "GET /quiet HTTP/1.0\nX: y\n");

    // The server stops by itself after its connection budget.
    Server::Options once;
    // With a budget of one, the second exchange may fail to connect or may connect and hear
    // nothing. Both leave the reply empty, so only the bytes are checked, and the shorter wait of
    // 300 ms limits the second outcome.
    once.maxConnections = 1;
    Server single({{"/a", "x"}}, once);
    EXPECT_NE(Exchange(single.Port(), {"GET /a HTTP/1.0\n\n"}).bytes.find("x"), std::string::npos);
    EXPECT_TRUE(Exchange(single.Port(), {"GET /a HTTP/1.0\n\n"}, 300).bytes.empty());
}

} // namespace

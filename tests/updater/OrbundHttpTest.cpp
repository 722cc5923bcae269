// The HTTP/1.0 client against the loopback server: replies that are good, refused, damaged,
// split, slow or silent, and the exact bytes of the requests.

#include "updater/UpdateHttp.h"

#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

using namespace orbund;
using testsupport::LoopbackHttpServer;

namespace {

using Route = LoopbackHttpServer::Route;
using Behaviour = LoopbackHttpServer::Behaviour;

// Exactly 20 bytes, matching each "Content-Length: 20" sent with it; the first 8 are "the body",
// all that is fetched when a reply announces 8.
const std::string kBody = "the body of the file";

// The reply goes out as the literal bytes given, so a case can damage any part of it. The path
// must equal the one Ask requests.
Route Raw(std::string reply)
{
    Route route;
    route.path = "/updates/config.txt";
    route.behaviour = Behaviour::Raw;
    route.rawReply = std::move(reply);
    return route;
}

// A length of 0 stands for a refused reply; fetched then keeps its -2 and body stays empty, unless
// the fetch was forced.
struct Outcome {
    std::uint64_t length = 0;
    std::int64_t fetched = -2; // not fetched
    std::string body;
};

// Fetches only when Length gives more than 0. A nonzero fetchLength forces the fetch even after a
// failed Length and replaces the announced size, which lets the silence test reach Fetch.
Outcome Ask(LoopbackHttpServer& server, int timeoutMs = 30000, std::uint64_t fetchLength = 0)
{
    HttpClient client;
    client.hosts = ParseHostList(server.Host() + ":" + std::to_string(server.Port()));
    client.timeoutMs = timeoutMs;
    Outcome out;
    out.length = client.Length("/updates/config.txt");
    if (out.length > 0 || fetchLength > 0) {
        out.fetched = client.Fetch("/updates/config.txt", fetchLength ? fetchLength : out.length,
            [&](std::span<const std::uint8_t> data) {
                out.body.append(data.begin(), data.end());
                return true;
            });
    }
    return out;
}

} // namespace

TEST(OrbundHttp, RepliesAndTheirResults)
{
    const std::string good = "HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n" + kBody;
    struct Case {
        const char* what;
        Route route;
        std::uint64_t length;
        std::int64_t fetched;
        std::string body;
    };
    // The length is reported as announced even when the body differs: 40 announced and 20 sent
    // gives length 40 and fetched 20, while 8 announced ends the fetch after 8 bytes.
    // 18446744073709551616 is one more than the 64-bit length can hold and counts as no length.
    std::vector<Case> cases = {
        {"good", Raw(good), 20, 20, kBody},
        {"404", Raw("HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"), 0, -2, ""},
        {"500 with a body", Raw("HTTP/1.0 500 Oops\r\nContent-Length: 20\r\n\r\n" + kBody), 0, -2,
            ""},
        {"301",
            Raw("HTTP/1.0 301 Moved\r\nLocation: http://x/\r\nContent-Length: 20\r\n\r\n" + kBody),
            0, -2, ""},
        {"no length", Raw("HTTP/1.0 200 OK\r\n\r\n" + kBody), 0, -2, ""},
        {"lower case", Raw("HTTP/1.0 200 OK\r\ncontent-length: 20\r\n\r\n" + kBody), 20, 20, kBody},
        {"2^32 - 1", Raw("HTTP/1.0 200 OK\r\nContent-Length: 4294967295\r\n\r\n" + kBody),
            4294967295u, 20, kBody},
        {"2^64", Raw("HTTP/1.0 200 OK\r\nContent-Length: 18446744073709551616\r\n\r\n" + kBody), 0,
            -2, ""},
        {"longer than the body", Raw("HTTP/1.0 200 OK\r\nContent-Length: 40\r\n\r\n" + kBody), 40,
            20, kBody},
        {"body longer than the length", Raw("HTTP/1.0 200 OK\r\nContent-Length: 8\r\n\r\n" + kBody),
            8, 8, "the body"},
        {"LF LF", Raw("HTTP/1.0 200 OK\nContent-Length: 20\n\n" + kBody), 20, 20, kBody},
        {"CR CR", Raw("HTTP/1.0 200 OK\rContent-Length: 20\r\r" + kBody), 20, 20, kBody},
        {"header above 16 KiB",
            Raw("HTTP/1.0 200 OK\r\nX: " + std::string(17000, 'x')
                + "\r\nContent-Length: 20\r\n\r\n" + kBody),
            0, -2, ""},
    };
    // The reply is 39 header bytes and 20 body bytes, so at 50 ms each it takes about 2950 ms,
    // longer than the 2000 ms timeout below. It must still succeed, so the timeout cannot be a
    // limit on the whole reply.
    Route slow = Raw(good);
    slow.byteDelayMilliseconds = 50;
    cases.push_back({"slow, a byte every 50 ms", slow, 20, 20, kBody});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server({c.route});
        ASSERT_TRUE(server.Started());
        const Outcome outcome = Ask(server, 2000);
        EXPECT_EQ(outcome.length, c.length);
        EXPECT_EQ(outcome.fetched, c.fetched);
        EXPECT_EQ(outcome.body, c.body);
    }
}

TEST(OrbundHttp, AHeaderSplitAtEveryByteReadsTheSame)
{
    const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n" + kBody;
    // The header takes 39 of the 59 bytes, so cut runs from 1 to 40: inside each line end, exactly
    // between header and body at 39, and after the first body byte at 40.
    for (std::size_t cut = 1; cut < reply.size() - kBody.size() + 2; ++cut) {
        SCOPED_TRACE(cut);
        Route route = Raw(reply);
        route.pauseAt = {cut};
        LoopbackHttpServer server({route});
        const Outcome outcome = Ask(server);
        EXPECT_EQ(outcome.length, 20u);
        EXPECT_EQ(outcome.body, kBody);
    }
}

TEST(OrbundHttp, SilenceFailsAfterTheTimeout)
{
    Route route;
    route.path = "/updates/config.txt";
    route.behaviour = Behaviour::Silent;
    LoopbackHttpServer::Options options;
    // The server's silence far outlasts the client's 300 ms, so the client's own timeout has to
    // end each call.
    options.silenceMilliseconds = 5000;
    LoopbackHttpServer server({route}, options);
    EXPECT_EQ(Ask(server, 300).length, 0u);
    // A fetch that meets silence gets nothing.
    EXPECT_LE(Ask(server, 300, 20).fetched, 0);
}

TEST(OrbundHttp, TheRequestsAreExactAndHostsAreTriedInOrder)
{
    LoopbackHttpServer server({Raw("HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n" + kBody)});
    HttpClient client;
    // The first host refuses (a port nobody listens on), the second answers.
    client.hosts = ParseHostList(
        "http://127.0.0.1:1|" + server.Host() + ":" + std::to_string(server.Port()));
    ASSERT_EQ(client.hosts.size(), 2u);
    EXPECT_EQ(client.hosts[0].port, 1);
    ASSERT_EQ(client.Length("/updates/config.txt"), 20u);
    std::string body;
    EXPECT_EQ(client.Fetch("/updates/config.txt", 20,
                  [&](std::span<const std::uint8_t> data) {
                      body.append(data.begin(), data.end());
                      return true;
                  }),
        20);
    ASSERT_TRUE(server.WaitForRequests(2, 2000));
    // Compared byte for byte: HEAD carries a doubled slash where GET has one, lines end in a bare
    // LF, and no Host header is sent.
    EXPECT_EQ(server.Requests(),
        (std::vector<std::string> {
            "HEAD //updates/config.txt HTTP/1.0\n\n", "GET /updates/config.txt HTTP/1.0\n\n"}));
}

TEST(OrbundHttp, HostLists)
{
    struct Case {
        const char* list;
        std::vector<std::pair<std::string, int>> hosts;
    };
    const Case cases[] = {
        {"update.example", {{"update.example", 80}}},
        {"a|b:8080", {{"a", 80}, {"b", 8080}}},
        {"http://a.example/", {{"a.example", 80}}},
        {"a:0|b:99999|c:x|d", {{"d", 80}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::vector<std::pair<std::string, int>> got;
        for (const HttpHost& host : ParseHostList(c.list))
            got.emplace_back(host.name, host.port);
        EXPECT_EQ(got, c.hosts);
    }
}

// The spot server against real clients on the loopback interface.
#include "station/spot_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace velkor {
namespace {

using Clock = std::chrono::steady_clock;

// A logger's end of the connection; it reads only when asked to.
struct TestClient {
    TcpSocket socket;
    std::string received;
    bool closed = false;

    // An ASSERT cannot be used in a constructor, so a failed connection is only recorded and the
    // socket stays as it was default-made.
    explicit TestClient(uint16_t port) {
        Result<TcpSocket> connected = connect_tcp("127.0.0.1", port, 2000);
        EXPECT_TRUE(connected.ok()) << connected.error;
        if (connected.ok()) socket = std::move(*connected.value);
    }
    void read() {
        char buffer[65536];
        while (!closed) {
            const Result<Transfer> got = receive_some(socket, buffer, sizeof buffer, 0);
            // The close is noted before the bytes are looked at, so data that arrives together
            // with it is still appended before the loop ends.
            if (!got.ok() || got.value->closed) closed = true;
            if (!got.ok() || got.value->bytes == 0) return;
            received.append(buffer, got.value->bytes);
        }
    }
    // A send may take only part of the bytes, so the rest is offered again. The server is not
    // polled in between, so this suits only short texts that fit into the socket's buffers.
    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            const Result<Transfer> sent = send_some(socket, bytes);
            ASSERT_TRUE(sent.ok()) << sent.error;
            bytes.remove_prefix(sent.value->bytes);
        }
    }
};

// Polls the server (and lets the clients read) until `done` holds or two seconds pass. The
// server is told the time is `now`, or the real time.
bool serve_until(SpotServer& server, std::vector<TestClient*> readers,
                 const std::function<bool()>& done, std::optional<Clock::time_point> now = {}) {
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < deadline) {
        server.poll(now.value_or(Clock::now()));
        for (TestClient* client : readers) client->read();
        if (done()) return true;
    }
    return false;
}

// Port 0 lets the system choose a free port, which the tests then ask the server for.
SpotServer open_server(SpotServerLimits limits = {}) {
    Result<SpotServer> server = SpotServer::open("127.0.0.1", 0, limits);
    EXPECT_TRUE(server.ok()) << server.error;
    return std::move(*server.value);
}

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

TEST(SpotServer, PromptsForALoginGreetsThenSendsSpotsAnswersCommandsAndClosesAtBye) {
    SpotServer server = open_server();
    TestClient client(server.port());
    ASSERT_TRUE(serve_until(server, {&client}, [&] { return client.received == kLoginPrompt; }))
        << client.received;
    server.send_spot("before login\r\n"); // not for a client that has not logged in
    // The login comes in pieces, as typed.
    client.send("dl1");
    ASSERT_TRUE(serve_until(server, {&client}, [&] { return server.client_count() == 1; }));
    client.send("abc\r\n");
    ASSERT_TRUE(serve_until(server, {&client}, [&] { return server.logged_in_count() == 1; }));
    const std::string prompt = "DL1ABC de VELKOR >\r\n";
    ASSERT_TRUE(serve_until(server, {&client}, [&] { return contains(client.received, prompt); }));
    EXPECT_TRUE(contains(client.received, "Hello DL1ABC")) << client.received;
    EXPECT_FALSE(contains(client.received, "before login"));
    client.received.clear();
    client.send("set/skimmer\r\n");
    ASSERT_TRUE(serve_until(server, {&client}, [&] { return contains(client.received, prompt); }));
    EXPECT_EQ(client.received, std::string(kUnknownCommand) + prompt);
    server.send_spot("spot one\r\n");
    server.send_spot("spot two\r\n");
    client.received.clear();
    client.send("sh/dx\r\n");
    ASSERT_TRUE(serve_until(server, {&client}, [&] { return contains(client.received, prompt); }));
    // The two spots as they came, then the list of all spots sent, newest first.
    EXPECT_EQ(client.received,
              "spot one\r\nspot two\r\nspot two\r\nspot one\r\nbefore login\r\n" + prompt);
    client.send("bye\r\n");
    ASSERT_TRUE(serve_until(server, {&client}, [&] { return client.closed; }));
    EXPECT_TRUE(client.received.ends_with(kGoodbye)) << client.received;
    EXPECT_EQ(server.client_count(), 0u);
}

TEST(SpotServer, AnOverlongLoginLineIsThrownAwayAndTheNextLineLogsIn) {
    SpotServer server = open_server();
    TestClient client(server.port());
    // Three lines in one go: 300 letters to be thrown away, an empty line that must not count as a
    // login, and a call that ends in a bare newline without a carriage return.
    client.send(std::string(300, 'A') + "\r\n\r\nk1abc\n");
    ASSERT_TRUE(serve_until(server, {&client}, [&] { return server.logged_in_count() == 1; }));
    ASSERT_TRUE(serve_until(server, {&client}, [&] {
        return contains(client.received.substr(kLoginPrompt.size()), "\n");
    }));
    EXPECT_TRUE(contains(client.received, "K1ABC")) << client.received;
    EXPECT_FALSE(contains(client.received, "AAAA")) << client.received;
}

// The whole of a literal, NUL bytes included.
template <size_t N> std::string with_nul(const char (&text)[N]) {
    return std::string(text, N - 1);
}

// Logins as telnet clients and loggers send them: any line end, and telnet's option
// negotiation before or inside the typed callsign.
TEST(SpotServer, TheLoginLineEndsAtAnyLineEndAndTelnetCommandsAreLeftOut) {
    struct Case {
        std::string sent;
        const char* greeted;
    };
    const Case cases[] = {
        {"k1abc\r", "Hello K1ABC,"},
        {with_nul("k1abc\r\0"), "Hello K1ABC,"},
        {"k1abc\n", "Hello K1ABC,"},
        {"\r\n\rk1abc\r\n", "Hello K1ABC,"},
        // Terminal type and window size, as a telnet client offers them before the login.
        {with_nul("\xff\xfd\x18\xff\xfb\x1f\xff\xfa\x18\x00XTERM\xff\xf0"
                  "\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0iz1abc\r\n"),
         "Hello IZ1ABC,"},
        // An option whose code is a letter, and an escaped 255, in the middle of the call.
        {"dl\xff\xfcW1\xff\xff"
         "abc\r\n",
         "Hello DL1ABC,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        SpotServer server = open_server();
        TestClient client(server.port());
        client.send(c.sent);
        EXPECT_TRUE(serve_until(server, {&client}, [&] { return server.logged_in_count() == 1; }));
        EXPECT_TRUE(
            serve_until(server, {&client}, [&] { return contains(client.received, "\n"); }));
        EXPECT_TRUE(contains(client.received, c.greeted)) << c.greeted << ": " << client.received;
    }
}

TEST(SpotServer, ASixthClientIsToldTheServerIsFullAndClosed) {
    SpotServer server = open_server();
    // Owned through pointers, so that removing one below destroys the client and closes its
    // connection.
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 5; ++i) {
        clients.push_back(std::make_unique<TestClient>(server.port()));
        // Each client is awaited before the next connects, so the one made after the loop really
        // is the sixth.
        ASSERT_TRUE(serve_until(server, {}, [&] { return server.client_count() == i + 1u; }));
    }
    TestClient sixth(server.port());
    ASSERT_TRUE(serve_until(server, {&sixth}, [&] { return sixth.closed; }));
    EXPECT_EQ(sixth.received, kServerFull);
    // The refused client takes no place in the count.
    EXPECT_EQ(server.client_count(), 5u);
    // A place that frees up takes the next client.
    clients.pop_back();
    // The server may learn of the departure and of the newcomer in the same poll, and must free
    // the place before it judges whether it is full.
    TestClient next(server.port());
    ASSERT_TRUE(serve_until(server, {&next}, [&] { return next.received == kLoginPrompt; }));
    EXPECT_EQ(server.client_count(), 5u);
}

// A logged-in client that reads everything, to show the server keeps serving it.
void log_in(SpotServer& server, TestClient& client, std::optional<Clock::time_point> now = {}) {
    client.send("IZ0ABC\r\n");
    const size_t before = server.logged_in_count();
    ASSERT_TRUE(serve_until(
        server, {&client}, [&] { return server.logged_in_count() > before; }, now));
}

// Connections that never log in must not hold every place for good; a logger that has logged
// in stays however long it is silent.
TEST(SpotServer, ClientsThatDoNotLogInInTimeAreClosedWhileALoggedInOneStays) {
    SpotServer server = open_server();
    const Clock::time_point start = Clock::now();
    TestClient logger(server.port());
    log_in(server, logger, start);
    std::vector<std::unique_ptr<TestClient>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<TestClient>(server.port()));
        ASSERT_TRUE(serve_until(
            server, {}, [&] { return server.client_count() == i + 2u; }, start));
    }
    TestClient refused(server.port());
    ASSERT_TRUE(serve_until(
        server, {&refused}, [&] { return refused.closed; }, start));
    EXPECT_EQ(refused.received, kServerFull);

    const auto after = [&](std::chrono::steady_clock::duration wait) { return start + wait; };
    server.poll(after(std::chrono::seconds(29)));
    EXPECT_EQ(server.client_count(), 5u);
    server.poll(after(std::chrono::seconds(30)));
    EXPECT_EQ(server.client_count(), 1u);
    for (const std::unique_ptr<TestClient>& client : idle) {
        ASSERT_TRUE(serve_until(
            server, {client.get()}, [&] { return client->closed; },
            after(std::chrono::seconds(30))));
        EXPECT_EQ(client->received, std::string(kLoginPrompt) + std::string(kLoginTimedOut));
    }
    // The places are free again, and the logger still gets its spots five hours on.
    TestClient next(server.port());
    ASSERT_TRUE(serve_until(
        server, {&next}, [&] { return next.received == kLoginPrompt; },
        after(std::chrono::seconds(30))));
    server.send_spot("five hours on\r\n");
    EXPECT_TRUE(serve_until(
        server, {&logger}, [&] { return contains(logger.received, "five hours on\r\n"); },
        after(std::chrono::hours(5))));
    EXPECT_EQ(server.logged_in_count(), 1u);
}

TEST(SpotServer, AClientSendingAMegabyteOfGarbageIsDroppedWhileAnotherIsServed) {
    SpotServer server = open_server();
    TestClient good(server.port());
    log_in(server, good);
    TestClient garbage(server.port());
    ASSERT_TRUE(serve_until(server, {&good}, [&] { return server.client_count() == 2; }));
    const std::string megabyte(1 << 20, '\x7f');
    std::string_view left = megabyte;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (server.client_count() == 2 && Clock::now() < deadline) {
        if (!left.empty()) {
            const Result<Transfer> sent = send_some(garbage.socket, left);
            if (!sent.ok()) break; // the server already hung up
            left.remove_prefix(sent.value->bytes);
        }
        server.poll(Clock::now());
        good.read();
    }
    EXPECT_EQ(server.client_count(), 1u);
    EXPECT_EQ(server.dropped_count(), 1u);
    server.send_spot("still here\r\n");
    EXPECT_TRUE(
        serve_until(server, {&good}, [&] { return contains(good.received, "still here\r\n"); }));
}

TEST(SpotServer, AClientThatDoesNotReadIsDroppedWhileAnotherGetsEverySpot) {
    SpotServer server = open_server();
    TestClient good(server.port());
    log_in(server, good);
    TestClient sleeper(server.port());
    log_in(server, sleeper); // and never reads again
    const std::string line(76, 'x');
    int sent = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (server.client_count() == 2 && Clock::now() < deadline) {
        for (int i = 0; i < 100; ++i, ++sent) server.send_spot(line + "\r\n");
        server.poll(Clock::now());
        good.read();
    }
    ASSERT_EQ(server.client_count(), 1u);
    EXPECT_EQ(server.dropped_count(), 1u);
    ASSERT_TRUE(serve_until(server, {&good},
                            [&] { return good.received.size() >= sent * (line.size() + 2); }));
    const size_t first = good.received.find(line);
    EXPECT_EQ(good.received.size() - first, sent * (line.size() + 2));
}

TEST(SpotServer, APortInUseIsAnError) {
    SpotServer server = open_server();
    // The first server is still open and holds the port, which is what makes this attempt fail.
    const Result<SpotServer> second = SpotServer::open("127.0.0.1", server.port());
    EXPECT_FALSE(second.ok());
    EXPECT_EQ(second.error.kind, ErrorKind::System);
    EXPECT_FALSE(second.error.detail.empty());
}

} // namespace
} // namespace velkor

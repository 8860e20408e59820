// TCP sockets on the loopback: bytes both ways, a peer that leaves, no sender held, errors.
#include "platform/tcp_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace velkor {
namespace {

// A listener on a free loopback port and one connection to it, seen from both ends.
struct LoopbackPair {
    TcpSocket listener;
    TcpSocket client;
    TcpSocket server;
};

// Nobody waiting is not an error: the accept succeeds with a socket that is not open, so this
// retries up to 100 times, 10 ms apart. On running out it returns a default TcpSocket, which the
// tests catch with is_open().
TcpSocket accept_within_a_second(const TcpSocket& listener) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        Result<TcpSocket> accepted = accept_tcp(listener);
        EXPECT_TRUE(accepted.ok());
        if (accepted.ok() && accepted.value->is_open()) return std::move(*accepted.value);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

LoopbackPair connect_loopback() {
    LoopbackPair pair;
    // Port 0 lets the system pick a free port; local_port() then tells the client where to
    // connect.
    Result<TcpSocket> listener = listen_tcp("127.0.0.1", 0);
    EXPECT_TRUE(listener.ok());
    pair.listener = std::move(*listener.value);
    Result<TcpSocket> client = connect_tcp("127.0.0.1", local_port(pair.listener), 1000);
    EXPECT_TRUE(client.ok());
    if (client.ok()) pair.client = std::move(*client.value);
    pair.server = accept_within_a_second(pair.listener);
    return pair;
}

std::string receive_within_a_second(const TcpSocket& socket, size_t wanted) {
    std::string received;
    char buffer[256];
    // TCP may deliver one send in several pieces, so this gathers until the wanted count is
    // reached. An error or a close ends it early with whatever had arrived.
    for (int attempt = 0; attempt < 100 && received.size() < wanted; ++attempt) {
        Result<Transfer> got = receive_some(socket, buffer, sizeof buffer, 10);
        EXPECT_TRUE(got.ok());
        if (!got.ok() || got.value->closed) break;
        received.append(buffer, got.value->bytes);
    }
    return received;
}

TEST(TcpSocket, BytesTravelBothWaysAndNobodyWaitsForNothing) {
    LoopbackPair pair = connect_loopback();
    ASSERT_TRUE(pair.server.is_open());

    // Nothing has been sent: a receive without a timeout comes back empty at once.
    char buffer[16];
    Result<Transfer> nothing = receive_some(pair.server, buffer, sizeof buffer, 0);
    ASSERT_TRUE(nothing.ok());
    EXPECT_EQ(nothing.value->bytes, 0u);
    EXPECT_FALSE(nothing.value->closed);
    Result<TcpSocket> nobody = accept_tcp(pair.listener);
    ASSERT_TRUE(nobody.ok());
    EXPECT_FALSE(nobody.value->is_open());

    Result<Transfer> sent = send_some(pair.client, "f\n");
    ASSERT_TRUE(sent.ok());
    EXPECT_EQ(sent.value->bytes, 2u);
    EXPECT_EQ(receive_within_a_second(pair.server, 2), "f\n");
    ASSERT_TRUE(send_some(pair.server, "14025000\n").ok());
    EXPECT_EQ(receive_within_a_second(pair.client, 9), "14025000\n");
}

TEST(TcpSocket, APeerThatLeavesIsSeenAsClosedNotAsAnError) {
    LoopbackPair pair = connect_loopback();
    ASSERT_TRUE(pair.server.is_open());
    pair.client.close();
    char buffer[16];
    Result<Transfer> got = receive_some(pair.server, buffer, sizeof buffer, 1000);
    ASSERT_TRUE(got.ok());
    EXPECT_TRUE(got.value->closed);
}

TEST(TcpSocket, ASenderIsNeverHeldByAPeerThatDoesNotRead) {
    LoopbackPair pair = connect_loopback();
    ASSERT_TRUE(pair.server.is_open());
    const std::string block(64 * 1024, 'x');
    // The kernel's buffers fill up; from then on each send takes nothing and returns at once.
    size_t taken_last = 1;
    // The cap of 1000 blocks, 62.5 MiB in all, ends the loop even if every send is taken.
    for (int round = 0; round < 1000 && taken_last > 0; ++round) {
        Result<Transfer> sent = send_some(pair.server, block);
        ASSERT_TRUE(sent.ok());
        taken_last = sent.value->bytes;
    }
    EXPECT_EQ(taken_last, 0u);
}

TEST(TcpSocket, FailuresComeBackAsErrors) {
    // A port nobody listens on: take a free one, then close it.
    uint16_t port = 0;
    {
        Result<TcpSocket> listener = listen_tcp("127.0.0.1", 0);
        ASSERT_TRUE(listener.ok());
        port = local_port(*listener.value);
    }
    Result<TcpSocket> refused = connect_tcp("127.0.0.1", port, 1000);
    EXPECT_FALSE(refused.ok());
    EXPECT_FALSE(refused.error.detail.empty());

    // The .invalid domain is reserved and never resolves.
    EXPECT_FALSE(connect_tcp("no-such-host.invalid", 4532, 1000).ok());
    EXPECT_FALSE(listen_tcp("not an address", 0).ok());

    Result<TcpSocket> first = listen_tcp("127.0.0.1", 0);
    ASSERT_TRUE(first.ok());
    // The first listener is still alive and holds the port.
    EXPECT_FALSE(listen_tcp("127.0.0.1", local_port(*first.value)).ok());
}

} // namespace
} // namespace velkor

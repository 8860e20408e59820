/*
 * Runs the radio link against a real daemon, a listener that stays silent and a peer that speaks
 * another protocol, and judges it by its snapshots. The link works on a thread of its own, so what
 * it finds out is awaited by polling, while the states that set_address sets itself are checked at
 * once. The test with the daemon is skipped where its programs are not installed.
 */
#include "station/rig_link.h"

#include <gtest/gtest.h>

#include "platform/tcp_socket.h"
#include "station/rig_daemon.h"

namespace velkor {
namespace {

using test::wait_until;

TEST(RigLink, FollowsTheDialLosesTheDaemonAndFindsItAgain) {
    if (!test::rig_daemon_installed()) GTEST_SKIP() << "rigctld/rigctl not installed";
    test::RigDaemon daemon(test::free_loopback_port());
    // This shows only that the process was started; the commands below prove that the daemon
    // answers.
    ASSERT_TRUE(daemon.running());
    // The dial is set before the link starts, so the first connected snapshot must already carry
    // these values.
    ASSERT_TRUE(daemon.command("F 7012000"));
    ASSERT_TRUE(daemon.command("M CWR 500"));

    RigLink link;
    EXPECT_EQ(link.snapshot().state, RigState::Off);
    link.set_address(RigAddress{"127.0.0.1", daemon.port()});
    EXPECT_EQ(link.snapshot().state, RigState::Connecting);
    ASSERT_TRUE(wait_until([&] { return link.snapshot().state == RigState::Connected; }, 5.0));
    RigSnapshot seen = link.snapshot();
    EXPECT_DOUBLE_EQ(seen.dial.dial_hz, 7'012'000.0);
    EXPECT_TRUE(seen.dial.lower_sideband);
    EXPECT_EQ(seen.mode, "CWR");

    ASSERT_TRUE(daemon.command("F 14025000"));
    ASSERT_TRUE(daemon.command("M CW 500"));
    // Frequency and mode change through two commands, so a snapshot taken between them may hold
    // one new value and one old. The wait ends only when a single snapshot has them all.
    EXPECT_TRUE(wait_until(
        [&] {
            const RigSnapshot now = link.snapshot();
            return now.dial.dial_hz == 14'025'000.0 && now.mode == "CW" && !now.dial.lower_sideband;
        },
        3.0));

    daemon.stop();
    ASSERT_TRUE(wait_until([&] { return link.snapshot().state == RigState::Lost; }, 3.0));
    seen = link.snapshot();
    EXPECT_TRUE(seen.error.has_value());
    EXPECT_FALSE(connected_dial(seen).has_value());

    // The daemon returns on the same port and set_address is not called again, so the link has to
    // reconnect by itself.
    ASSERT_TRUE(daemon.start());
    EXPECT_TRUE(wait_until([&] { return link.snapshot().state == RigState::Connected; }, 5.0));
}

TEST(RigLink, AnAddressChangeOrOffNeverWaitsForTheThread) {
    // A listener that accepts nothing and never answers: the link hangs in its attempt.
    Result<TcpSocket> silent = listen_tcp("127.0.0.1", 0);
    ASSERT_TRUE(silent.ok());
    RigLink link;
    link.set_address(RigAddress{"127.0.0.1", local_port(*silent.value)});
    // Gives the thread time to get into its attempt, so that the address changes below meet a busy
    // link.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto before = std::chrono::steady_clock::now();
    link.set_address(RigAddress{"127.0.0.1", test::free_loopback_port()});
    link.set_address(std::nullopt);
    // Well under the second the thread's attempt may still take.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    EXPECT_EQ(link.snapshot().state, RigState::Off);
    // What the old attempt finds later does not overwrite the newer state.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_EQ(link.snapshot().state, RigState::Off);
}

TEST(RigLink, ANonDaemonPeerIsReportedAsLost) {
    Result<TcpSocket> listener = listen_tcp("127.0.0.1", 0);
    ASSERT_TRUE(listener.ok());
    RigLink link;
    link.set_address(RigAddress{"127.0.0.1", local_port(*listener.value)});
    TcpSocket peer;
    // An accept can succeed without a connection, hence the check for an open socket. The peer
    // lives outside the lambda because the connection must stay open for the reply below.
    ASSERT_TRUE(wait_until(
        [&] {
            Result<TcpSocket> accepted = accept_tcp(*listener.value);
            if (accepted.ok() && accepted.value->is_open()) peer = std::move(*accepted.value);
            return peer.is_open();
        },
        3.0));
    ASSERT_TRUE(send_some(peer, "SSH-2.0-server\n").ok());
    ASSERT_TRUE(wait_until([&] { return link.snapshot().state == RigState::Lost; }, 3.0));
    EXPECT_EQ(link.snapshot().error, (Error{ErrorKind::RigUnreadableReply, "SSH-2.0-server"}));
}

} // namespace
} // namespace velkor

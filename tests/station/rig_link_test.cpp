// The radio link against a scripted daemon: following the dial, losing and finding it, tuning.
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
    ASSERT_TRUE(daemon.running() && daemon.set_radio(7'012'000.0, "CWR 500"));

    RigLink link;
    EXPECT_EQ(link.snapshot().state, RigState::Off);
    link.set_address(RigAddress{"127.0.0.1", daemon.port()});
    EXPECT_EQ(link.snapshot().state, RigState::Connecting);
    ASSERT_TRUE(wait_until([&] { return link.snapshot().state == RigState::Connected; }, 5.0));
    RigSnapshot seen = link.snapshot();
    EXPECT_DOUBLE_EQ(seen.dial_hz, 7'012'000.0);
    EXPECT_EQ(seen.mode, "CWR");
    // The dummy radio's pitch is 0, no pitch at all: the operator's counts.
    EXPECT_FALSE(seen.cw_pitch_hz.has_value());
    std::optional<RigDial> dial = connected_dial(seen, 600.0);
    ASSERT_TRUE(dial.has_value());
    EXPECT_TRUE(dial->lower_sideband);
    EXPECT_DOUBLE_EQ(dial->pitch_hz, 600.0);

    ASSERT_TRUE(daemon.command("F 14025000"));
    ASSERT_TRUE(daemon.command("M CW 500"));
    ASSERT_TRUE(daemon.command("L CWPITCH 750"));
    EXPECT_TRUE(wait_until(
        [&] {
            const RigSnapshot now = link.snapshot();
            return now.dial_hz == 14'025'000.0 && now.mode == "CW" && now.cw_pitch_hz == 750.0;
        },
        3.0));
    dial = connected_dial(link.snapshot(), 600.0);
    ASSERT_TRUE(dial.has_value());
    EXPECT_FALSE(dial->lower_sideband);
    EXPECT_DOUBLE_EQ(dial->pitch_hz, 750.0);

    daemon.stop();
    ASSERT_TRUE(wait_until([&] { return link.snapshot().state == RigState::Lost; }, 3.0));
    seen = link.snapshot();
    EXPECT_TRUE(seen.error.has_value());
    EXPECT_FALSE(connected_dial(seen, 600.0).has_value());

    ASSERT_TRUE(daemon.start());
    EXPECT_TRUE(wait_until([&] { return link.snapshot().state == RigState::Connected; }, 5.0));
}

// A dial asked for goes to the radio at once, keeping its mode, and the next poll shows it.
TEST(RigLink, TuneSetsTheRadiosDialAndKeepsItsMode) {
    if (!test::rig_daemon_installed()) GTEST_SKIP() << "rigctld/rigctl not installed";
    test::RigDaemon daemon(test::free_loopback_port());
    ASSERT_TRUE(daemon.running() && daemon.set_radio(7'012'000.0, "CWR 500"));
    RigLink link;
    link.set_address(RigAddress{"127.0.0.1", daemon.port()});
    ASSERT_TRUE(wait_until([&] { return link.snapshot().state == RigState::Connected; }, 5.0));

    link.tune(7'030'500.0);
    EXPECT_TRUE(wait_until([&] { return link.snapshot().dial_hz == 7'030'500.0; }, 3.0));
    EXPECT_EQ(daemon.dial(), 7'030'500.0);
    EXPECT_EQ(link.snapshot().mode, "CWR");
    EXPECT_EQ(link.snapshot().state, RigState::Connected);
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

namespace velkor {
namespace {

// A daemon whose frequency answer is `frequency`, in CW with the pitch `pitch`.
test::ScriptedRigDaemon::Answer radio_answering(std::string frequency, std::string pitch) {
    return [frequency, pitch](const std::string& request) -> std::string {
        if (request == "f") return frequency;
        if (request == "m") return "CW\n500\n";
        if (request == "l CWPITCH") return pitch;
        return "RPRT -1\n";
    };
}

TEST(RigLink, ADialThatIsNoFrequencyIsAnUnreadableAnswer) {
    for (const char* frequency : {"nan", "inf", "1e30"}) {
        SCOPED_TRACE(frequency);
        test::ScriptedRigDaemon daemon(radio_answering(std::string(frequency) + "\n", "700\n"));
        RigLink link;
        link.set_address(RigAddress{"127.0.0.1", daemon.port()});
        ASSERT_TRUE(wait_until([&] { return link.snapshot().state == RigState::Lost; }, 3.0));
        const RigSnapshot seen = link.snapshot();
        EXPECT_EQ(seen.error, (Error{ErrorKind::RigUnreadableReply, frequency}));
        EXPECT_FALSE(connected_dial(seen, 600.0).has_value());
    }
}

// A line too many after the frequency belongs to no request: the mode, the passband and the
// pitch asked for next are still their own, poll after poll, on the one connection.
TEST(RigLink, ExtraLinesDoNotShiftTheAnswersThatFollow) {
    test::ScriptedRigDaemon daemon(radio_answering("14025000\n14025000\n500\n", "650\n"));
    RigLink link;
    link.set_address(RigAddress{"127.0.0.1", daemon.port()});
    ASSERT_TRUE(wait_until([&] { return link.snapshot().state != RigState::Connecting; }, 3.0));
    for (int poll = 0; poll < 4; ++poll) {
        const RigSnapshot seen = link.snapshot();
        ASSERT_EQ(seen.state, RigState::Connected) << poll;
        EXPECT_DOUBLE_EQ(seen.dial_hz, 14'025'000.0);
        EXPECT_EQ(seen.mode, "CW");
        EXPECT_EQ(seen.cw_pitch_hz, 650.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_EQ(daemon.connections(), 1);
}

// A dial the radio refuses is counted with the daemon's answer; the link stays connected.
TEST(RigLink, ARefusedDialIsNotedWithTheDaemonsAnswer) {
    const test::ScriptedRigDaemon::Answer radio = radio_answering("7012000\n", "650\n");
    test::ScriptedRigDaemon daemon([&](const std::string& request) {
        return request.starts_with("F ") ? std::string("RPRT -11\n") : radio(request);
    });
    RigLink link;
    link.set_address(RigAddress{"127.0.0.1", daemon.port()});
    ASSERT_TRUE(wait_until([&] { return link.snapshot().state == RigState::Connected; }, 3.0));
    EXPECT_EQ(link.snapshot().refused.count, 0u);
    link.tune(7'030'000.0);
    ASSERT_TRUE(wait_until([&] { return link.snapshot().refused.count == 1; }, 3.0));
    const RigSnapshot seen = link.snapshot();
    EXPECT_EQ(seen.state, RigState::Connected);
    EXPECT_DOUBLE_EQ(seen.refused.dial_hz, 7'030'000.0);
    EXPECT_EQ(seen.refused.answer, (Error{ErrorKind::RigRefused, "-11"}));
    EXPECT_DOUBLE_EQ(seen.dial_hz, 7'012'000.0);
}

// A radio without a pitch to report refuses the request; the link goes on without it and
// does not ask again on that connection.
TEST(RigLink, ARefusedPitchLeavesTheOperatorsPitch) {
    std::atomic<int> pitch_requests{0};
    const test::ScriptedRigDaemon::Answer radio = radio_answering("7012000\n", "RPRT -11\n");
    test::ScriptedRigDaemon daemon([&](const std::string& request) {
        if (request == "l CWPITCH") ++pitch_requests;
        return radio(request);
    });
    RigLink link;
    link.set_address(RigAddress{"127.0.0.1", daemon.port()});
    ASSERT_TRUE(wait_until([&] { return link.snapshot().state != RigState::Connecting; }, 3.0));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const RigSnapshot seen = link.snapshot();
    ASSERT_EQ(seen.state, RigState::Connected);
    EXPECT_FALSE(seen.cw_pitch_hz.has_value());
    const std::optional<RigDial> dial = connected_dial(seen, 620.0);
    ASSERT_TRUE(dial.has_value());
    EXPECT_DOUBLE_EQ(rf_frequency_hz(*dial, 700.0), 7'012'080.0);
    EXPECT_EQ(daemon.connections(), 1);
    EXPECT_EQ(pitch_requests, 1);
}

} // namespace
} // namespace velkor

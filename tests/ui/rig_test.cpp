// The window with a real radio daemon (its dummy radio) behind it: the status line, the
// receive frequency, the callsigns heard, the QSO form's band and the ADIF export follow the
// dial and the CW pitch; the daemon going away shows, and the link comes back by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "app/radio.h"
#include "station/frequency_text.h"
#include "station/rig_daemon.h"
#include "test_support.h"
#include "ui/command_fixture.h"

namespace velkor {
namespace {

using test::click_text;
using test::shows;

struct RigWindowTest : test::CommandTest {
    // Runs frames, sleeping between them so the link's thread gets real time, until
    // `condition` holds or `seconds` of real time passed.
    bool frames_until(const std::function<bool()>& condition, double seconds) {
        return test::wait_until(
            [&] {
                headless->frame();
                return condition();
            },
            seconds);
    }
    bool connected() { return app().rig.state == RigState::Connected; }
    // A normal run linked to the daemon on `port` at a CW pitch of 650 Hz, paused or not while
    // the link comes up; false when it never connected.
    bool start_linked(uint16_t port, bool running) {
        AppState& app = start_normal_run();
        app.pacing.running = running;
        app.settings.cw_pitch_hz = 650;
        app.settings.rig = true;
        app.settings.rig_host = "127.0.0.1";
        app.settings.rig_port = port;
        apply_rig_settings(app);
        return frames_until([&] { return connected(); }, 5.0);
    }
    // QQ1AAA heard at 1100 Hz, 450 Hz above the pitch, clicked in the callsigns-heard list.
    void click_heard_call() {
        app().engine->clear_heard();
        app().engine->record_word("QQ1AAA", 1100.0f, 20.0f, 1'800'000'000);
        headless->ui.side.tab = SideTab::Heard;
        headless->frame();
        headless->frame(); // the table fits its columns in its first frame
        ASSERT_TRUE(click_text(*headless, "QQ1AAA", "heard_table")) << test::screen_dump("side");
    }
    // Types `typed` over the settings window's field that shows `shown`.
    void replace_field(std::string_view shown, const char* typed) {
        const std::optional<ImRect> field = test::find_text(shown, "###settings");
        ASSERT_TRUE(field) << test::screen_dump("###settings");
        headless->click(field->GetCenter());
        headless->click(field->GetCenter()); // a double click selects the whole value
        ImGui::GetIO().AddInputCharactersUTF8(typed);
        headless->frame();
    }
};

TEST_F(RigWindowTest, EverythingFollowsTheDialAndTheLinkComesBack) {
    if (!test::rig_daemon_installed()) GTEST_SKIP() << "rigctld/rigctl not installed";
    test::RigDaemon daemon(test::free_loopback_port());
    ASSERT_TRUE(daemon.running() && daemon.set_radio(14'025'000.0, "CW 500"));

    AppState& app = start_normal_run();
    app.settings.rig_host = "127.0.0.1";
    app.settings.rig_port = daemon.port();
    // The dummy radio reports a pitch of 0, which is none: the operator's counts.
    app.settings.cw_pitch_hz = 650;
    headless->ui.windows.settings = true;
    headless->frame(); // a new window sizes itself before it is drawn
    headless->frame();
    ASSERT_TRUE(click_text(*headless, "Leggi la frequenza dalla radio (rigctld)", "###settings"));
    ASSERT_TRUE(app.settings.rig);
    ASSERT_TRUE(frames_until([&] { return connected(); }, 5.0));
    headless->ui.windows.settings = false;
    headless->frame();
    EXPECT_TRUE(shows("Radio: 14025.000 kHz CW", "status")) << test::screen_dump("status");
    EXPECT_EQ(app.qso_form.band, "20m");

    // A callsign keyed on the receive frequency is heard on the band, counted from the pitch.
    send_practice_text(app, "QQ1AAA QQ1AAA QQ1AAA");
    for (int frame = 0; frame < 1000 && !app.engine->heard().contains("QQ1AAA"); ++frame)
        headless->frame();
    ASSERT_TRUE(app.engine->heard().contains("QQ1AAA"));
    const double heard_hz = app.heard_radio_frequencies.at("QQ1AAA").rf_hz;
    EXPECT_NEAR(heard_hz, 14'025'000.0 + app.settings.practice_tone_hz - 650.0, 10.0);
    EXPECT_TRUE(
        shows(khz_text(14'025'000.0 + app.engine->rx_freq_hz() - 650.0, 3) + " kHz", "toolbar"))
        << test::screen_dump("toolbar");

    // The radio's own pitch counts where it reports one: a signal at the pitch is on the dial.
    ASSERT_TRUE(daemon.command("L CWPITCH " + std::to_string(app.engine->rx_freq_hz())));
    ASSERT_TRUE(frames_until([&] { return app.rig.cw_pitch_hz.has_value(); }, 3.0));
    EXPECT_TRUE(shows("14025.000 kHz", "toolbar")) << test::screen_dump("toolbar");
    const double pitch_hz = *app.rig.cw_pitch_hz;
    headless->ui.windows.settings = true;
    headless->frame();
    EXPECT_TRUE(shows(std::to_string(static_cast<int>(pitch_hz)), "###settings"));
    char radio_pitch[64];
    std::snprintf(radio_pitch, sizeof radio_pitch, "la radio usa %.0f Hz", pitch_hz);
    EXPECT_TRUE(shows(radio_pitch, "###settings")) << test::screen_dump("###settings");
    headless->ui.windows.settings = false;
    headless->frame();

    // The skimmer's cards are on the band too.
    headless->ui.side.tab = SideTab::Skimmer;
    headless->frame();
    ASSERT_FALSE(app.engine->skimmer_channels().empty());
    const float channel_hz = app.engine->skimmer_channels().front().decoder.frequency_hz();
    EXPECT_TRUE(shows(khz_text(14'025'000.0 + channel_hz - pitch_hz, 3) + " kHz", "side"))
        << test::screen_dump("side");

    // The dial moves to another band: the form follows, the callsign keeps where it was.
    ASSERT_TRUE(daemon.command("F 7012000"));
    ASSERT_TRUE(frames_until([&] { return app.rig.dial_hz == 7'012'000.0; }, 3.0));
    EXPECT_EQ(app.qso_form.band, "40m");
    headless->ui.side.tab = SideTab::Heard;
    headless->frame(); // the table measures its columns in its first frame
    headless->frame();
    EXPECT_TRUE(shows(khz_text(heard_hz, 1), "side")) << test::screen_dump("side");
    EXPECT_TRUE(shows("kHz", "side"));

    // Logged with the radio: the band of the dial and the receive frequency on the band.
    headless->ui.side.tab = SideTab::Log;
    app.pacing.running = false;
    headless->frame();
    app.qso_form.call = "QQ1AAA";
    app.qso_form.band = "80m"; // picked by hand; the reset puts the dial's band back
    ASSERT_TRUE(click_text(*headless, "+ Aggiungi QSO", "side"));
    ASSERT_EQ(app.settings.log.size(), 1u);
    const std::string freq = mhz_text(7'012'000.0 + app.engine->rx_freq_hz() - pitch_hz);
    EXPECT_EQ(app.settings.log[0].freq, freq);
    EXPECT_EQ(app.settings.log[0].band, "80m");
    EXPECT_EQ(app.qso_form.band, "40m");
    dialogs->choose(data / "registro.adi");
    ASSERT_TRUE(click_text(*headless, "Esporta ADIF", "side"));
    EXPECT_NE(test::read_text_file(data / "registro.adi").find("<FREQ:8>" + freq + " "),
              std::string::npos);

    // The daemon stops: the status line says so and the views go back to audio frequencies.
    daemon.stop();
    ASSERT_TRUE(frames_until([&] { return app.rig.state == RigState::Lost; }, 3.0));
    const std::string port = std::to_string(daemon.port());
    EXPECT_TRUE(shows("rigctld su 127.0.0.1:" + port + " non raggiungibile", "status"))
        << test::screen_dump("status");
    EXPECT_TRUE(shows("700 Hz", "toolbar")) << test::screen_dump("toolbar");

    // A new daemon starts with its dummy radio's own dial, so it is turned again.
    ASSERT_TRUE(daemon.start());
    ASSERT_TRUE(daemon.command("F 10110000"));
    ASSERT_TRUE(daemon.command("M CW 500"));
    EXPECT_TRUE(frames_until([&] { return app.rig.dial_hz == 10'110'000.0; }, 5.0));
    EXPECT_TRUE(connected());
    EXPECT_TRUE(shows("Radio: 10110.000 kHz CW", "status")) << test::screen_dump("status");
    EXPECT_EQ(app.qso_form.band, "30m");
}

// A click on a callsign heard tunes the radio there through its daemon, in its mode: in CW
// the station comes out at the pitch, where the decoder goes too; in USB at the operator's.
TEST_F(RigWindowTest, AClickOnAHeardCallTunesTheRadioToIt) {
    if (!test::rig_daemon_installed()) GTEST_SKIP() << "rigctld/rigctl not installed";
    test::RigDaemon daemon(test::free_loopback_port());
    ASSERT_TRUE(daemon.running() && daemon.set_radio(14'025'000.0, "CW 500"));
    ASSERT_TRUE(start_linked(daemon.port(), false));
    AppState& app = this->app();
    // Heard 450 Hz above the pitch while the dial was where it is: 14025.450 kHz.
    ASSERT_NO_FATAL_FAILURE(click_heard_call());
    EXPECT_FLOAT_EQ(app.engine->rx_freq_hz(), 650.0f);
    EXPECT_EQ(app.qso_form.call, "QQ1AAA");
    EXPECT_TRUE(test::wait_until([&] { return daemon.dial() == 14'025'450.0; }, 3.0))
        << daemon.dial().value_or(0.0);
    ASSERT_TRUE(frames_until([&] { return app.rig.dial_hz == 14'025'450.0; }, 3.0));
    EXPECT_EQ(app.rig.mode, "CW");

    // In USB the station goes to the operator's pitch: the dial 650 Hz below it.
    ASSERT_TRUE(daemon.command("M USB 2400"));
    ASSERT_TRUE(frames_until([&] { return app.rig.mode == "USB"; }, 3.0));
    headless->ui.side.tab = SideTab::Heard;
    headless->frame();
    ASSERT_TRUE(click_text(*headless, "QQ1AAA", "heard_table")) << test::screen_dump("side");
    EXPECT_TRUE(test::wait_until([&] { return daemon.dial() == 14'025'450.0 - 650.0; }, 3.0))
        << daemon.dial().value_or(0.0);
    EXPECT_FLOAT_EQ(app.engine->rx_freq_hz(), 650.0f);
}

// A click on a skimmer card tunes the radio as a click on a heard call does: the station on
// the band comes out at the pitch, where the decoder goes too.
TEST_F(RigWindowTest, AClickOnASkimmerCardTunesTheRadioToIt) {
    if (!test::rig_daemon_installed()) GTEST_SKIP() << "rigctld/rigctl not installed";
    test::RigDaemon daemon(test::free_loopback_port());
    ASSERT_TRUE(daemon.running() && daemon.set_radio(14'025'000.0, "CW 500"));
    ASSERT_TRUE(start_linked(daemon.port(), true));
    AppState& app = this->app();
    send_practice_text(app, "QQ1AAA QQ1AAA QQ1AAA");
    headless->ui.side.tab = SideTab::Skimmer;
    ASSERT_TRUE(frames_until([&] { return !app.engine->skimmer_channels().empty(); }, 20.0));
    const float channel_hz = app.engine->skimmer_channels().front().decoder.frequency_hz();
    ASSERT_GT(std::abs(channel_hz - 650.0f), 20.0f); // else the radio need not move
    const double station_hz = 14'025'000.0 + channel_hz - 650.0;
    const std::string card = khz_text(station_hz, 3) + " kHz";
    ASSERT_TRUE(click_text(*headless, card, "side")) << test::screen_dump("side");
    EXPECT_TRUE(test::wait_until(
        [&] { return std::abs(daemon.dial().value_or(0.0) - station_hz) <= 1.0; }, 3.0))
        << daemon.dial().value_or(0.0) << " for " << station_hz;
    EXPECT_FLOAT_EQ(app.engine->rx_freq_hz(), 650.0f);
    ASSERT_TRUE(frames_until([&] { return std::abs(app.rig.dial_hz - station_hz) <= 1.0; }, 3.0));
    EXPECT_EQ(app.rig.mode, "CW");
}

// A radio that refuses the dial asked of it keeps its own; the status line says so, with the
// daemon's answer, instead of leaving the operator to wonder why nothing moved.
TEST_F(RigWindowTest, ARefusedDialShowsOnTheStatusLine) {
    test::ScriptedRigDaemon daemon([](const std::string& request) -> std::string {
        if (request == "f") return "14025000\n";
        if (request == "m") return "CW\n500\n";
        return "RPRT -11\n"; // no pitch to report, and no new dial either
    });
    ASSERT_TRUE(start_linked(daemon.port(), false));
    AppState& app = this->app();
    ASSERT_NO_FATAL_FAILURE(click_heard_call());
    EXPECT_TRUE(frames_until([&] { return app.rig.refused.count == 1; }, 3.0));
    EXPECT_TRUE(shows("La radio non si è sintonizzata su 14025.450 kHz", "status"))
        << test::screen_dump("status");
    ASSERT_TRUE(app.status_message.has_value());
    EXPECT_EQ(app.status_message->text,
              "La radio non si è sintonizzata su 14025.450 kHz: errore della radio -11");
    EXPECT_EQ(app.rig.state, RigState::Connected);
}

// A host name or a daemon's answer full of control characters and far too long: the status
// line shows a clean excerpt of each and the reason after them.
TEST_F(RigWindowTest, TheStatusLineCutsForeignTextAndKeepsTheReason) {
    AppState& app = start_normal_run();
    const std::string host = "\x1b[31mradio" + std::string(300, 'h') + "\r\n";
    const std::string answer = "nan\x07\t" + std::string(300, 'x');
    app.rig.state = RigState::Lost;
    app.rig.address.host = host;
    app.rig.error = Error{ErrorKind::RigUnreadableReply, answer};
    const std::string text = rig_status_text(app);
    EXPECT_TRUE(text.starts_with("rigctld su [31mradiohhh")) << text;
    EXPECT_NE(text.find("h…:4532 non raggiungibile"), std::string::npos) << text;
    EXPECT_NE(text.find("risposta incomprensibile: nanxxx"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("x…")) << text;
    EXPECT_LT(text.size(), 200u) << text;
    EXPECT_TRUE(std::ranges::none_of(text, [](char c) { return c >= 0 && c < 0x20; })) << text;
}

// The address fields take effect once edited, not at every key typed into them.
TEST_F(RigWindowTest, TheLinkMovesToAnEditedAddressWhenTheFieldIsLeft) {
    AppState& app = start_normal_run();
    app.settings.rig = true;
    apply_rig_settings(app);
    headless->ui.windows.settings = true;
    headless->frame();
    headless->frame();
    const auto leave_field = [&] { ASSERT_TRUE(click_text(*headless, "Radio", "###settings")); };

    replace_field("4532", "4599");
    EXPECT_EQ(app.settings.rig_port, 4599);
    EXPECT_EQ(app.rig.address.port, 4532) << "re-targeted while typing";
    leave_field();
    EXPECT_EQ(app.rig.address.host, "localhost");
    EXPECT_EQ(app.rig.address.port, 4599);

    replace_field("localhost", "127.0.0.2");
    EXPECT_EQ(app.rig.address.host, "localhost") << "re-targeted while typing";
    leave_field();
    EXPECT_EQ(app.rig.address.host, "127.0.0.2");
    EXPECT_EQ(app.rig.address.port, 4599);

    // Switched off: the status line no longer speaks of the radio.
    ASSERT_TRUE(click_text(*headless, "Leggi la frequenza dalla radio (rigctld)", "###settings"));
    headless->frame(); // the frame after the click reads the link
    EXPECT_EQ(app.rig.state, RigState::Off);
    EXPECT_FALSE(shows("rigctld", "status")) << test::screen_dump("status");
    EXPECT_FALSE(shows("Radio:", "status")) << test::screen_dump("status");
}

// The operator's pitch is a field of the Radio section in either language, kept within the
// pitches a radio offers.
TEST_F(RigWindowTest, TheCwPitchFieldSetsThePitchWithinItsRange) {
    AppState& app = start_normal_run();
    headless->ui.windows.settings = true;
    headless->frame();
    headless->frame();
    EXPECT_TRUE(shows("Nota CW (Hz)", "###settings")) << test::screen_dump("###settings");
    replace_field("600", "720");
    EXPECT_EQ(app.settings.cw_pitch_hz, 720u);
    replace_field("720", "5");
    EXPECT_EQ(app.settings.cw_pitch_hz, 100u);
    app.settings.lang_en = true;
    headless->frame();
    EXPECT_TRUE(shows("CW pitch (Hz)", "###settings")) << test::screen_dump("###settings");
}

} // namespace
} // namespace velkor

// The window with a real radio daemon (its dummy radio) behind it: the status line, the
// receive frequency, the callsigns heard, the QSO form's band and the ADIF export follow the
// dial; the daemon going away shows, and the link comes back by itself.
#include <gtest/gtest.h>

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
};

TEST_F(RigWindowTest, EverythingFollowsTheDialAndTheLinkComesBack) {
    if (!test::rig_daemon_installed()) GTEST_SKIP() << "rigctld/rigctl not installed";
    test::RigDaemon daemon(test::free_loopback_port());
    ASSERT_TRUE(daemon.running());
    ASSERT_TRUE(daemon.command("F 14025000"));
    ASSERT_TRUE(daemon.command("M CW 500"));

    AppState& app = start_normal_run();
    app.settings.rig_host = "127.0.0.1";
    app.settings.rig_port = daemon.port();
    app.settings_open = true;
    headless->frame(); // a new window sizes itself before it is drawn
    headless->frame();
    ASSERT_TRUE(click_text(*headless, "Leggi la frequenza dalla radio (rigctld)", "###settings"));
    ASSERT_TRUE(app.settings.rig);
    ASSERT_TRUE(frames_until([&] { return connected(); }, 5.0));
    app.settings_open = false;
    headless->frame();
    EXPECT_TRUE(shows("Radio: 14025.000 kHz CW", "status")) << test::screen_dump("status");
    EXPECT_EQ(app.qso_form.band, "20m");

    // A callsign keyed on the receive frequency is heard on the band.
    send_practice_text(app, "QQ1AAA QQ1AAA QQ1AAA");
    for (int frame = 0; frame < 1000 && !app.engine->heard.contains("QQ1AAA"); ++frame)
        headless->frame();
    ASSERT_TRUE(app.engine->heard.contains("QQ1AAA"));
    const double heard_hz = app.heard_radio_frequencies.at("QQ1AAA").rf_hz;
    EXPECT_NEAR(heard_hz, 14'025'000.0 + app.settings.practice_tone, 10.0);
    EXPECT_TRUE(shows(khz_text(14'025'000.0 + app.engine->rx_freq, 3) + " kHz", "toolbar"))
        << test::screen_dump("toolbar");

    // The skimmer's cards are on the band too.
    app.side_tab = SideTab::Skimmer;
    headless->frame();
    ASSERT_FALSE(app.engine->skimmer_channels.empty());
    const float channel_hz = app.engine->skimmer_channels.front().decoder.frequency_hz();
    EXPECT_TRUE(shows(khz_text(14'025'000.0 + channel_hz, 3) + " kHz", "side"))
        << test::screen_dump("side");

    // The dial moves to another band: the form follows, the callsign keeps where it was.
    ASSERT_TRUE(daemon.command("F 7012000"));
    ASSERT_TRUE(frames_until([&] { return app.rig.dial.dial_hz == 7'012'000.0; }, 3.0));
    EXPECT_EQ(app.qso_form.band, "40m");
    app.side_tab = SideTab::Heard;
    headless->frame(); // the table measures its columns in its first frame
    headless->frame();
    EXPECT_TRUE(shows(khz_text(heard_hz, 1), "side")) << test::screen_dump("side");
    EXPECT_TRUE(shows("kHz", "side"));

    // Logged with the radio: the band of the dial and the receive frequency on the band.
    app.side_tab = SideTab::Log;
    app.pacing.running = false;
    headless->frame();
    app.qso_form.call = "QQ1AAA";
    app.qso_form.band = "80m"; // picked by hand; the reset puts the dial's band back
    ASSERT_TRUE(click_text(*headless, "+ Aggiungi QSO", "side"));
    ASSERT_EQ(app.settings.log.size(), 1u);
    const std::string freq = mhz_text(7'012'000.0 + app.engine->rx_freq);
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
    EXPECT_TRUE(frames_until([&] { return app.rig.dial.dial_hz == 10'110'000.0; }, 5.0));
    EXPECT_TRUE(connected());
    EXPECT_TRUE(shows("Radio: 10110.000 kHz CW", "status")) << test::screen_dump("status");
    EXPECT_EQ(app.qso_form.band, "30m");
}

// The address fields take effect once edited, not at every key typed into them.
TEST_F(RigWindowTest, TheLinkMovesToAnEditedAddressWhenTheFieldIsLeft) {
    AppState& app = start_normal_run();
    app.settings.rig = true;
    apply_rig_settings(app);
    app.settings_open = true;
    headless->frame();
    headless->frame();
    const auto replace_field = [&](std::string_view shown, const char* typed) {
        const std::optional<ImRect> field = test::find_text(shown, "###settings");
        ASSERT_TRUE(field) << test::screen_dump("###settings");
        headless->click(field->GetCenter());
        headless->click(field->GetCenter()); // a double click selects the whole value
        ImGui::GetIO().AddInputCharactersUTF8(typed);
        headless->frame();
    };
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

} // namespace
} // namespace velkor

// An I/Q recording opened from the Source menu, driven headless by the wall clock: the band
// is skimmed as it plays, the waterfall's scale reads radio kHz, the skimmer list holds the
// band's stations at their radio frequencies, busiest first, and the file's end goes idle.
// The band map stands the calls heard at their frequencies; a click on one tunes the main
// decoder (and a connected radio) there, the status line names the channel's radio frequency,
// and the sensitivity takes effect while the band plays. The callsigns-heard list and the
// spot server take the band's calls, at their radio frequencies; back on the sound card only
// what is heard from then on is spotted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "app/app_state.h"
#include "app/radio.h"
#include "platform/file_io.h"
#include "platform/tcp_socket.h"
#include "station/frequency_text.h"
#include "station/rig_daemon.h"
#include "ui/command_fixture.h"
#include "ui/widgets/widgets.h"

namespace velkor {
namespace {

using namespace test;

// Eight stations over 48 kHz around 7030 kHz (the centre in the file's name); the strongest
// stand 2640, 7920 and 18480 Hz from the centre.
std::string simulated_band(const TempDir& dir, int seconds) {
    const std::string path = (dir / "band_7030kHz.wav").string();
    const std::string command = std::string(VELKOR_SIMULATE_IQ_PATH) +
                                " --stations 8 --rate 48000 --seed 7 --seconds " +
                                std::to_string(seconds) + " '" + path + "' > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

using IqSourceTest = CommandTest;

TEST_F(IqSourceTest, SkimsTheBandInRealTimeAndListsItsStationsAtTheirRadioFrequencies) {
    const std::string band = simulated_band(data, 12);
    AppState& app = start_normal_run();
    app.settings.show_side = true;
    dialogs->choose(band);
    ASSERT_TRUE(open_menu(*headless, "Sorgente"));
    headless->frame();
    ASSERT_TRUE(click_text(*headless, "Apri registrazione I/Q…", "##Menu_00"));
    headless->frame();
    ASSERT_EQ(dialogs->opens.size(), 1u);
    ASSERT_NE(iq_reception(app.source), nullptr) << status();
    EXPECT_EQ(std::string(shown_source_label(app)), "I/Q: band_7030kHz.wav");

    // Eight seconds of frames: the recording has played that far, no further.
    for (int i = 0; i < 267; ++i) headless->frame();
    const IqReception& reception = *iq_reception(app.source);
    EXPECT_NEAR(static_cast<double>(reception.source->position()), 8.0 * 48000, 0.15 * 48000);
    EXPECT_GT(reception.history.row_count, 70u);

    // The stations keep their order by what they decoded, and stand at their frequencies.
    const std::vector<const SkimmerChannel*> channels = busiest_channels(reception);
    ASSERT_GE(channels.size(), 5u);
    const auto characters = [&](const SkimmerChannel* channel) {
        const auto kept = reception.texts.find(channel->id);
        return kept == reception.texts.end() ? uint64_t{0} : kept->second.characters;
    };
    for (size_t i = 1; i < channels.size(); ++i)
        EXPECT_GE(characters(channels[i - 1]), characters(channels[i])) << i;
    EXPECT_GT(characters(channels.front()), 10u);
    for (const float offset : {-2640.0f, -7920.0f, 18480.0f}) {
        bool found = false;
        for (const SkimmerChannel* channel : channels)
            found |= std::fabs(channel->decoder.frequency_hz() - offset) < 20.0f;
        EXPECT_TRUE(found) << offset;
    }
    // What the window shows: the radio frequencies on the scale and in the list.
    for (const char* text : {"7010", "7030", "7050", "48.0 kHz", "7027.36", "7048.48"})
        EXPECT_TRUE(shows(text)) << text << "\n" << screen_dump();
    // The list's first card is the busiest channel's.
    const std::string busiest = receive_frequency_text(channels.front()->decoder.frequency_hz(),
                                                       dial_in_mode(7030e3, "USB", 0.0));
    const std::optional<ImRect> first_card = find_text("kHz", "skimmer_cards");
    const std::optional<ImRect> busiest_card = find_text(busiest, "skimmer_cards");
    ASSERT_TRUE(first_card && busiest_card) << busiest << "\n" << screen_dump();
    EXPECT_EQ(first_card->Min.y, busiest_card->Min.y) << busiest;

    for (int i = 0; i < 200; ++i) headless->frame();
    EXPECT_TRUE(std::holds_alternative<IdleSource>(app.source));
    EXPECT_EQ(status(), "Fine del file");
}

// Opens the band from the Source menu, as a user does.
void open_band(CommandTest& test, const std::string& band) {
    test.dialogs->choose(band);
    ASSERT_TRUE(open_menu(*test.headless, "Sorgente"));
    test.headless->frame();
    ASSERT_TRUE(click_text(*test.headless, "Apri registrazione I/Q…", "##Menu_00"));
    test.headless->frame();
    ASSERT_NE(iq_reception(test.app().source), nullptr) << test.status();
}

TEST_F(IqSourceTest, AClickOnASignalPutsTheMainDecoderOnItAtItsPitch) {
    const std::string band = simulated_band(data, 40);
    AppState& app = start_normal_run();
    app.settings.show_side = false; // only the waterfall names the main channel's frequency
    ASSERT_NO_FATAL_FAILURE(open_band(*this, band));
    for (int i = 0; i < 130; ++i) headless->frame(); // the channels appear
    // The station 2640 Hz below the centre, found on the scale: 7020 and 7030 kHz are 10 kHz
    // apart; the click lands a little below the scale.
    const std::optional<ImRect> at_7020 = find_text("7020");
    const std::optional<ImRect> at_7030 = find_text("7030");
    ASSERT_TRUE(at_7020 && at_7030) << screen_dump();
    const float pixels_per_hz = (at_7030->GetCenter().x - at_7020->GetCenter().x) / 10000.0f;
    const float pitch_hz = app.engine->rx_freq_hz();
    headless->click(
        ImVec2(at_7030->GetCenter().x - 2640.0f * pixels_per_hz, at_7030->Max.y + 60.0f));
    headless->frame();
    const IqReception& reception = *iq_reception(app.source);
    ASSERT_TRUE(reception.main);
    EXPECT_NEAR(reception.main->offset_hz, -2640.0f, 20.0f);
    EXPECT_EQ(app.engine->rx_freq_hz(), pitch_hz);

    // The main decoder hears the station's words, the oscillogram its keying.
    for (int i = 0; i < 1000; ++i) headless->frame();
    EXPECT_NE(app.engine->text().find("DL6YXK 599 599"), std::string::npos) << app.engine->text();
    EXPECT_TRUE(shows("7027.36")) << "the main channel's marker is not labelled";
    EXPECT_FALSE(app.scope_trace.points().empty());
}

// Where the band view draws a radio frequency, from the scale's 7020 and 7030 kHz labels.
struct ScaleReading {
    float x_7030 = 0.0f;
    float pixels_per_hz = 0.0f;
    float x_of(double rf_hz) const {
        return x_7030 + static_cast<float>(rf_hz - 7030e3) * pixels_per_hz;
    }
};

std::optional<ScaleReading> read_scale() {
    const std::optional<ImRect> at_7020 = find_text("7020", "central");
    const std::optional<ImRect> at_7030 = find_text("7030", "central");
    if (!at_7020 || !at_7030) return std::nullopt;
    return ScaleReading{at_7030->GetCenter().x,
                        (at_7030->GetCenter().x - at_7020->GetCenter().x) / 10000.0f};
}

// Where the skim spots the band's calls, from its own spot lines: three stations calling CQ
// are checked after two hearings each, by 17 s into the recording.
struct MappedCall {
    const char* call;
    double rf_hz;
};
constexpr MappedCall kMappedCalls[] = {
    {"RA6XN", 7048.48e3}, {"KB6WR", 7022.08e3}, {"OK0UW/M", 7027.36e3}};

TEST_F(IqSourceTest, TheBandMapStandsEachCallAtItsFrequencyAndAClickOnOneListensThere) {
    const std::string band = simulated_band(data, 40);
    AppState& app = start_normal_run();
    app.settings.show_side = false;
    ASSERT_NO_FATAL_FAILURE(open_band(*this, band));
    // No channel chosen yet: the status line names no frequency, least of all an audio one.
    const std::string audio_pitch = receive_frequency_text(app.engine->rx_freq_hz(), std::nullopt);
    EXPECT_FALSE(shows(audio_pitch, "status")) << screen_dump("status");
    EXPECT_TRUE(shows("--", "status")) << screen_dump("status");

    for (int i = 0; i < 700; ++i) headless->frame(); // 21 s of the band
    const std::optional<ScaleReading> scale = read_scale();
    ASSERT_TRUE(scale) << screen_dump("central");
    const std::optional<ImRect> scale_label = find_text("7030", "central");
    for (const MappedCall& mapped : kMappedCalls) {
        SCOPED_TRACE(mapped.call);
        const std::optional<ImRect> label = find_text(mapped.call, "central");
        ASSERT_TRUE(label) << screen_dump("central");
        EXPECT_NEAR(label->GetCenter().x, scale->x_of(mapped.rf_hz), 3.0f);
        EXPECT_LT(label->Max.y, scale_label->Min.y) << "the band map stands over the scale";
        EXPECT_EQ(text_colour(mapped.call, "central"), rgb(0xFBBF24)) << "trusted: amber";
    }
    // A call heard once so far, not trusted yet, stands there in grey.
    bool untrusted_shown = false;
    for (const BandMapCall& heard : band_map_calls(*iq_reception(app.source))) {
        const std::optional<ImU32> colour = text_colour(heard.station->call, "central");
        if (heard.checked || !colour) continue;
        EXPECT_EQ(*colour, rgb(0x8C98AC)) << heard.station->call;
        untrusted_shown = true;
    }
    EXPECT_TRUE(untrusted_shown) << screen_dump("central");

    // A click on a call puts the main decoder on its station: 7920 Hz below the centre.
    ASSERT_TRUE(click_text(*headless, "KB6WR", "central"));
    headless->frame();
    const IqReception& reception = *iq_reception(app.source);
    ASSERT_TRUE(reception.main);
    EXPECT_NEAR(reception.main->offset_hz, -7920.0f, 20.0f);
    // The status line and the indicator name its radio frequency, not the audio pitch.
    const std::string radio_frequency = khz_text(7030e3 + reception.main->offset_hz, 3) + " kHz";
    EXPECT_TRUE(radio_frequency.starts_with("7022.0")) << radio_frequency;
    EXPECT_TRUE(shows(radio_frequency, "status")) << screen_dump("status");
    EXPECT_TRUE(shows(radio_frequency, "toolbar")) << screen_dump("toolbar");
    EXPECT_FALSE(shows(audio_pitch, "status")) << screen_dump("status");
    // What the station sends from then on comes out of the main decoder.
    for (int i = 0; i < 500; ++i) headless->frame();
    EXPECT_NE(app.engine->text().find("DE EA8/OK9BM"), std::string::npos) << app.engine->text();

    // The main decoder's callsigns heard lead back to the band's channel of the call, wherever
    // the main channel went since.
    ASSERT_TRUE(app.engine->heard().contains("EA8/OK9BM")) << app.engine->text();
    ASSERT_TRUE(click_text(*headless, "RA6XN", "central"));
    ASSERT_GT(std::fabs(reception.main->offset_hz + 7920.0f), 1000.0f);
    app.settings.show_side = true;
    headless->ui.side.tab = SideTab::Heard;
    headless->frame();
    headless->frame(); // the table fits its columns in its first frame
    ASSERT_TRUE(click_text(*headless, "EA8/OK9BM", "heard_table")) << screen_dump("side");
    EXPECT_NEAR(reception.main->offset_hz, -7920.0f, 20.0f);
}

// Whether the list's row of `call` names a radio frequency within 20 Hz of `rf_hz` (shown
// to 10 Hz).
bool row_within_20_hz(std::string_view call, double rf_hz) {
    const std::optional<ImRect> row = find_text(call, "heard_table");
    if (!row) return false;
    for (double hz = rf_hz - 20.0; hz <= rf_hz + 20.0; hz += 10.0)
        for (const ImRect& box : find_all_text(khz_text(hz, 2), "heard_table"))
            if (std::fabs(box.GetCenter().y - row->GetCenter().y) < 2.0f) return true;
    return false;
}

// With a band playing the callsigns-heard list holds the band's calls, not the main
// decoder's, each at its station's radio frequency and trusted as the band map marks it; a
// click on one puts the main decoder on its station.
TEST_F(IqSourceTest, TheCallsignsListHoldsTheBandsCallsAtTheirRadioFrequencies) {
    const std::string band = simulated_band(data, 40);
    AppState& app = start_normal_run();
    app.settings.show_side = true;
    ASSERT_NO_FATAL_FAILURE(open_band(*this, band));
    headless->ui.side.tab = SideTab::Heard;
    for (int i = 0; i < 700; ++i) headless->frame(); // 21 s of the band
    ASSERT_TRUE(app.engine->heard().empty()) << "the main decoder listens to no channel yet";
    EXPECT_TRUE(shows("kHz", "heard_table")) << screen_dump("side");
    for (const MappedCall& mapped : kMappedCalls) {
        SCOPED_TRACE(mapped.call);
        EXPECT_TRUE(row_within_20_hz(mapped.call, mapped.rf_hz)) << screen_dump("heard_table");
    }
    // The switch leaves out the calls the rules do not trust yet, and keeps the others.
    headless->ui.side.heard_checked_only = true;
    headless->frame();
    const HeardList& calls = iq_reception(app.source)->band.spots;
    size_t left_out = 0;
    for (const HeardStation& station : calls) {
        const bool trusted = std::any_of(calls.begin(), calls.end(), [&](const HeardStation& s) {
            return s.call == station.call && s.type;
        });
        EXPECT_EQ(shows(station.call, "heard_table"), trusted) << station.call;
        left_out += !trusted;
    }
    EXPECT_GT(left_out, 0u) << "no untrusted call to leave out";

    ASSERT_TRUE(click_text(*headless, "KB6WR", "heard_table")) << screen_dump("heard_table");
    const IqReception& reception = *iq_reception(app.source);
    ASSERT_TRUE(reception.main);
    EXPECT_NEAR(reception.main->offset_hz, -7920.0f, 20.0f);
}

// A logger's end of the spot server: a real TCP connection on the loopback interface.
struct LoggerClient {
    TcpSocket socket;
    std::string received;

    explicit LoggerClient(uint16_t port) {
        Result<TcpSocket> connected = connect_tcp("127.0.0.1", port, 2000);
        EXPECT_TRUE(connected.ok()) << connected.error;
        if (connected.ok()) socket = std::move(*connected.value);
    }
    void send(std::string_view line) {
        const Result<Transfer> sent = send_some(socket, line);
        EXPECT_TRUE(sent.ok() && sent.value->bytes == line.size());
    }
    void read() {
        char buffer[4096];
        for (;;) {
            const Result<Transfer> got = receive_some(socket, buffer, sizeof buffer, 0);
            if (!got.ok() || got.value->bytes == 0) return;
            received.append(buffer, got.value->bytes);
        }
    }
    // The spot lines received so far.
    std::vector<std::string> spot_lines() const {
        std::vector<std::string> lines;
        std::istringstream text(received);
        for (std::string line; std::getline(text, line);)
            if (line.starts_with("DX de ")) lines.push_back(line);
        return lines;
    }
};

// Logs the logger in as IK2ABC and waits for the server's greeting.
void log_in(HeadlessApp& headless, LoggerClient& logger) {
    logger.send("IK2ABC\r\n");
    ASSERT_TRUE(wait_until(
        [&] {
            headless.frame();
            logger.read();
            return logger.received.find("Hello IK2ABC") != std::string::npos;
        },
        3.0))
        << logger.received;
}

// A spot line's frequency (kHz), call and type.
struct SpotFields {
    double khz = 0.0;
    std::string call;
    std::string type;
};

SpotFields spot_fields(const std::string& line) {
    std::istringstream fields(line);
    std::string dx, de, spotter, khz, call, mode, snr, db, wpm, wpm_unit, type;
    fields >> dx >> de >> spotter >> khz >> call >> mode >> snr >> db >> wpm >> wpm_unit >> type;
    return {std::atof(khz.c_str()), call, type};
}

// The spot server of the window spots the band's calls as its channels hear them, at their
// radio frequencies with their types, though the main decoder listens to none of them and
// the settings give a radio dial elsewhere: the band's centre is its own.
TEST_F(IqSourceTest, TheSpotServerSendsTheBandsSpotsAtTheirRadioFrequencies) {
    const std::string band = simulated_band(data, 40);
    AppState& app = start_normal_run();
    app.settings.show_side = false;
    app.settings.spot_server = true;
    app.settings.spot_port = 0; // a free one
    app.settings.station_call = "iz0abc";
    app.settings.dial_khz = 14025.0f; // a radio without CAT, on another band
    headless->frame();
    ASSERT_TRUE(app.spot_feed.server) << status();
    LoggerClient logger(app.spot_feed.server->port());
    ASSERT_NO_FATAL_FAILURE(log_in(*headless, logger));

    ASSERT_NO_FATAL_FAILURE(open_band(*this, band));
    for (int i = 0; i < 700; ++i) {
        headless->frame();
        logger.read();
    }
    const std::vector<std::string> lines = logger.spot_lines();
    ASSERT_FALSE(lines.empty()) << logger.received;
    std::map<std::string, SpotFields> spotted;
    for (const std::string& line : lines) {
        const SpotFields fields = spot_fields(line);
        EXPECT_TRUE(line.starts_with("DX de IZ0ABC-#:")) << line;
        EXPECT_GT(fields.khz, 7006.0) << line; // within the band, never at the radio's dial
        EXPECT_LT(fields.khz, 7054.0) << line;
        EXPECT_FALSE(spotted.contains(fields.call)) << "spotted twice: " << line;
        spotted[fields.call] = fields;
    }
    for (const MappedCall& mapped : kMappedCalls) {
        SCOPED_TRACE(mapped.call);
        ASSERT_TRUE(spotted.contains(mapped.call)) << logger.received;
        // One decimal of kHz: within 20 Hz of the station, and the rounding.
        EXPECT_NEAR(spotted[mapped.call].khz, mapped.rf_hz / 1000.0, 0.07);
        EXPECT_EQ(spotted[mapped.call].type, "CQ");
    }
}

// Back on the sound card with a radio dial set, the spot server spots only what is heard from
// then on: the calls the main decoder heard on a channel of the band are not sent at the dial.
TEST_F(IqSourceTest, BackOnTheSoundCardNoCallHeardDuringTheBandIsSpottedAtTheDial) {
    const std::string band = simulated_band(data, 40);
    AppState& app = start_normal_run();
    app.services.open_input = [](const std::string&, uint8_t) {
        return Result<LiveSource>::success({std::make_unique<SilentCard>(), "USB CODEC", 48000.0f});
    };
    app.settings.show_side = false;
    app.settings.spot_server = true;
    app.settings.spot_port = 0; // a free one
    app.settings.station_call = "iz0abc";
    app.settings.dial_khz = 14025.0f; // a radio without CAT
    headless->frame();
    ASSERT_TRUE(app.spot_feed.server) << status();
    LoggerClient logger(app.spot_feed.server->port());
    ASSERT_NO_FATAL_FAILURE(log_in(*headless, logger));

    ASSERT_NO_FATAL_FAILURE(open_band(*this, band));
    for (int i = 0; i < 700; ++i) headless->frame();
    ASSERT_TRUE(click_text(*headless, "KB6WR", "central"));
    for (int i = 0; i < 500; ++i) {
        headless->frame();
        logger.read();
    }
    ASSERT_TRUE(app.engine->heard().contains("EA8/OK9BM")) << app.engine->text();
    const size_t band_spots = logger.spot_lines().size();
    ASSERT_GT(band_spots, 0u) << logger.received;

    start_card(app);
    ASSERT_TRUE(std::holds_alternative<LiveSource>(app.source)) << status();
    for (int i = 0; i < 30; ++i) {
        headless->frame();
        logger.read();
    }
    const std::vector<std::string> lines = logger.spot_lines();
    for (size_t i = band_spots; i < lines.size(); ++i) ADD_FAILURE() << "spotted: " << lines[i];
}

// A band whose centre is not known gives no spots, and the greeting says so rather than
// blaming the radio.
TEST_F(IqSourceTest, ABandOfUnknownCentreIsNamedInTheGreeting) {
    const std::string named = simulated_band(data, 4);
    const std::string band = (data / "band.wav").string();
    std::filesystem::rename(named, band);
    AppState& app = start_normal_run();
    app.settings.spot_server = true;
    app.settings.spot_port = 0;
    headless->frame();
    ASSERT_TRUE(app.spot_feed.server) << status();
    ASSERT_NO_FATAL_FAILURE(open_band(*this, band));
    LoggerClient logger(app.spot_feed.server->port());
    ASSERT_NO_FATAL_FAILURE(log_in(*headless, logger));
    EXPECT_NE(logger.received.find("frequenza centrale della banda"), std::string::npos)
        << logger.received;
    EXPECT_EQ(logger.received.find("radio non collegata"), std::string::npos) << logger.received;
}

// The sensitivity slider of the Skimmer tab: raised to 30 dB while the band plays, the
// weaker stations lose their channels within seconds and no new one is born below it.
TEST_F(IqSourceTest, TheSensitivityTakesEffectWhileTheBandPlays) {
    const std::string band = simulated_band(data, 40);
    AppState& app = start_normal_run();
    app.settings.show_side = true;
    ASSERT_NO_FATAL_FAILURE(open_band(*this, band));
    for (int i = 0; i < 330; ++i) headless->frame(); // 10 s
    const IqReception& reception = *iq_reception(app.source);
    const auto weakest_db = [&] {
        float weakest = 1000.0f;
        for (const SkimmerChannel& channel : reception.band.channels)
            weakest = std::min(weakest, channel.snr_db);
        return weakest;
    };
    ASSERT_LT(weakest_db(), 28.0f) << "no weak station to lose";
    const size_t channels_before = reception.band.channels.size();

    // A click at the slider's right end sets its highest value.
    const std::optional<ImRect> slider = find_text("14 dB", "side");
    const ImGuiWindow* side = window_named_like("side");
    ASSERT_TRUE(slider && side) << screen_dump("side");
    headless->click(ImVec2(side->WorkRect.Max.x - 2.0f, slider->GetCenter().y));
    EXPECT_FLOAT_EQ(app.settings.skim_snr_db, 30.0f);
    for (int i = 0; i < 400; ++i) headless->frame(); // 12 s: the weak channels expire
    EXPECT_LT(reception.band.channels.size(), channels_before);
    EXPECT_GE(weakest_db(), 30.0f);
}

// With a radio connected a click on a call of the band map tunes it to the station's radio
// frequency in CW, where the station is heard at the pitch, as the main decoder hears it.
TEST_F(IqSourceTest, AClickOnABandMapCallTunesAConnectedRadioThere) {
    if (!rig_daemon_installed()) GTEST_SKIP() << "rigctld/rigctl not installed";
    const std::string band = simulated_band(data, 40);
    RigDaemon daemon(free_loopback_port());
    ASSERT_TRUE(daemon.running() && daemon.set_radio(14'025'000.0, "CW 500"));
    AppState& app = start_normal_run();
    app.settings.show_side = false;
    app.settings.cw_pitch_hz = 650; // the dummy radio reports no pitch of its own
    app.settings.rig = true;
    app.settings.rig_host = "127.0.0.1";
    app.settings.rig_port = daemon.port();
    apply_rig_settings(app);
    ASSERT_NO_FATAL_FAILURE(open_band(*this, band));
    for (int i = 0; i < 700; ++i) headless->frame(); // 21 s of the band
    ASSERT_TRUE(wait_until(
        [&] {
            headless->frame();
            return app.rig.state == RigState::Connected;
        },
        5.0));

    ASSERT_TRUE(click_text(*headless, "RA6XN", "central")) << screen_dump("central");
    headless->frame();
    const IqReception& reception = *iq_reception(app.source);
    ASSERT_TRUE(reception.main);
    EXPECT_NEAR(reception.main->offset_hz, 18480.0f, 20.0f);
    const double station_hz = 7030e3 + reception.main->offset_hz;
    EXPECT_TRUE(
        wait_until([&] { return std::abs(daemon.dial().value_or(0.0) - station_hz) <= 1.0; }, 3.0))
        << daemon.dial().value_or(0.0) << " for " << station_hz;
    EXPECT_FLOAT_EQ(app.engine->rx_freq_hz(), 650.0f);
    EXPECT_FLOAT_EQ(reception.main->pitch_hz, 650.0f);
    // The status line keeps the band's frequency of the channel, whatever the radio's dial.
    EXPECT_TRUE(shows(khz_text(station_hz, 3) + " kHz", "status")) << screen_dump("status");
}

TEST_F(IqSourceTest, AFileThatIsNotAnIqRecordingSaysWhyAndLeavesTheSourceAsItWas) {
    AppState& app = start_normal_run();
    const std::string text_file = (data / "notes_7030kHz.wav").string();
    ASSERT_FALSE(write_whole_file(text_file, "not a recording"));
    open_iq_file(app, text_file);
    EXPECT_EQ(iq_reception(app.source), nullptr);
    EXPECT_NE(status().find("notes_7030kHz.wav: "), std::string::npos) << status();
}

} // namespace
} // namespace velkor

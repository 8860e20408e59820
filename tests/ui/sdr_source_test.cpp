// A live SDR chosen in the Source menu's dialog, driven headless with a scripted device
// layer: the devices found and the rates they offer, what keeps Start from working, a device
// that does not open or is lost (said in the status line and the dialog, opened again every
// three seconds, the band kept in view meanwhile) and the overruns in the status line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/sdr_receiver.h"
#include "ui/command_fixture.h"

namespace velkor {
namespace {

using namespace test;

// What the scripted device does, shared with the source it opened.
struct DeviceScript {
    std::vector<SdrDeviceInfo> devices;
    int failed_opens_left = 0; // opens that fail before one succeeds
    std::vector<SdrSettings> opens;
    // Where given, each open waits for it (five seconds at most), as a slow device does.
    std::optional<std::shared_future<void>> gate;
    bool lost = false;     // the open source fails from its next read
    uint64_t overruns = 0; // of the open source
};

// Silence at the device's rate, a frame's worth at each read, until the script loses it.
class ScriptedSdr final : public IqSource {
public:
    ScriptedSdr(std::shared_ptr<DeviceScript> script, double rate)
        : script_(std::move(script)), rate_(rate) {}
    double rate_hz() const override { return rate_; }
    Result<SourceRead> read(std::vector<IqSample>& block, size_t max_samples) override {
        if (script_->lost)
            return Result<SourceRead>::failure(ErrorKind::SdrDevice, "the device overflows");
        const size_t given = std::min(max_samples, static_cast<size_t>(rate_ * 0.03));
        block.insert(block.end(), given, IqSample{});
        position_ += given;
        return Result<SourceRead>::success({given, false});
    }
    uint64_t position() const override { return position_; }
    bool is_live() const override { return true; }
    uint64_t overruns() const override { return script_->overruns; }

private:
    std::shared_ptr<DeviceScript> script_;
    double rate_;
    uint64_t position_ = 0;
};

const SdrDeviceInfo kAudioMonitor{
    "Monitor of IQ_Test_Sink", "device_id=5,driver=audio", {8000, 16000, 48000, 96000, 192000}};
const SdrDeviceInfo kRtlStick{"Generic RTL2832U", "driver=rtlsdr,serial=01", {}};

struct SdrSourceTest : CommandTest {
    std::shared_ptr<DeviceScript> script = std::make_shared<DeviceScript>();

    AppState& start_with_devices() {
        AppState& app = start_normal_run();
        install_devices(app.services);
        return app;
    }

    void install_devices(AppServices& services) {
        services.find_sdr_devices = [script = script] { return script->devices; };
        services.open_sdr = [script = script](const SdrSettings& settings) {
            script->opens.push_back(settings);
            if (script->gate) script->gate->wait_for(std::chrono::seconds(5));
            if (script->failed_opens_left > 0) {
                --script->failed_opens_left;
                return Result<std::unique_ptr<IqSource>>::failure(
                    ErrorKind::SdrDevice, "no device matches \"" + settings.arguments + "\"");
            }
            script->lost = false;
            script->overruns = 0;
            return Result<std::unique_ptr<IqSource>>::success(
                std::make_unique<ScriptedSdr>(script, settings.rate_hz));
        };
    }

    // A normal run whose saved settings are `settings_json`, with the scripted SDRs and a
    // sound card that opens, from its very start.
    AppState& start_saved(const std::string& settings_json) {
        std::filesystem::create_directories(data / "VELKOR");
        std::ofstream(data / "VELKOR" / "settings.json") << settings_json;
        headless.reset(); // its toolkit context goes before the next one is made
        headless = std::make_unique<HeadlessApp>(StartupOptions{}, [this](AppServices& services) {
            install_devices(services);
            services.open_input = [](const std::string&, uint8_t) {
                return Result<LiveSource>::success(
                    {std::make_unique<SilentCard>(), "USB CODEC", 48000.0f});
            };
        });
        headless->frame();
        return app();
    }

    // Opens the dialog from the Source menu and waits for the search to end.
    ::testing::AssertionResult open_dialog() {
        if (!open_menu(*headless, "Sorgente")) return ::testing::AssertionFailure() << "no menu";
        headless->frame();
        ::testing::AssertionResult clicked = click_text(*headless, "Ricevitore SDR…", "##Menu_00");
        if (!clicked) return clicked;
        for (int i = 0; i < 100 && !headless->ui.windows.sdr_devices.searched; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            headless->frame();
        }
        headless->frame();
        if (!headless->ui.windows.sdr) return ::testing::AssertionFailure() << "no dialog";
        return ::testing::AssertionSuccess();
    }

    // Frames until the device being opened on its thread is taken.
    void until_opened() {
        const auto* input = std::get_if<SdrInput>(&app().source);
        for (int i = 0; i < 1000 && input && input->opening.valid(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            headless->frame();
        }
    }

    // Frames over `span` of the clock, each open that begins in them taken before the next.
    void frames_for(std::chrono::milliseconds span) {
        const SteadyTime until = headless->now + span;
        while (headless->now < until) {
            headless->frame();
            until_opened();
        }
    }
};

TEST_F(SdrSourceTest, TheDialogListsTheDevicesFoundAndTakesTheRatesTheChosenOneOffers) {
    script->devices = {kAudioMonitor};
    AppState& app = start_with_devices();
    app.settings.sdr_rate_hz = 44100;
    ASSERT_TRUE(open_dialog());
    ASSERT_TRUE(shows("Monitor of IQ_Test_Sink", "Ricevitore SDR")) << screen_dump();

    // A click on the label chooses the device; the rate becomes the nearest one it offers.
    ASSERT_TRUE(click_text(*headless, "Monitor of IQ_Test_Sink", "Ricevitore SDR"));
    EXPECT_EQ(app.settings.sdr_device, kAudioMonitor.arguments);
    EXPECT_EQ(app.settings.sdr_rate_hz, 48000u);
    // Only the rates the band can be skimmed at are offered: 8000 Hz is below the decoders'.
    EXPECT_EQ(skimmable_rates(kAudioMonitor), (std::vector<double>{16000, 48000, 96000, 192000}));

    // Refresh looks again: a device plugged in since shows up.
    script->devices.push_back(kRtlStick);
    ASSERT_TRUE(click_text(*headless, "Aggiorna", "Ricevitore SDR"));
    for (int i = 0; i < 100 && !shows("Generic RTL2832U", "Ricevitore SDR"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        headless->frame();
    }
    EXPECT_TRUE(shows("Generic RTL2832U", "Ricevitore SDR")) << screen_dump();
    // A device without a list of rates keeps the rate the user gave.
    app.settings.sdr_rate_hz = 250000;
    ASSERT_TRUE(click_text(*headless, "Generic RTL2832U", "Ricevitore SDR"));
    EXPECT_EQ(app.settings.sdr_device, kRtlStick.arguments);
    EXPECT_EQ(app.settings.sdr_rate_hz, 250000u);
}

TEST_F(SdrSourceTest, WithoutAnyDeviceTheDialogSaysWhatToInstall) {
    start_with_devices();
    ASSERT_TRUE(open_dialog());
    EXPECT_TRUE(shows("Nessun dispositivo SDR trovato", "Ricevitore SDR")) << screen_dump();
}

TEST_F(SdrSourceTest, SettingsThatCannotStartADeviceSayWhyAndStartNothing) {
    struct Case {
        const char* name;
        std::string device;
        float center_khz;
        uint32_t rate_hz;
        std::optional<Text> problem;
    };
    const Case cases[] = {
        {"fit", "driver=audio", 7030.0f, 48000, std::nullopt},
        {"no device", "  ", 7030.0f, 48000, Text::SdrNoDeviceChosen},
        {"no centre", "driver=audio", 0.0f, 48000, Text::SdrNoCentre},
        {"rate below the decoders'", "driver=audio", 7030.0f, 8000, Text::SdrRateTooLow},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.sdr_device = c.device;
        settings.sdr_center_khz = c.center_khz;
        settings.sdr_rate_hz = c.rate_hz;
        EXPECT_EQ(sdr_settings_problem(settings), c.problem) << c.name;
    }
    // Start stays disabled while the problem is shown.
    AppState& app = start_with_devices();
    app.settings.sdr_device.clear();
    ASSERT_TRUE(open_dialog());
    ASSERT_TRUE(shows("Scegliere un dispositivo", "Ricevitore SDR")) << screen_dump();
    ASSERT_TRUE(click_text(*headless, "Avvia", "Ricevitore SDR"));
    EXPECT_TRUE(script->opens.empty());
    EXPECT_FALSE(std::holds_alternative<SdrInput>(app.source));
}

TEST_F(SdrSourceTest, ADeviceThatDoesNotOpenIsShownAndOpenedAgainEveryThreeSeconds) {
    script->devices = {kAudioMonitor};
    script->failed_opens_left = 2;
    AppState& app = start_with_devices();
    app.settings.sdr_center_khz = 14025.5f;
    app.settings.sdr_auto_gain = false;
    app.settings.sdr_gain_db = 12.5f;
    ASSERT_TRUE(open_dialog());
    ASSERT_TRUE(click_text(*headless, "Monitor of IQ_Test_Sink", "Ricevitore SDR"));
    ASSERT_TRUE(click_text(*headless, "Avvia", "Ricevitore SDR"));
    until_opened();
    ASSERT_EQ(script->opens.size(), 1u);
    EXPECT_EQ(script->opens[0].arguments, kAudioMonitor.arguments);
    EXPECT_DOUBLE_EQ(script->opens[0].center_hz, 14025500.0);
    EXPECT_DOUBLE_EQ(script->opens[0].rate_hz, 48000.0);
    EXPECT_EQ(script->opens[0].gain_db, 12.5);
    const std::string why =
        "SDR: no device matches \"device_id=5,driver=audio\"; nuovo tentativo tra 3 s";
    EXPECT_EQ(status(), why);
    headless->frame();
    EXPECT_TRUE(shows(why, "Ricevitore SDR")) << screen_dump("Ricevitore SDR");

    frames_for(std::chrono::milliseconds(2900));
    EXPECT_EQ(script->opens.size(), 1u) << "opened again before three seconds";
    frames_for(std::chrono::milliseconds(3300));
    EXPECT_EQ(script->opens.size(), 3u);
    ASSERT_TRUE(std::holds_alternative<SdrInput>(app.source));
    const IqReception* reception = iq_reception(app.source);
    ASSERT_NE(reception, nullptr);
    EXPECT_NE(reception->source, nullptr);
    EXPECT_EQ(std::string(shown_source_label(app)), "SDR: Monitor of IQ_Test_Sink (48000 Hz)");
    frames_for(std::chrono::milliseconds(1000));
    EXPECT_GT(reception->history.row_count, 5u) << "the band is not skimmed";
    EXPECT_EQ(script->opens.size(), 3u);
}

TEST_F(SdrSourceTest, TheWindowKeepsDrawingWhileADeviceTakesItsTimeToOpen) {
    std::promise<void> opened;
    script->gate = opened.get_future().share();
    AppState& app = start_with_devices();
    app.settings.sdr_device = kAudioMonitor.arguments;
    ASSERT_TRUE(open_dialog());
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(click_text(*headless, "Avvia", "Ricevitore SDR"));
    for (int i = 0; i < 10; ++i) headless->frame();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2))
        << "the frames waited for the device";
    EXPECT_TRUE(shows("Apertura del dispositivo…", "Ricevitore SDR")) << screen_dump();
    opened.set_value();
    until_opened();
    ASSERT_NE(iq_reception(app.source), nullptr);
    EXPECT_NE(iq_reception(app.source)->source, nullptr);
}

TEST_F(SdrSourceTest, ALostDeviceKeepsTheBandInViewSaysWhyAndComesBackWithItsOverrunsCounted) {
    script->devices = {kAudioMonitor};
    AppState& app = start_with_devices();
    app.settings.sdr_device = kAudioMonitor.arguments;
    start_sdr(app, kAudioMonitor.label);
    until_opened();
    frames_for(std::chrono::milliseconds(600));
    script->overruns = 2;
    headless->frame();
    EXPECT_TRUE(shows("Campioni SDR persi: 2 volte", "status")) << screen_dump("status");
    const uint64_t rows = iq_reception(app.source)->history.row_count;
    ASSERT_GT(rows, 0u);

    script->lost = true;
    headless->frame();
    const std::string why = "Dispositivo perso: SDR: the device overflows; nuovo tentativo tra 3 s";
    EXPECT_EQ(status(), why);
    headless->frame();
    const IqReception* kept = iq_reception(app.source);
    ASSERT_NE(kept, nullptr) << "the band went out of view";
    EXPECT_EQ(kept->source, nullptr);
    EXPECT_EQ(kept->history.row_count, rows);
    EXPECT_TRUE(shows("Campioni SDR persi: 2 volte", "status")) << screen_dump("status");
    ASSERT_TRUE(open_dialog());
    EXPECT_TRUE(shows(why, "Ricevitore SDR")) << screen_dump("Ricevitore SDR");

    frames_for(std::chrono::milliseconds(3100));
    ASSERT_EQ(script->opens.size(), 2u);
    ASSERT_NE(iq_reception(app.source)->source, nullptr);
    script->overruns = 1; // the new session's own
    headless->frame();
    EXPECT_TRUE(shows("Campioni SDR persi: 3 volte", "status")) << screen_dump("status");
}

TEST_F(SdrSourceTest, AStartWithTheSdrOpensTheSavedOneAndTriesAgainAfterAFailure) {
    script->failed_opens_left = 1;
    AppState& app = start_saved(R"({"start_source": 2, "sdr_device": "driver=audio",
        "sdr_center_khz": 7025.0, "sdr_rate": 96000, "sdr_auto_gain": false, "sdr_gain": 20.0})");
    until_opened();
    ASSERT_EQ(script->opens.size(), 1u);
    EXPECT_EQ(script->opens[0].arguments, "driver=audio");
    EXPECT_DOUBLE_EQ(script->opens[0].center_hz, 7025000.0);
    EXPECT_DOUBLE_EQ(script->opens[0].rate_hz, 96000.0);
    EXPECT_EQ(script->opens[0].gain_db, 20.0);
    EXPECT_EQ(status(), "SDR: no device matches \"driver=audio\"; nuovo tentativo tra 3 s");
    frames_for(std::chrono::milliseconds(3100));
    ASSERT_EQ(script->opens.size(), 2u);
    ASSERT_NE(iq_reception(app.source), nullptr);
    EXPECT_NE(iq_reception(app.source)->source, nullptr);
    EXPECT_EQ(app.settings.start_source, 2u);
}

TEST_F(SdrSourceTest, AStartWithTheSdrButNoneSavedUsesTheCardAndSaysWhy) {
    struct Case {
        const char* name;
        const char* settings_json;
        const char* why;
    };
    const Case cases[] = {
        {"no device", R"({"start_source": 2, "sdr_center_khz": 7025.0})",
         "Ricevitore SDR non avviato: Scegliere un dispositivo"},
        {"no centre", R"({"start_source": 2, "sdr_device": "driver=audio", "sdr_center_khz": 0})",
         "Ricevitore SDR non avviato: Il centro deve stare sopra 0 kHz"},
    };
    for (const Case& c : cases) {
        AppState& app = start_saved(c.settings_json);
        EXPECT_TRUE(script->opens.empty()) << c.name;
        EXPECT_EQ(app.source_label, "USB CODEC (48000 Hz)") << c.name;
        EXPECT_EQ(status().rfind(c.why, 0), 0u) << c.name << ": " << status();
    }
}

} // namespace
} // namespace velkor

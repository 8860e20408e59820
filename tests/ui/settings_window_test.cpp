// The settings window: device lists read once per opening, clicks that restart the input or
// reopen the output even on the current choice, and its requests applied in order.
#include <fstream>

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "command_fixture.h"
#include "test_support.h"
#include "ui/windows/windows.h"

namespace velkor {
namespace {

using test::SilentCard;

struct NullOutput : OutputSink {
    void push_monitor(std::span<const float>) override {}
};

// Devices that only note what was asked of them, in order.
struct DeviceLog {
    std::vector<std::string> calls;
    int listings = 0;

    void install(AppServices& services) {
        services.list_devices = [this] {
            ++listings;
            return DeviceLists{{"Line In", "USB CODEC"}, {"Speakers"}};
        };
        services.open_input = [this](const std::string& name, uint8_t channel) {
            calls.push_back("input " + name + " " + std::to_string(channel));
            return Result<LiveSource>::success(
                {std::make_unique<SilentCard>(), "USB CODEC", 48000.0f});
        };
        services.open_output = [this](const std::string& name) {
            calls.push_back("output " + name);
            return Result<std::unique_ptr<OutputSink>>::success(std::make_unique<NullOutput>());
        };
    }
};

struct SettingsWindowTest : ::testing::Test {
    test::TempDir data;
    DeviceLog devices;
    std::unique_ptr<test::HeadlessApp> headless;

    void SetUp() override {
        ::unsetenv("APPDATA");
        ::setenv("XDG_DATA_HOME", data.path.c_str(), 1);
        ::setenv("LC_ALL", "it_IT.UTF-8", 1); // the first start's language
        headless = std::make_unique<test::HeadlessApp>(
            StartupOptions{}, [this](AppServices& services) { devices.install(services); });
        devices.calls.clear(); // the start-up card
        headless->ui.windows.settings = true;
        headless->frame();
        headless->frame();
    }
};

TEST_F(SettingsWindowTest, PickingTheCurrentChannelStillRestartsTheInput) {
    ASSERT_TRUE(test::click_text(*headless, "Mono", "###settings"));
    ASSERT_TRUE(test::click_text(*headless, "Sinistro", "###settings"));
    EXPECT_EQ(devices.calls, (std::vector<std::string>{"input  0", "input  1"}));
    EXPECT_EQ(headless->app->source_label, "USB CODEC (48000 Hz)");
    EXPECT_EQ(devices.listings, 1); // the lists are kept while the window stays open
}

TEST_F(SettingsWindowTest, TheMenuButtonListsTheDevicesAfresh) {
    ASSERT_TRUE(test::click_text(*headless, "Impostazioni", "##MainMenuBar"));
    headless->frame();
    EXPECT_EQ(devices.listings, 2);
}

TEST_F(SettingsWindowTest, RequestsRunInOrderAndSaveReportsIt) {
    AppState& app = *headless->app;
    app.settings.sound = SoundMode::Raw; // the monitor is wanted, so the output reopens
    const uint64_t syncs = app.settings_syncs;
    apply_settings_requests(app, SettingsRequests{true, true, true, true});
    EXPECT_EQ(devices.calls, (std::vector<std::string>{"input  0", "output "}));
    EXPECT_TRUE(std::filesystem::exists(data / "VELKOR" / "settings.json"));
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "Impostazioni salvate");
    EXPECT_EQ(app.settings_syncs, syncs + 1);

    app.settings.sound = SoundMode::Off;
    sync_settings(app);
    devices.calls.clear();
    apply_settings_requests(app, SettingsRequests{false, true, false, false});
    EXPECT_TRUE(devices.calls.empty()); // nothing to play: the output stays closed
    EXPECT_FALSE(app.engine->has_output());
}

TEST_F(SettingsWindowTest, StartSourceWaitsForTheNextStart) {
    AppState& app = *headless->app;
    const bool card = std::holds_alternative<LiveSource>(app.source);
    ASSERT_TRUE(test::click_text(*headless, "Generatore demo", "###settings"));
    EXPECT_EQ(app.settings.start_source, 1u);
    EXPECT_EQ(std::holds_alternative<LiveSource>(app.source), card);
    EXPECT_TRUE(devices.calls.empty());
}

TEST_F(SettingsWindowTest, StartingWithTheSdrLeavesTheCardRunningUntilTheNextStart) {
    AppState& app = *headless->app;
    bool sdr_opened = false;
    app.services.open_sdr = [&](const SdrSettings&) {
        sdr_opened = true;
        return Result<std::unique_ptr<IqSource>>::failure(ErrorKind::SdrDevice, "none");
    };
    ASSERT_TRUE(test::click_text(*headless, "Ricevitore SDR", "###settings"));
    headless->frame();
    EXPECT_EQ(app.settings.start_source, 2u);
    EXPECT_EQ(headless->app->source_label, "USB CODEC (48000 Hz)");
    EXPECT_FALSE(sdr_opened);
}

// The server follows its checkbox from the next frame on. A port in use is said in the status
// line once, stays shown in the window and is tried again every 10 s; an edited port is taken
// when the field is confirmed, so the logged-in loggers stay while it is typed.
// What keeps spots from the loggers, or shows them to a whole network, is said in the section.
TEST_F(SettingsWindowTest, SpotSectionWarnsOfAnOpenAddressAMissingFrequencyAndABadList) {
    AppState& app = *headless->app;
    const auto shows = [&](std::string_view text) {
        // The section is the last: scroll the sections down to it.
        ImGui::SetScrollY(test::window_named_like("###settings/sections"), 1.0e6f);
        headless->frame();
        headless->frame();
        return test::find_text(text, "###settings").has_value();
    };
    const std::string_view open_it = "Attenzione: con un indirizzo diverso da 127.0.0.1";
    const std::string_view no_frequency = "Nessuno spot viene mandato";
    EXPECT_FALSE(shows(open_it)) << test::screen_dump("###settings");
    EXPECT_FALSE(shows(no_frequency));

    app.settings.spot_server = true;
    app.settings.spot_port = 0;
    EXPECT_TRUE(shows(no_frequency)) << test::screen_dump("###settings");
    app.settings.dial_khz = 7020.0f;
    EXPECT_FALSE(shows(no_frequency));

    app.settings.spot_address = "0.0.0.0";
    EXPECT_TRUE(shows(open_it)) << test::screen_dump("###settings");
    app.settings.lang_en = true;
    EXPECT_TRUE(shows("Warning: with an address other than 127.0.0.1"));

    app.settings.call_list = (data / "missing.scp").string();
    reload_call_list(app.spot_feed);
    EXPECT_TRUE(shows("Known-calls list: ")) << test::screen_dump("###settings");
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text.rfind("Known-calls list: ", 0), 0u);
    std::ofstream(data / "calls.scp") << "# mine\nDL1ABC\n";
    app.settings.call_list = (data / "calls.scp").string();
    reload_call_list(app.spot_feed);
    EXPECT_FALSE(shows("Known-calls list: "));
    ASSERT_TRUE(app.spot_feed.calls);
    EXPECT_TRUE(is_listed(*app.spot_feed.calls, "DL1ABC"));
}

TEST_F(SettingsWindowTest, SpotServerShowsItsStateRetriesAndMovesOnceThePortIsConfirmed) {
    AppState& app = *headless->app;
    std::optional<Result<TcpSocket>> taken = listen_tcp("127.0.0.1", 0);
    ASSERT_TRUE(taken->ok()) << taken->error;
    const uint16_t first_port = local_port(*taken->value);
    app.settings.spot_port = first_port;
    // The section is the window's last: scroll its sections down to it.
    ImGui::SetScrollY(test::window_named_like("###settings/sections"), 1.0e6f);
    headless->frame();
    ASSERT_TRUE(test::click_text(*headless, "Manda gli spot ai programmi di log", "###settings"));
    EXPECT_TRUE(app.settings.spot_server);
    headless->frame();
    EXPECT_FALSE(app.spot_feed.server);
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text.rfind("Server di spot: ", 0), 0u)
        << app.status_message->text;
    EXPECT_GT(app.status_message->text.size(), std::string("Server di spot: ").size());
    app.status_message.reset();
    // The state line makes the section longer: down to its end again.
    ImGui::SetScrollY(test::window_named_like("###settings/sections"), 1.0e6f);
    const std::string first_place = "127.0.0.1:" + std::to_string(first_port);
    const auto shows = [](const std::string& text) {
        return test::find_text(text, "###settings").has_value();
    };
    headless->now += std::chrono::seconds(9);
    headless->frame();
    EXPECT_TRUE(shows("Non in ascolto su " + first_place + ": "))
        << test::screen_dump("###settings");
    EXPECT_FALSE(app.status_message);

    // The port comes free: the next try takes it, without another word in the status line.
    taken.reset();
    headless->now += std::chrono::seconds(1);
    headless->frame();
    ASSERT_TRUE(app.spot_feed.server);
    EXPECT_EQ(app.spot_feed.server->port(), first_port);
    EXPECT_FALSE(app.status_message);
    headless->frame();
    EXPECT_TRUE(shows("In ascolto su " + first_place + ", programmi di log collegati: 0"))
        << test::screen_dump("###settings");

    Result<TcpSocket> logger = connect_tcp("127.0.0.1", first_port, 2000);
    ASSERT_TRUE(logger.ok()) << logger.error;
    ASSERT_TRUE(send_some(*logger.value, "IZ0ABC\r\n").ok());
    for (int i = 0; i < 100 && app.spot_feed.server->logged_in_count() == 0; ++i) headless->frame();
    ASSERT_EQ(app.spot_feed.server->logged_in_count(), 1u);

    // Typed one digit at a time, the new port is not taken until Enter.
    uint16_t second_port = 0;
    {
        Result<TcpSocket> probe = listen_tcp("127.0.0.1", 0);
        ASSERT_TRUE(probe.ok()) << probe.error;
        second_port = local_port(*probe.value);
    }
    const std::optional<ImRect> field = test::find_text(std::to_string(first_port), "###settings");
    ASSERT_TRUE(field) << test::screen_dump("###settings");
    headless->click(field->GetCenter());
    headless->click(field->GetCenter()); // a double click selects the whole value
    for (const char digit : std::to_string(second_port)) {
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(digit));
        headless->frame();
        ASSERT_TRUE(app.spot_feed.server) << "closed while typing";
        EXPECT_EQ(app.spot_feed.server->port(), first_port) << "moved while typing";
        EXPECT_EQ(app.spot_feed.server->logged_in_count(), 1u);
    }
    EXPECT_EQ(app.settings.spot_port, second_port);
    constexpr int kEnterKey = 257;
    ImGui::GetIO().KeyMap[ImGuiKey_Enter] = kEnterKey;
    headless->press_key(kEnterKey, false, false);
    headless->frame();
    ASSERT_TRUE(app.spot_feed.server);
    EXPECT_EQ(app.spot_feed.server->port(), second_port);
    headless->frame();
    EXPECT_TRUE(shows("In ascolto su 127.0.0.1:" + std::to_string(second_port) + ","))
        << test::screen_dump("###settings");

    ASSERT_TRUE(test::click_text(*headless, "Manda gli spot ai programmi di log", "###settings"));
    EXPECT_FALSE(app.settings.spot_server);
    headless->frame();
    EXPECT_FALSE(app.spot_feed.server);
    EXPECT_FALSE(shows("ascolto")) << test::screen_dump("###settings");
}

} // namespace
} // namespace velkor

// The status line's messages stay in a history of the last fifty, with their UTC times, that
// the user opens from the status line; a message is never lost behind a later one.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "store/settings.h"
#include "ui/command_fixture.h"

namespace velkor {
namespace {

using test::click_text;
using test::shows;
using StatusHistoryTest = test::CommandTest;

TEST_F(StatusHistoryTest, KeepsTheLastFiftyWithTheirUtcTimesAndOpensFromTheStatusLine) {
    AppState& app = start();
    uint64_t utc = 1798761600 + 9 * 3600 + 5 * 60; // 2027-01-01 09:05:00
    app.services.utc_now = [&utc] { return utc; };
    for (int i = 1; i <= 52; ++i) {
        set_status(app, "message " + std::to_string(i));
        utc += 1;
    }
    ASSERT_EQ(app.status_history.size(), 50u);
    EXPECT_EQ(app.status_history.front().text, "message 3");
    EXPECT_EQ(app.status_history.back().text, "message 52");

    // Long after the last message the status line is empty, and the button opens the history.
    headless->now += std::chrono::seconds(60);
    headless->frame();
    EXPECT_FALSE(shows("message 52", "status"));
    ASSERT_TRUE(click_text(*headless, "Messaggi", "status"));
    headless->frame();
    EXPECT_TRUE(headless->ui.windows.status_history);
    // Newest first.
    EXPECT_TRUE(shows("09:05:51message 5209:05:50message 51", "###messages"))
        << test::screen_dump("###messages");
    EXPECT_TRUE(shows("Messaggi", "###messages"));

    headless->ui.windows.status_history = false;
    app.settings.lang_en = true;
    set_status(app, "Saved: /tmp/x.txt");
    headless->frame();
    ASSERT_TRUE(click_text(*headless, "Saved: /tmp/x.txt", "status")); // the message itself
    headless->frame();
    EXPECT_TRUE(headless->ui.windows.status_history);
    EXPECT_TRUE(shows("Messages", "###messages"));
    EXPECT_TRUE(shows("09:05:52Saved: /tmp/x.txt", "###messages"));
}

// With the monitor asked for and no output device, a file that cannot be read at start is
// still what the status line says; the output's failure stays in the history.
TEST_F(StatusHistoryTest, AnUnreadableFileAtStartIsNotHiddenByTheMissingOutput) {
    std::filesystem::create_directories(settings_dir());
    std::ofstream(settings_dir() / "settings.json") << R"({"sound": "Raw"})";
    const std::filesystem::path notes = data / "notes.wav";
    std::ofstream(notes) << "plain text, not audio";
    AppState& app = start_normal_run(notes.string());
    EXPECT_EQ(status(), "notes.wav: Non è un file WAV");
    ASSERT_EQ(app.status_history.size(), 2u);
    EXPECT_EQ(app.status_history[0].text, "Nessuna uscita audio");
}

} // namespace
} // namespace velkor

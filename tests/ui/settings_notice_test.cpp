// A settings file that cannot be read at start and saves that fail reach the user: the status
// line and a notice that stays until it is closed.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/file_io.h"
#include "store/logbook.h"
#include "ui/command_fixture.h"
#include "ui/windows/windows.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;
using test::click_text;

struct SettingsNoticeTest : test::CommandTest {
    fs::path folder() const { return data / "VELKOR"; }
    bool notice_shows(std::string_view text) const { return test::shows(text, "notice"); }
    std::string notice() const { return test::screen_dump("notice"); }
    void add_contact(const char* call) {
        app().qso_form.call = call;
        ASSERT_TRUE(
            click_text(*headless, app().settings.lang_en ? "+ Add QSO" : "+ Aggiungi QSO", "side"));
        settle();
    }
    // The status bar is drawn before the side panel saves, and a new window sizes itself in
    // its first frame before it shows.
    void settle() {
        headless->frame();
        headless->frame();
    }
};

TEST_F(SettingsNoticeTest, FailedSavesShowUntilClosedAndTheNextSaveRetries) {
    // A file where the data folder should be: the save fails whatever the user's rights.
    std::ofstream(folder()) << "in the way";
    AppState& app = start_normal_run();
    app.pacing.running = false;
    headless->ui.side.tab = SideTab::Log;
    headless->frame();
    EXPECT_FALSE(notice_shows("Attenzione")) << "nothing to say at start";

    add_contact("QQ1AAA");
    const std::string os_text = system_error_text(ENOTDIR);
    EXPECT_EQ(status(), "Salvataggio non riuscito: " + os_text);
    EXPECT_TRUE(test::shows("Salvataggio non riuscito: " + os_text, "status"));
    EXPECT_EQ(app.settings.log.size(), 1u); // kept in memory for the next save
    EXPECT_TRUE(notice_shows("non riuscito: " + os_text)) << notice();
    EXPECT_TRUE(notice_shows((folder() / "settings.json").string())) << notice();

    // The notice outlives the status message and speaks the interface's language.
    app.settings.lang_en = true;
    headless->now += std::chrono::seconds(7);
    headless->frame();
    EXPECT_FALSE(test::shows(os_text, "status"));
    EXPECT_TRUE(notice_shows("the next save tries again")) << notice();
    ASSERT_TRUE(click_text(*headless, "Close", "notice"));
    headless->frame();
    EXPECT_FALSE(notice_shows("failed")) << notice();

    // The periodic save fails the same way, in English now, and brings the notice back.
    headless->now += std::chrono::seconds(31);
    settle();
    EXPECT_EQ(status(), "Save failed: " + os_text);
    EXPECT_TRUE(notice_shows("failed")) << notice();

    // The folder can be made again: the next save writes everything kept in memory.
    fs::remove(folder());
    add_contact("QQ2BBB");
    const Settings saved = load_settings().settings;
    ASSERT_EQ(saved.log.size(), 2u);
    EXPECT_EQ(saved.log[0].call, "QQ1AAA");
    EXPECT_EQ(saved.log[1].call, "QQ2BBB");
}

TEST_F(SettingsNoticeTest, FailedSaveAtExitGoesToStandardError) {
    start_normal_run();
    std::ofstream(folder()) << "in the way";
    ::testing::internal::CaptureStderr();
    on_exit(app());
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "velkor: Salvataggio non riuscito: " + system_error_text(ENOTDIR) + "\n");
}

TEST_F(SettingsNoticeTest, UnreadableSettingsFileIsReportedWithItsKeptCopy) {
    fs::create_directories(folder());
    const fs::path file = folder() / "settings.json";
    std::ofstream(file, std::ios::binary)
        << "{\"lang_en\": true, \"log\": [{\"call\": \"IK2ABC\", \"name\": \"Mario \xC3\x28\"}]}";
    AppState& app = start_normal_run();
    ASSERT_TRUE(app.unreadable_settings);
    const fs::path kept = app.unreadable_settings->kept_copy;
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(file));

    EXPECT_TRUE(notice_shows("non si può leggere (contenuto non valido)")) << notice();
    EXPECT_TRUE(notice_shows(file.string())) << notice();
    EXPECT_TRUE(notice_shows("conservato come:" + kept.string())) << notice();
    EXPECT_TRUE(notice_shows("rinominarla in settings.json")) << notice();

    app.settings.lang_en = true;
    headless->frame();
    EXPECT_TRUE(notice_shows("cannot be read (invalid content)")) << notice();
    EXPECT_TRUE(notice_shows("kept as:" + kept.string())) << notice();

    // The notice stays until it is closed, then is gone for good.
    headless->now += std::chrono::seconds(60);
    headless->frame();
    EXPECT_TRUE(notice_shows("kept as:")) << notice();
    ASSERT_TRUE(click_text(*headless, "Close", "notice"));
    headless->frame();
    headless->frame();
    EXPECT_FALSE(notice_shows("kept as:")) << notice();
    EXPECT_FALSE(app.unreadable_settings);
}

// A value that does not fit costs only its key: the log and the language are read, and the
// notice names the key and where the file as it was is kept.
TEST_F(SettingsNoticeTest, AValueOutOfRangeIsNamedAndTheLogIsRead) {
    fs::create_directories(folder());
    const fs::path file = folder() / "settings.json";
    std::ofstream(file) << R"({"lang_en": false, "rig_port": 70000, "palette": "blue",
        "log": [{"call": "IK2ABC", "name": "Mario"}]})";
    AppState& app = start_normal_run();
    settle();
    EXPECT_FALSE(app.unreadable_settings);
    ASSERT_EQ(app.settings.log.size(), 1u);
    EXPECT_EQ(app.settings.log[0].call, "IK2ABC");
    EXPECT_EQ(app.settings.rig_port, 4532);
    ASSERT_TRUE(app.defaulted_settings);
    const fs::path kept = app.defaulted_settings->kept_copy;
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(file));

    EXPECT_TRUE(notice_shows("predefinito: rig_port, palette.")) << notice();
    EXPECT_TRUE(notice_shows("registro compreso, è stato letto")) << notice();
    EXPECT_TRUE(notice_shows(file.string())) << notice();
    EXPECT_TRUE(notice_shows("conservato come:" + kept.string())) << notice();
    app.settings.lang_en = true;
    headless->frame();
    EXPECT_TRUE(notice_shows("took their defaults: rig_port, palette.")) << notice();
    EXPECT_TRUE(notice_shows("the log included, was read")) << notice();

    ASSERT_TRUE(click_text(*headless, "Close", "notice"));
    settle();
    EXPECT_FALSE(notice_shows("took their defaults")) << notice();
    EXPECT_FALSE(app.defaulted_settings);
}

TEST_F(SettingsNoticeTest, FileThatCouldNotBeSetAsideSaysItStaysInPlace) {
    AppState& app = start_normal_run();
    app.unreadable_settings = UnreadableSettings{
        folder() / "settings.json", system_error(EACCES), {}, system_error(EROFS)};
    settle();
    EXPECT_TRUE(notice_shows("(" + system_error_text(EACCES) + ")")) << notice();
    EXPECT_TRUE(notice_shows("metterlo da parte (" + system_error_text(EROFS) + ")")) << notice();
    EXPECT_FALSE(notice_shows("conservato come")) << notice();
}

} // namespace
} // namespace velkor

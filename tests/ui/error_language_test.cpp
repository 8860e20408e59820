// Errors from WAV reading and the sound devices reach the window in the interface's language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/commands.h"
#include "ui/command_fixture.h"

namespace velkor {
namespace {

using ErrorLanguageTest = test::CommandTest;

TEST_F(ErrorLanguageTest, WavAndDeviceErrorsShowInEnglish) {
    AppState& app = start_normal_run();
    app.settings.lang_en = true;
    const std::filesystem::path notes = data / "notes.wav";
    std::ofstream(notes) << "plain text, not audio";
    dialogs->choose(notes);
    choose_wav_file(app);
    headless->frame();
    EXPECT_NE(status().find("Not a WAV file"), std::string::npos) << status();
    EXPECT_TRUE(test::shows("Not a WAV file", "status")) << test::screen_dump("status");
    EXPECT_EQ(status().find("Non è"), std::string::npos) << status();

    start_card(app); // the headless services have no sound card
    headless->frame();
    EXPECT_EQ(status(), "No audio input device");

    app.settings.lang_en = false;
    choose_wav_file(app);
    EXPECT_NE(status().find("Non è un file WAV"), std::string::npos) << status();
}

// Without a settings file the language is the locale's; a file keeps the language it holds.
TEST_F(ErrorLanguageTest, FirstStartSpeaksTheLocalesLanguageAndAFileKeepsItsChoice) {
    const struct {
        const char* all;
        const char* lang;
        bool english;
    } cases[] = {
        {"", "it_IT.UTF-8", false},
        {"", "en_US.UTF-8", true},
        {"it", "en_US.UTF-8", false},
        {"C.UTF-8", "it_IT.UTF-8", true},
        {"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.all) + " " + c.lang);
        ::setenv("LC_ALL", c.all, 1);
        ::setenv("LANG", c.lang, 1);
        std::filesystem::remove_all(settings_dir());
        EXPECT_EQ(start_normal_run().settings.lang_en, c.english);
        on_exit(app()); // saves the choice
        headless.reset();
        ASSERT_TRUE(std::filesystem::exists(settings_dir() / "settings.json"));
        ::setenv("LC_ALL", c.english ? "it_IT.UTF-8" : "en_US.UTF-8", 1);
        EXPECT_EQ(start_normal_run().settings.lang_en, c.english) << "the file's choice";
        headless.reset();
    }
}

} // namespace
} // namespace velkor

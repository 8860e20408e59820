// Errors from WAV reading and the sound devices reach the window in the interface's language.
#include <gtest/gtest.h>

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

} // namespace
} // namespace velkor

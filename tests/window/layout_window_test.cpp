// The real window at its minimum size, 900 × 560, read back from the X server and by OCR the
// way a user reads it: the toolbar and the text panel's buttons whole, the settings window's
// save button in reach and saving, F1 opening the quick guide and Escape closing a menu.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ocr_words.h"
#include "program_window.h"
#include "store/image.h"
#include "test_support.h"
#include "x_capture.h"
#include "x_session.h"

namespace velkor {
namespace {

using namespace test;

constexpr int kMinimumWidth = 900;
constexpr int kMinimumHeight = 560;
constexpr int kMenuBarHeight = 22;

struct LayoutWindowCase {
    bool english;
    const char* record;         // the toolbar's last button
    const char* clear;          // the text panel's clear button
    const char* settings_menu;  // the menu bar's settings button
    const char* save_settings;  // the last word of the settings window's save button
    const char* guide_word;     // a word of the quick guide's title
    const char* file_menu_item; // the first word of the File menu's first item
    friend void PrintTo(const LayoutWindowCase& c, std::ostream* out) {
        *out << (c.english ? "English" : "Italian");
    }
};

class LayoutWindow : public ::testing::TestWithParam<LayoutWindowCase> {};

TEST_P(LayoutWindow, AtTheMinimumSizeEveryControlIsWholeAndInReach) {
    const LayoutWindowCase& c = GetParam();
    ProgramWindow run;
    ASSERT_TRUE(run.session.start_desktop());
    const fs::path settings_file = run.session.root() / "data" / "VELKOR" / "settings.json";
    fs::create_directories(settings_file.parent_path());
    // A short file: the program's own save writes every key.
    std::ofstream(settings_file) << "{\n  \"lang_en\": " << (c.english ? "true" : "false")
                                 << ",\n  \"start_source\": 1\n}\n";

    // No frame counter: the software renderer's counter draws its figures over the menu bar.
    ASSERT_TRUE(run.start({}, run.session.env()));
    const std::string size[] = {std::to_string(kMinimumWidth), std::to_string(kMinimumHeight)};
    ASSERT_EQ(
        run.session.run({"xdotool", "windowsize", "--sync", run.window, size[0], size[1]}).status,
        0);
    ASSERT_EQ(run.session.run({"xdotool", "windowactivate", "--sync", run.window}).status, 0);
    std::this_thread::sleep_for(1s); // the first frames at the new size
    std::string display;
    for (const std::string& entry : run.session.env())
        if (entry.rfind("DISPLAY=", 0) == 0) display = entry.substr(8);

    const auto act = [&](std::vector<std::string> command) {
        ASSERT_EQ(run.session.run(command).status, 0) << command[1];
        std::this_thread::sleep_for(500ms); // some frames to show the result
    };
    const auto click_at = [&](int x, int y) {
        act({"xdotool", "mousemove", "--window", run.window, std::to_string(x), std::to_string(y)});
        act({"xdotool", "click", "1"});
    };
    int shot = 0;
    const auto look = [&] {
        const std::optional<RgbaImage> image = capture_x_window(display, run.window);
        EXPECT_TRUE(image);
        if (!image) return std::vector<OcrWord>{};
        EXPECT_EQ(image->width, kMinimumWidth);
        EXPECT_EQ(image->height, kMinimumHeight);
        return read_words(run.session, *image, "shot-" + std::to_string(shot++));
    };
    // Looks again, for a few seconds, until `text` is read below the menu bar.
    const auto look_for = [&](const std::string& text) {
        std::vector<OcrWord> words = look();
        for (int again = 0; again < 5 && !find_word(words, text, kMenuBarHeight); ++again) {
            std::this_thread::sleep_for(1s);
            words = look();
        }
        return words;
    };

    // Pointer resting on the status bar, where no tooltip covers anything.
    act({"xdotool", "mousemove", "--window", run.window, "450",
         std::to_string(kMinimumHeight - 8)});
    const std::vector<OcrWord> main = look_for(c.clear);
    for (const char* label : {c.record, c.clear}) {
        const std::optional<OcrWord> word = find_word(main, label, kMenuBarHeight);
        EXPECT_TRUE(word) << label << " not read whole in: " << all_text(main);
        if (word) {
            EXPECT_LE(word->left + word->width, kMinimumWidth);
        }
    }

    // The settings window: its save button is on screen without scrolling and saves.
    const std::optional<OcrWord> settings_menu =
        find_word(main, c.settings_menu, 0, kMenuBarHeight);
    ASSERT_TRUE(settings_menu) << all_text(main);
    click_at(settings_menu->centre_x(), settings_menu->centre_y());
    const std::vector<OcrWord> with_settings = look_for(c.save_settings);
    const std::optional<OcrWord> save =
        find_word(with_settings, c.save_settings, kMenuBarHeight, kMinimumHeight);
    ASSERT_TRUE(save) << "no save button in: " << all_text(with_settings);
    click_at(save->centre_x(), save->centre_y());
    EXPECT_TRUE(poll_until(
        [&] { return read_text_file(settings_file).find("\"wf_min_db\"") != std::string::npos; },
        10s))
        << read_text_file(settings_file);

    act({"xdotool", "key", "F1"});
    const std::vector<OcrWord> with_guide = look_for(c.guide_word);
    EXPECT_TRUE(find_word(with_guide, c.guide_word, kMenuBarHeight)) << all_text(with_guide);

    const std::optional<OcrWord> file_menu = find_word(with_guide, "File", 0, kMenuBarHeight);
    ASSERT_TRUE(file_menu) << all_text(with_guide);
    click_at(file_menu->centre_x(), file_menu->centre_y());
    ASSERT_TRUE(find_word(look_for(c.file_menu_item), c.file_menu_item, kMenuBarHeight))
        << "the File menu did not open";
    act({"xdotool", "key", "Escape"});
    const std::vector<OcrWord> after_escape = look();
    EXPECT_FALSE(find_word(after_escape, c.file_menu_item, kMenuBarHeight))
        << "the menu is still open: " << all_text(after_escape);

    const CommandResult close = run.session.run({"wmctrl", "-i", "-c", run.window});
    ASSERT_EQ(close.status, 0) << close.output;
    EXPECT_EQ(run.program->wait_for_exit(60s), 0) << run.log();
}

INSTANTIATE_TEST_SUITE_P(
    Window, LayoutWindow,
    ::testing::Values(LayoutWindowCase{false, "Registra", "Pulisci", "Impostazioni", "impostazioni",
                                       "rapida", "Orari"},
                      LayoutWindowCase{true, "Record", "Clear", "Settings", "settings", "Quick",
                                       "Time"}),
    [](const auto& test_case) { return test_case.param.english ? "English" : "Italian"; });

} // namespace
} // namespace velkor

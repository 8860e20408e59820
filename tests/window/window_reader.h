// What the real-window tests do to the program as a user would: run xdotool on its window,
// click at a place, and read the window back by OCR.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ocr_words.h"
#include "program_window.h"
#include "x_capture.h"

namespace velkor::test {

class WindowReader {
public:
    // `name` starts the file names of the pictures read, kept in the session's folder.
    WindowReader(ProgramWindow& run, std::string name) : run_(run), name_(std::move(name)) {
        for (const std::string& entry : run.session.env())
            if (entry.rfind("DISPLAY=", 0) == 0) display_ = entry.substr(8);
    }

    // Sizes the window, focuses it and leaves a second for the first frames at that size.
    void resize(int width, int height) {
        act({"xdotool", "windowsize", "--sync", run_.window, std::to_string(width),
             std::to_string(height)});
        act({"xdotool", "windowactivate", "--sync", run_.window});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    // Runs a command in the session, then leaves the program half a second of frames.
    void act(const std::vector<std::string>& command) {
        ASSERT_EQ(run_.session.run(command).status, 0) << command[1] << "\n" << run_.log();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    void move_to(int x, int y) {
        act({"xdotool", "mousemove", "--window", run_.window, std::to_string(x),
             std::to_string(y)});
    }
    void click_at(int x, int y) {
        move_to(x, y);
        act({"xdotool", "click", "1"});
    }
    void click_on(const OcrWord& word) { click_at(word.centre_x(), word.centre_y()); }

    // The window as it is now, read by OCR.
    std::vector<OcrWord> look() {
        const std::optional<RgbaImage> image = capture_x_window(display_, run_.window);
        EXPECT_TRUE(image);
        if (!image) return {};
        return read_words(run_.session, *image, name_ + "-" + std::to_string(shot_++));
    }

private:
    ProgramWindow& run_;
    std::string name_;
    std::string display_;
    int shot_ = 0;
};

} // namespace velkor::test

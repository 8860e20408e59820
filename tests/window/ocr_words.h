// Reading the real window back by OCR, the way a user reads it: the words and their boxes.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "store/image.h"
#include "test_support.h"
#include "x_session.h"

namespace velkor::test {

struct OcrWord {
    std::string text;
    int left, top, width, height;
    int centre_x() const { return left + width / 2; }
    int centre_y() const { return top + height / 2; }
};

// OCR reads light text on the dark theme better as dark text on white, twice as large,
// and a window's scattered labels better as sparse text than as a page.
constexpr int kOcrZoom = 2;

inline RgbaImage for_ocr(const RgbaImage& image) {
    RgbaImage inverted = image;
    for (size_t i = 0; i + 3 < inverted.pixels.size(); i += 4) {
        const int light =
            (inverted.pixels[i] * 3 + inverted.pixels[i + 1] * 6 + inverted.pixels[i + 2]) / 10;
        for (size_t channel = 0; channel < 3; ++channel)
            inverted.pixels[i + channel] = static_cast<uint8_t>(255 - light);
    }
    return resize_lanczos3(inverted, image.width * kOcrZoom, image.height * kOcrZoom);
}

// Runs OCR over `image` and returns the words it read with their boxes in window pixels.
inline std::vector<OcrWord> read_words(const XSession& session, const RgbaImage& image,
                                       const std::string& name) {
    const fs::path png = session.root() / (name + ".png");
    EXPECT_FALSE(write_png(png, for_ocr(image)).has_value()) << png;
    // One thread: on a busy machine its threads would mostly wait for each other.
    std::vector<std::string> env = session.env();
    env.push_back("OMP_THREAD_LIMIT=1");
    const CommandResult ocr = run_command(
        {"tesseract", png.string(), "stdout", "--psm", "11", "tsv"}, env, session.root(), 120s);
    EXPECT_EQ(ocr.status, 0) << ocr.output;
    std::vector<OcrWord> words;
    std::istringstream lines(ocr.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t')) fields.push_back(cell);
        if (fields.size() < 12 || fields[0] != "5" || fields[11].empty()) continue;
        words.push_back({fields[11], std::stoi(fields[6]) / kOcrZoom,
                         std::stoi(fields[7]) / kOcrZoom, std::stoi(fields[8]) / kOcrZoom,
                         std::stoi(fields[9]) / kOcrZoom});
    }
    return words;
}

inline std::string all_text(const std::vector<OcrWord>& words) {
    std::string text;
    for (const OcrWord& word : words) text += word.text + " ";
    return text;
}

// The first word read as exactly `text` whose top lies in [min_top, max_top).
inline std::optional<OcrWord> find_word(const std::vector<OcrWord>& words, const std::string& text,
                                        int min_top = 0, int max_top = 100000) {
    for (const OcrWord& word : words)
        if (word.text == text && word.top >= min_top && word.top < max_top) return word;
    return std::nullopt;
}

} // namespace velkor::test

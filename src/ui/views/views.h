// The three views of the central panel: waterfall block (waterfall_view.h), oscillogram and
// received text. Each takes what it draws and returns what the user asked for; the caller
// applies it, so no view changes the engine or the settings itself.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dsp/keying_detector.h"

namespace velkor {

struct AppFonts;

constexpr float kOscillogramHeight = 74.0f;

// What the oscillogram keeps between frames: its full-scale value, eased towards the largest
// value shown so the plot rescales smoothly instead of jumping.
struct OscillogramState {
    float scale = 0.05f;
};

struct OscillogramInput {
    std::span<const KeyingDecision> points; // the main decoder's trace, oldest first
    bool noise_limit_on = false;
    float noise_limit = 0.0f;
    bool english = false;
};

// Returns the level under a click: the new threshold (manual) or noise limit (automatic).
std::optional<float> show_oscillogram(const OscillogramInput& input, OscillogramState& state,
                                      const AppFonts& fonts);

// What the received-text panel keeps between frames.
struct TextPanelState {
    std::string search;       // the search box
    std::string context_word; // the word the context menu was opened on
};

struct TextPanelInput {
    const std::string& text; // the whole received text; the panel shows its tail
    float font_size_pt = 0.0f;
    bool english = false;
};

// A word picked out of the text with the action asked for it ("call", "rst", "name", "qth",
// "note", "copy"); no action: the word decides (callsign, report, else copy).
struct WordPick {
    std::string word;
    std::string_view action;
};

struct TextPanelActions {
    std::optional<WordPick> pick;
    std::optional<float> font_size_pt; // the slider moved
    bool clear = false;                // "Clear": the panel already shows the text empty
    bool save = false;
};

TextPanelActions show_text_panel(const TextPanelInput& input, TextPanelState& state,
                                 const AppFonts& fonts);
// The height the received-text panel needs: its header as last drawn and a few lines of text.
float text_panel_minimum_height(float font_size_pt, const AppFonts& fonts);

} // namespace velkor

// The three views of the central panel: waterfall block, oscillogram and received text.
#pragma once

#include <string_view>

namespace velkor {

struct AppFonts;
struct AppState;

constexpr float kOscillogramHeight = 74.0f;

// The block is no taller than `height_limit` where the window is short, down to a floor
// below which it would show nothing useful.
void show_waterfall_view(AppState& app, const AppFonts& fonts, float height_limit);
void show_oscillogram(AppState& app, const AppFonts& fonts);
void show_text_panel(AppState& app, const AppFonts& fonts);
// The height the received-text panel needs: its header as last drawn and a few lines of text.
float text_panel_minimum_height(const AppState& app, const AppFonts& fonts);

// Picks a word of the received text into the QSO form or the clipboard; an empty action
// chooses by the word (callsign, report, else copy).
void pick_word(AppState& app, std::string_view word, std::string_view action = {});
void clear_text(AppState& app);

} // namespace velkor

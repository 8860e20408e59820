// Small drawing helpers shared by every view and panel: colours, text at a given size and
// the label column of a form.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <imgui.h>

namespace velkor {

// 8-bit sRGB colour #RRGGBB with an alpha value.
constexpr ImU32 rgb(uint32_t hex, uint32_t alpha = 255) {
    return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, alpha);
}

// Text drawn at a given size with one of the baked fonts.
void draw_text(ImDrawList* list, ImFont* font, float size, ImVec2 position, ImU32 colour,
               std::string_view text);
ImVec2 text_size(ImFont* font, float size, std::string_view text);

// Vertical bars `width` wide from each top point down to `base`, as plain rectangles in one
// reserved batch: anti-aliased lines would cost a fringe on both sides and more vertices for
// the same picture, and a software renderer pays for every one.
void draw_bars(ImDrawList* list, std::span<const ImVec2> tops, float base, float width,
               ImU32 colour);

// A row of items placed with SameLine that wraps: the next item, `width` wide, starts a new
// row when it would run past the window's right edge.
void wrap_before(float width);
// The width of a button showing `label`, at least `minimum`.
float button_width(const char* label, float minimum = 0.0f);

// A checkbox whose label wraps at the edge of its column instead of running past it; a click
// on the label toggles it too. True when the value changed.
bool wrapping_checkbox(const char* label, bool& value);

// The label of a two-column form row, level with the field beside it; leaves the table in
// the field's column.
void label_cell(const char* label);

// A two-column form: labels take the width they need, the controls' column the rest of the
// window, so a slider of the toolkit's standard width has room. end_form_grid closes one
// that begin_form_grid opened (true) and draws a separator under it.
bool begin_form_grid(const char* id);
void end_form_grid();

// A warning in a window's text, amber and wrapped at its edge.
void warning_text(std::string_view text);

} // namespace velkor

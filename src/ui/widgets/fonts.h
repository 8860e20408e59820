// The fonts of the window, baked into the toolkit's atlas at every size they are drawn.
#pragma once

#include <imgui.h>

namespace velkor {

struct AppFonts {
    ImFont* ui = nullptr;   // proportional, the default for widgets
    ImFont* bold = nullptr; // proportional bold, for titles and indicator values
    ImFont* mono = nullptr; // monospace, for the received text at its chosen size
    int mono_size = 0;      // the size `mono` is baked at
};

// Finds DejaVu Sans, Sans Bold and Sans Mono through fontconfig and adds them with the
// glyphs the texts use; falls back to the toolkit's own font when a family is missing.
// `scale` is screen pixels per logical pixel: the glyphs are baked that much larger and the
// fonts still measure their logical size, so scaled text is sharp rather than stretched.
// Each family is baked at every size the window draws it, one texel to a screen pixel: text
// is never stretched or shrunk, so the atlas needs no filtering.
AppFonts load_fonts(float scale = 1.0f, int mono_size = 20);

// The received text's size: whole logical pixels, the sizes the monospace font is baked at.
int mono_text_size(float chosen_size);

// `font`'s family baked at `size` logical pixels, or `font` itself when that size is not baked.
ImFont* font_at(ImFont* font, float size);

} // namespace velkor

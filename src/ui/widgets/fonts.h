// The fonts of the window, baked once into the toolkit's atlas.
#pragma once

#include <imgui.h>

namespace velkor {

struct AppFonts {
    ImFont* ui = nullptr;   // proportional, the default for widgets
    ImFont* bold = nullptr; // proportional bold, for titles and indicator values
    ImFont* mono = nullptr; // monospace, baked large and drawn at the text size chosen
};

// Finds DejaVu Sans, Sans Bold and Sans Mono through fontconfig and adds them with the
// glyphs the texts use; falls back to the toolkit's own font when a family is missing.
// `scale` is screen pixels per logical pixel: the glyphs are baked that much larger and the
// fonts still measure their logical size, so scaled text is sharp rather than stretched.
AppFonts load_fonts(float scale = 1.0f);

} // namespace velkor

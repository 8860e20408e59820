// What the interface keeps from one frame to the next and the application need not know:
// the fonts, the heights of the panels, the key presses waiting for the next frame and the
// views' own state.
#pragma once

#include <vector>

#include "ui/views/views.h"
#include "ui/views/waterfall_view.h"
#include "ui/widgets/fonts.h"

namespace velkor {

// A key press seen by the window's own key callback. Key codes of letters and digits are
// their ASCII codes in the window's key numbering; the others are that numbering's own.
constexpr int kKeyEscape = 256;
constexpr int kKeyF1 = 290;

struct KeyPress {
    int key;
    bool ctrl;
    bool alt;
};

// The heights of the top and bottom panels from the previous frame: their content decides
// them, and the panels between are placed from them.
struct PanelHeights {
    float toolbar = 90.0f;
    float status = 30.0f;
};

// The central panel's place in logical pixels: the window clears it to the central colour and
// the rest to the panel colour, so the panels need not fill their backgrounds.
struct CentralArea {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// Owned by the window (or a test's headless stand-in) beside the application object.
struct UiState {
    AppFonts fonts;
    PanelHeights panel_heights;
    CentralArea central_area;
    std::vector<KeyPress> queued_presses;
    WaterfallState waterfall;
    OscillogramState oscillogram;
    TextPanelState text_panel;
};

} // namespace velkor

// What the interface keeps from one frame to the next and the application need not know:
// the fonts, the heights of the panels, the key presses waiting for the next frame, the
// views' and the side panel's own state, the open windows and the logo's texture.
#pragma once

#include <optional>
#include <vector>

#include "store/image.h"
#include "ui/views/band_view.h"
#include "ui/views/views.h"
#include "ui/views/waterfall_view.h"
#include "ui/widgets/fonts.h"
#include "ui/windows/windows.h"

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

enum class SideTab { Skimmer, Heard, Log };

// The side panel's tab and width and the callsigns-heard list's switch; none of them saved.
struct SidePanelState {
    SideTab tab = SideTab::Skimmer;
    float width = 340.0f;
    bool heard_checked_only = false;
};

// Owned by the window (or a test's headless stand-in) beside the application object.
struct UiState {
    AppFonts fonts;
    PanelHeights panel_heights;
    CentralArea central_area;
    std::vector<KeyPress> queued_presses;
    WaterfallState waterfall;
    BandViewState band_view; // the waterfall of an I/Q band
    OscillogramState oscillogram;
    TextPanelState text_panel;
    SidePanelState side;
    OpenWindows windows;
    // The logo for the toolbar and the About window, uploaded in the first frame; 0 when the
    // embedded picture does not decode.
    std::optional<TextureId> logo;
};

} // namespace velkor

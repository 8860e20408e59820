// The waterfall of a wideband I/Q band: its whole width at first, zoomed by the wheel around
// the pointer and panned by dragging, on a scale of radio frequencies in kHz, with the calls
// heard standing over the scale at their frequencies (the band map).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "store/image.h"

namespace velkor {

struct AppFonts;

// What the band's waterfall keeps between frames: its texture, what the texture shows, and
// the part of the band in view.
struct BandViewState {
    TextureId texture = 0;
    RgbaImage image;
    uint64_t rows_drawn = 0;
    float painted_left_hz = 0.0f;
    float painted_right_hz = 0.0f;
    uint64_t palette = 0;
    // Offsets from the band's centre of the view's edges; equal while the whole band shows.
    float left_hz = 0.0f;
    float right_hz = 0.0f;
    bool dragged = false; // since the button went down: a drag pans, it picks nothing
};

// A call heard on the band, for the band map.
struct BandCall {
    std::string_view call;
    float offset_hz = 0.0f; // from the band's centre
    bool checked = false;   // on the known-calls list or heard often enough to trust
};

struct BandViewInput {
    // The band's spectrum rows in dB, the newest first, each `columns` wide from the band's
    // lowest frequency to its highest.
    std::span<const std::span<const float>> rows;
    uint64_t row_count = 0; // rows laid down since the start: a new one repaints
    float low_hz = 0.0f;    // the band's edges, as offsets from its centre
    float high_hz = 0.0f;
    std::optional<double> centre_hz; // the scale shows offsets where it is unknown
    uint64_t palette = 0;
    std::optional<float> main_hz; // the main decoder's channel, as an offset
    // The band map's calls, the most recently heard first: where they crowd, checked calls
    // and then the most recent keep their place.
    std::span<const BandCall> calls;
};

// What the user did to the view this frame.
struct BandViewActions {
    std::optional<float> pick_hz; // a click (not a drag) on a signal, as an offset
    float pick_within_hz = 0.0f;  // a few pixels' worth: a signal this near was meant
};

// The part of the band in view after a zoom by `factor` (above 1 zooms in) around `at_hz`,
// kept inside the band and no narrower than a few hundred hertz.
struct BandRange {
    float left_hz = 0.0f;
    float right_hz = 0.0f;
};
BandRange zoom_band_range(BandRange range, float factor, float at_hz, float low_hz, float high_hz);
// The same part moved by `hz`, kept inside the band.
BandRange pan_band_range(BandRange range, float hz, float low_hz, float high_hz);

// Where a call's label stands on the band map: `left` in pixels from the view's left edge, in
// lane 0 (next to the scale) or a lane above it.
struct PlacedCall {
    size_t index = 0; // into the calls laid out
    float left = 0.0f;
    float width = 0.0f;
    int lane = 0;
};
constexpr int kBandMapLanes = 3;
// Each label centred on its call's frequency, inside the view, in the lowest lane where it
// overlaps no other; a call with no room in any lane, or outside the view, is left out.
// `text_width` measures a label.
std::vector<PlacedCall> place_band_calls(std::span<const BandCall> calls, BandRange view,
                                         float width,
                                         const std::function<float(std::string_view)>& text_width);

// The scale's label at an offset: the radio frequency in kHz, or the offset where the
// centre is unknown.
void band_scale_label(char* out, size_t size, float offset_hz, std::optional<double> centre_hz,
                      float step_hz);

BandViewActions show_band_view(const BandViewInput& input, BandViewState& state,
                               const TextureUploads& textures, const AppFonts& fonts, float height);

} // namespace velkor

// The waterfall of a wideband I/Q band: its whole width at first, zoomed by the wheel around
// the pointer and panned by dragging, on a scale of radio frequencies in kHz.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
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

// The scale's label at an offset: the radio frequency in kHz, or the offset where the
// centre is unknown.
void band_scale_label(char* out, size_t size, float offset_hz, std::optional<double> centre_hz,
                      float step_hz);

BandViewActions show_band_view(const BandViewInput& input, BandViewState& state,
                               const TextureUploads& textures, const AppFonts& fonts, float height);

} // namespace velkor

// Spectrum, frequency scale and waterfall image, with tuning by pointer and wheel.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dsp/spectrum_analyzer.h"
#include "store/image.h"

namespace velkor {

struct AppFonts;

// The waterfall texture's size in screen pixels and the band it spans: painting it for one
// size and band and showing it at another would stretch it.
struct WaterfallPicture {
    int width = 0;
    int height = 0;
    float left_hz = 0.0f;
    float right_hz = 0.0f;
    bool operator==(const WaterfallPicture&) const = default;
};

// Where a pixel column of the waterfall picture takes its colour: bin `bin` blended with the
// next one by `weight` / 256.
struct WaterfallColumn {
    int bin = 0;
    int weight = 0;
};

// The colours a waterfall picture is painted in.
struct WaterfallColours {
    uint64_t palette = 0;
    float min_db = 0.0f;   // black level
    float range_db = 0.0f; // contrast
    bool operator==(const WaterfallColours&) const = default;
};

// What the waterfall keeps from one frame to the next: its texture and the picture behind it,
// and the part of a wheel movement too small for a step.
struct WaterfallState {
    TextureId texture = 0;
    std::optional<uint64_t> rows_drawn; // the spectrum row count the texture shows
    RgbaImage image;                    // preallocated pixel buffer of the texture
    WaterfallPicture picture;           // what the texture was painted for
    WaterfallColours colours;           // and in which colours
    // One per pixel column of the picture, worked out when the picture changes so that
    // painting new rows allocates nothing.
    std::vector<WaterfallColumn> columns;
    float wheel_accumulator = 0.0f; // points of wheel movement not yet stepped
};

// The settings the block is drawn by. New colours repaint the whole picture at once, even
// while no new rows come.
struct WaterfallSettings {
    WaterfallColours colours;
    uint32_t zoom = 0;
    float bandwidth_hz = 0.0f;
    bool afc = false;
    float afc_global_hz = 0.0f;
    bool squelch_on = false;
    float squelch_db = 0.0f;
    bool wheel_tuning = false;
    bool english = false;
};

// A skimmer channel as the block marks it: where it is and the end of what it decoded.
struct SkimmerMarker {
    float frequency_hz = 0.0f;
    std::string_view text;
};

// What the block draws this frame.
struct WaterfallInput {
    const SpectrumAnalyzer& spectrum;
    float rx_hz = 0.0f;
    float afc_center_hz = 0.0f;
    std::optional<float> tx_marker_hz;
    std::span<const SkimmerMarker> skimmer;
    WaterfallSettings settings;
};

// A primary click that tunes: where, and whether it landed on the frequency scale (which
// tunes without looking for the peak nearby).
struct TuningClick {
    float hz = 0.0f;
    bool on_scale = false;
};

// What the user did to the block this frame, in the order the caller applies it.
struct WaterfallActions {
    std::optional<float> wheel_tune_hz; // the wheel stepped the receive frequency here
    std::optional<float> squelch_db;    // Shift+drag on the spectrum
    std::optional<TuningClick> tune;
    std::optional<float> tx_marker_hz; // right click or Ctrl+click
};

// The block is no taller than `height_limit` where the window is short, down to a floor
// below which it would show nothing useful.
WaterfallActions show_waterfall_view(const WaterfallInput& input, WaterfallState& state,
                                     const TextureUploads& textures, const AppFonts& fonts,
                                     float height_limit);

struct PaletteStop {
    float position;
    uint8_t red, green, blue;
};

// 256 RGBA colours interpolated between the stops.
std::array<uint32_t, 256> build_palette_table(std::span<const PaletteStop> stops);
std::span<const PaletteStop> palette_stops(uint64_t palette);

struct FrequencyRange {
    float left = 0.0f;
    float right = 0.0f;
};

// What the view shows: the whole band below zoom 2, else a span centred on the receive
// frequency except near the ends of the band.
FrequencyRange visible_range(float rx_freq, uint32_t zoom);

// Spacing of the scale's ticks for a visible span.
float tick_step(float span);

// Left edge of a scale label `width` wide: centred on its tick, but moved inside the block
// where the block's edge would cut it (the 3000 Hz label sits almost on the right edge).
float scale_label_left(float tick_x, float width, float block_left, float block_right);

// The waterfall picture holds one texel per screen pixel, so the renderer copies it rather
// than filtering it. Across, each pixel blends the two bins nearest its frequency; down, the
// picture's height is shared among the newest kWaterfallRows spectrum rows, each one or two
// pixel rows tall at ordinary sizes.
constexpr int kWaterfallRows = 240;

// Pixel rows laid down before spectrum row `row_number` (counted from the start): every
// kWaterfallRows spectrum rows fill exactly `height` pixel rows.
uint64_t pixel_rows_before(uint64_t row_number, int height);

// The picture is a ring: pixel row p (counted from the start) is image row
// height - 1 - p % height, so the newest row lies just above the one before it and the view
// draws from it downwards.
int waterfall_slot(uint64_t pixel_row, int height);

// The waterfall picture of the newest rows in a palette, into `image`.
void render_waterfall(const SpectrumAnalyzer& spectrum, float min_db, float range_db,
                      const std::array<uint32_t, 256>& palette, const WaterfallPicture& picture,
                      RgbaImage& image);

// Brings the waterfall texture up to the spectrum's newest row for `picture` in `colours`: a
// full repaint and upload when either changed, else only the new rows, without allocating.
void update_waterfall_texture(WaterfallState& state, const SpectrumAnalyzer& spectrum,
                              const WaterfallColours& colours, const TextureUploads& textures,
                              const WaterfallPicture& picture);

} // namespace velkor

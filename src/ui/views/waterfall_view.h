// Spectrum, frequency scale and waterfall image, with tuning by pointer and wheel.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "dsp/spectrum_analyzer.h"
#include "store/image.h"

namespace velkor {

struct WaterfallPicture;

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

struct AppState;

// Brings the waterfall texture up to the engine's newest spectrum row for `picture`: a full
// repaint and upload when the picture changed, else only the new rows, without allocating.
void update_waterfall_texture(AppState& app, const WaterfallPicture& picture);

} // namespace velkor

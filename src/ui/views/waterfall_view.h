// Spectrum, frequency scale and waterfall image, with tuning by pointer and wheel.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "dsp/spectrum_analyzer.h"
#include "store/image.h"

namespace velkor {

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

// The waterfall image of the newest rows in a palette, into `image`. The image is a ring:
// spectrum row number n (counted from the start) is image row 239 - n % 240, so the newest
// row lies just above the one before it and the view draws from it downwards.
void render_waterfall(const SpectrumAnalyzer& spectrum, float min_db, float range_db,
                      const std::array<uint32_t, 256>& palette, RgbaImage& image);

} // namespace velkor

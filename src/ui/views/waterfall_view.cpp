// The waterfall block: spectrum, waterfall image, frequency scale, markers and tuning gestures.
#include "ui/views/waterfall_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <imgui.h>
#include <vector>

#include "app/strings.h"
#include "base/utf8.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/opaque_fill.h"
#include "ui/widgets/pointer.h"
#include "ui/widgets/widgets.h"

namespace velkor {

namespace {

// The same colour as the first kOcean stop (6, 10, 30), so with that palette rows not yet received
// look like rows at the lowest level.
constexpr uint32_t kBackground = 0xFF1E0A06; // #060A1E as little-endian RGBA
constexpr float kScaleHeight = 20.0f;
constexpr float kTooltipDelaySeconds = 0.5f;
// Wins over a smaller height_limit. At 120 points the spectrum takes its minimum of 70 and the
// scale 20, which leaves 30 for the waterfall image.
constexpr float kMinimumBlockHeight = 120.0f;
constexpr ImU32 kBandBackground = rgb(0x080C16);

// Each stop is a position followed by red, green and blue. build_palette_table walks the stops in
// order, so positions must rise from 0 to 1 and a palette needs at least two stops.
constexpr PaletteStop kOcean[] = {{0.00f, 6, 10, 30},
                                  {0.30f, 20, 40, 140},
                                  {0.55f, 20, 170, 210},
                                  {0.78f, 250, 220, 60},
                                  {1.00f, 255, 255, 255}};
constexpr PaletteStop kFire[] = {{0.00f, 0, 0, 0},
                                 {0.35f, 120, 10, 10},
                                 {0.60f, 230, 90, 10},
                                 {0.85f, 255, 210, 60},
                                 {1.00f, 255, 255, 230}};
constexpr PaletteStop kGreen[] = {
    {0.00f, 2, 8, 4}, {0.50f, 20, 140, 60}, {0.80f, 140, 240, 120}, {1.00f, 240, 255, 240}};
constexpr PaletteStop kGrey[] = {{0.00f, 8, 8, 10}, {1.00f, 245, 245, 250}};

// Linear step from one channel value to the other; the fraction is cut off, not rounded. From 6 to
// 20 at f = 0.5 gives 13.
uint8_t channel_between(uint8_t from, uint8_t to, float f) {
    const float value = static_cast<float>(from) + (static_cast<float>(to) - from) * f;
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

// Geometry of the block for one frame.
struct Block {
    // Screen position in ImGui points, not framebuffer pixels. From here down come the spectrum,
    // the scale strip of kScaleHeight and the waterfall image, which takes what is left of the
    // height.
    ImVec2 top_left;
    float width = 0.0f;
    float height = 0.0f;
    float spectrum_height = 0.0f;
    FrequencyRange range;

    float bottom() const { return top_left.y + height; }
    float right() const { return top_left.x + width; }
    float scale_top() const { return top_left.y + spectrum_height; }
    float scale_bottom() const { return scale_top() + kScaleHeight; }
    // Not clamped: a frequency outside the range gives an x outside the block, so callers that
    // must stay inside check it themselves.
    float x_of(float hz) const {
        return top_left.x + (hz - range.left) / (range.right - range.left) * width;
    }
    // The inverse of x_of, equally unclamped. It divides by the width, which show_waterfall_view
    // keeps at 1 or more.
    float frequency_at(float x) const {
        return range.left + (x - top_left.x) / width * (range.right - range.left);
    }
};

// Maps min_db to the bottom of the spectrum and min_db + range_db + 10 to 6 points below its top;
// levels beyond are clamped. With min_db -100, range_db 50 and a spectrum 106 points high, -70 dB
// is 30 / 60 of the way, 50 points above the scale. pointer_actions inverts this formula, so
// change both together.
float spectrum_y(const Block& block, float db, const WaterfallSettings& settings) {
    const float fraction = std::clamp(
        (db - settings.colours.min_db) / (settings.colours.range_db + 10.0f), 0.0f, 1.0f);
    return block.scale_top() - fraction * (block.spectrum_height - 6.0f);
}

// The columns of a picture spanning [left_hz, right_hz] with its pixel centres, on the same
// texel coordinates the bins had as a texture across the full band; a linear texture lookup
// across the bins would blend them the same way.
void fill_columns(const WaterfallPicture& picture, std::vector<WaterfallColumn>& columns) {
    columns.resize(static_cast<size_t>(picture.width));
    // The picture's edges as fractions of the full band, 0 at kMinTuneHz; they play the part of
    // texture coordinates.
    const float u0 = (picture.left_hz - kMinTuneHz) / kFullSpanHz;
    const float u1 = (picture.right_hz - kMinTuneHz) / kFullSpanHz;
    for (int x = 0; x < picture.width; ++x) {
        const float u = u0 + (static_cast<float>(x) + 0.5f) / picture.width * (u1 - u0);
        // Bin centres lie at half texels, hence the -0.5. The clamp repeats the end bins beyond
        // the band's edges, as a clamped texture would.
        const float texel = std::clamp(u * kUsedBins - 0.5f, 0.0f, kUsedBins - 1.0f);
        // Stops one short of the last bin because paint_row also reads bin + 1. At the very last
        // texel the bin stays at kUsedBins - 2 and the weight becomes 256, all of it on the
        // neighbour. Elsewhere a texel of 12.25 gives bin 12 and weight 64.
        const int bin = std::min(static_cast<int>(texel), kUsedBins - 2);
        columns[static_cast<size_t>(x)] = {bin,
                                           static_cast<int>(std::lround((texel - bin) * 256.0f))};
    }
}

// `colour` blended over the opaque `below`, rounded as the software renderer rounds: each of
// the two weighted terms on its own.
ImU32 over(ImU32 colour, ImU32 below) {
    // The result is opaque whatever the alpha of `below`. A channel of 56 at alpha 36 over 8 gives
    // 8 + 7 = 15. The two rounded terms add up to 255 at most, so no channel carries into the
    // next.
    const int alpha = static_cast<int>((colour >> IM_COL32_A_SHIFT) & 0xFF);
    const auto weighted = [](int channel, int weight) {
        return static_cast<int>(std::lround(static_cast<float>(channel * weight) / 255.0f));
    };
    ImU32 out = IM_COL32_A_MASK;
    for (int shift = 0; shift < 24; shift += 8) {
        const int top = static_cast<int>((colour >> shift) & 0xFF);
        const int bottom = static_cast<int>((below >> shift) & 0xFF);
        out |= static_cast<ImU32>(weighted(top, alpha) + weighted(bottom, 255 - alpha)) << shift;
    }
    return out;
}

// Mixes all four bytes, alpha included, with a weight out of 256; two opaque colours stay opaque.
// The 128 is there for rounding: from 10 to 20 at weight 64 gives 10 + (640 + 128) / 256 = 13.
uint32_t blend(uint32_t from, uint32_t to, int weight) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((from >> shift) & 0xFF);
        const int b = static_cast<int>((to >> shift) & 0xFF);
        out |= static_cast<uint32_t>(a + ((b - a) * weight + 128) / 256) << shift;
    }
    return out;
}

// Writes one pixel for each tap, so `pixels` must have room for taps.size() of them. Levels become
// colours first and the colours are blended afterwards, as when a coloured texture is stretched;
// blending the levels would give other colours between bins.
void paint_row(std::span<const float> row, float min_db, float range_db,
               const std::array<uint32_t, 256>& palette, std::span<const WaterfallColumn> taps,
               uint32_t* pixels) {
    // A range below 10 dB counts as 10, which also keeps the division below away from zero.
    const float span = std::max(range_db, 10.0f);
    const auto colour = [&](int bin) {
        const float v = row[static_cast<size_t>(bin)];
        // The clamp keeps the index within 0 to 255. With min_db -100 and a span of 50, a level of
        // -75 gives 127.5 and so entry 127.
        return palette[static_cast<size_t>(std::clamp((v - min_db) / span, 0.0f, 1.0f) * 255.0f)];
    };
    for (const WaterfallColumn& tap : taps)
        *pixels++ = tap.weight == 0 ? colour(tap.bin)
                                    : blend(colour(tap.bin), colour(tap.bin + 1), tap.weight);
}

// Treats the byte buffer as one 32-bit pixel per four bytes. The pointer holds only until
// image.pixels is resized.
uint32_t* image_row(RgbaImage& image, int slot) {
    return reinterpret_cast<uint32_t*>(image.pixels.data()) +
           static_cast<size_t>(slot) * static_cast<size_t>(image.width);
}

// Paints spectrum row `number` into its pixel rows of the ring; calls `painted` with each slot.
template <typename Painted>
void paint_spectrum_row(const SpectrumAnalyzer& spectrum, uint64_t number, float min_db,
                        float range_db, const std::array<uint32_t, 256>& palette,
                        std::span<const WaterfallColumn> taps, RgbaImage& image, Painted painted) {
    // The row owns the pixel rows from `first` up to but not including `end`. In a picture half as
    // high as kWaterfallRows, row 6 gets 3 to 3, which is none, and row 7 gets 3 to 4, which is
    // one.
    const uint64_t first = pixel_rows_before(number, image.height);
    const uint64_t end = pixel_rows_before(number + 1, image.height);
    if (first == end) return;
    // A spectrum row taller than one pixel row is painted once and copied.
    const int first_slot = waterfall_slot(first, image.height);
    // Row numbers count up from the first row made, while spectrum.row() is asked by age, with 0
    // for the newest. `number` must be below rows_made(), or the unsigned subtraction wraps.
    paint_row(spectrum.row(spectrum.rows_made() - 1 - number), min_db, range_db, palette, taps,
              image_row(image, first_slot));
    painted(first_slot);
    for (uint64_t pixel_row = first + 1; pixel_row < end; ++pixel_row) {
        const int slot = waterfall_slot(pixel_row, image.height);
        std::copy_n(image_row(image, first_slot), image.width, image_row(image, slot));
        painted(slot);
    }
}

// The whole picture of the newest rows, on the background where rows are missing.
void paint_waterfall(const SpectrumAnalyzer& spectrum, float min_db, float range_db,
                     const std::array<uint32_t, 256>& palette, const WaterfallPicture& picture,
                     std::span<const WaterfallColumn> columns, RgbaImage& image) {
    image.width = picture.width;
    image.height = picture.height;
    const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    // Four bytes per pixel. The resize may move the buffer, so the pixel pointer is taken after
    // it.
    image.pixels.resize(count * 4);
    auto* pixels = reinterpret_cast<uint32_t*>(image.pixels.data());
    std::fill(pixels, pixels + count, kBackground);
    // kWaterfallRows rows fill the ring exactly once; older ones would only be painted over by
    // newer ones.
    const uint64_t held = std::min<uint64_t>(spectrum.rows_held(), kWaterfallRows);
    // The callback does nothing here because the caller gets the finished image and can upload it
    // whole.
    for (uint64_t number = spectrum.rows_made() - held; number < spectrum.rows_made(); ++number)
        paint_spectrum_row(spectrum, number, min_db, range_db, palette, columns, image, [](int) {});
}

// The picture's size in screen pixels: the block's edges rounded the way the rasteriser rounds
// them, so each texel lands on one pixel.
WaterfallPicture waterfall_picture(const Block& block) {
    // Framebuffer pixels per ImGui point, above 1 on high-density displays.
    const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    const auto pixels = [](float from, float to, float s) {
        // Rounds each edge and subtracts, instead of rounding the length: from 10.4 to 20.6 covers
        // 21 - 10 = 11 pixels, though the length of 10.2 would round to 10. The minimum of 1
        // matters because waterfall_slot takes a remainder by the height.
        return std::max(static_cast<int>(std::lround(to * s) - std::lround(from * s)), 1);
    };
    return {pixels(block.top_left.x, block.right(), scale.x),
            pixels(block.scale_bottom(), block.bottom(), scale.y), block.range.left,
            block.range.right};
}

} // namespace

// Brings the texture up to date in one of three ways: nothing to do, only the new rows painted and
// uploaded, or everything repainted. The image in `state` is kept between calls, since the second
// way adds to what it already holds.
void update_waterfall_texture(WaterfallState& state, const SpectrumAnalyzer& spectrum,
                              const WaterfallColours& colours, const TextureUploads& textures,
                              const WaterfallPicture& picture) {
    const uint64_t rows = spectrum.rows_made();
    const std::optional<uint64_t> drawn = state.rows_drawn;
    // A texture handle of 0 means none has been uploaded yet. New colours or a new picture make
    // every pixel already painted wrong, so they rule out the short ways.
    const bool same_picture =
        state.texture != 0 && state.picture == picture && state.colours == colours;
    if (same_picture && drawn == rows) return;
    const std::array<uint32_t, 256> palette = build_palette_table(palette_stops(colours.palette));
    // *drawn < rows fails if the row counter went back, for example after a restart of the
    // analyzer, and then the whole picture is repainted. A gap of kWaterfallRows or more replaces
    // the whole ring anyway, so adding row by row would gain nothing.
    const bool only_new_rows = same_picture && drawn && *drawn < rows &&
                               rows - *drawn < static_cast<uint64_t>(kWaterfallRows);
    if (only_new_rows) {
        // state.columns is still right here, as it was filled for this same picture at the last
        // full repaint.
        for (uint64_t number = *drawn; number < rows; ++number)
            paint_spectrum_row(spectrum, number, colours.min_db, colours.range_db, palette,
                               state.columns, state.image, [&](int slot) {
                                   textures.update_rows(state.texture, state.image, slot, 1);
                               });
    } else {
        fill_columns(picture, state.columns);
        paint_waterfall(spectrum, colours.min_db, colours.range_db, palette, picture, state.columns,
                        state.image);
        // Passes the old handle in and keeps the one returned, which later row updates and
        // draw_waterfall_image use.
        state.texture = textures.upload(state.texture, state.image);
        state.picture = picture;
        state.colours = colours;
    }
    // Set on both paths. It is the first row still to paint next time, and draw_waterfall_image
    // derives the newest slot from it.
    state.rows_drawn = rows;
}

namespace {

// The ring from its newest pixel row down: the rows from that row to the image's end, then
// the rows above it, each texel on one screen pixel.
void draw_waterfall_image(ImDrawList* list, const Block& block, const WaterfallState& state) {
    // Uses the size stored with the texture, so update_waterfall_texture must have run for this
    // block first.
    const WaterfallPicture& picture = state.picture;
    const uint64_t pixel_rows = pixel_rows_before(state.rows_drawn.value_or(0), picture.height);
    // Before the first pixel row there is no newest one, and pixel_rows - 1 would wrap; slot 0
    // then shows the background image unsplit.
    const int newest = pixel_rows == 0 ? 0 : waterfall_slot(pixel_rows - 1, picture.height);
    const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    // Snaps the corner to a whole pixel and derives the far edges from the picture's size, so that
    // texels and pixels stay one to one.
    const float left = std::round(block.top_left.x * scale.x) / scale.x;
    const float right = left + static_cast<float>(picture.width) / scale.x;
    const float top = std::round(block.scale_bottom() * scale.y) / scale.y;
    // With a height of 300 and the newest row in slot 100, slots 100 to 299 fill the upper 200
    // pixels and slots 0 to 99 the 100 below.
    const float split = top + static_cast<float>(picture.height - newest) / scale.y;
    const float bottom = top + static_cast<float>(picture.height) / scale.y;
    const float v_newest = static_cast<float>(newest) / static_cast<float>(picture.height);
    const auto texture = reinterpret_cast<ImTextureID>(state.texture);
    draw_opaque_image(list, texture, ImVec2(left, top), ImVec2(right, split),
                      ImVec2(0.0f, v_newest), ImVec2(1.0f, 1.0f));
    // With the newest row in slot 0 the first image already covers everything, and the second
    // would have no height.
    if (newest > 0)
        draw_opaque_image(list, texture, ImVec2(left, split), ImVec2(right, bottom),
                          ImVec2(0.0f, 0.0f), ImVec2(1.0f, v_newest));
}

// The spectrum's translucent bars lie on the band's plain background, so their blended colours
// are known here: drawn opaque in them, a software renderer need not read the pixels below.
// Where neighbouring bars overlap (bins closer than a bar's width) the strip shared by both
// gets the colour of the bar blended twice. The outer halves of the end bars stick out of the
// band over whatever lies beside it, so they stay blended.
void draw_band_bars(ImDrawList* list, const Block& block, std::span<const ImVec2> tops) {
    constexpr float kHalf = 1.0f;
    constexpr float kFar = 1.0e6f;
    const float base = block.scale_top();
    const ImU32 bar = rgb(0x38BDF8, 36);
    const ImU32 once = over(bar, kBandBackground);
    const ImU32 twice = over(bar, once);
    // Limits only x; kFar leaves the vertical direction to the clip rectangle already in force.
    list->PushClipRect(ImVec2(block.top_left.x, -kFar), ImVec2(block.right(), kFar), true);
    // Switches the drawing state for the shapes that follow, until the reset below. Without that
    // reset, later translucent shapes such as the peak line would be drawn in the opaque state
    // too.
    list->AddCallback(opaque_shapes_command, nullptr);
    draw_bars(list, tops, base, 2.0f * kHalf, once);
    // Bars at x 10 and 11.5 reach to 11 and from 10.5, so they share the strip from 10.5 to 11. It
    // starts at the larger y, the lower of the two tops, because above that only one bar is
    // present.
    for (size_t i = 1; i < tops.size(); ++i) {
        const float left = tops[i].x - kHalf;
        const float right = tops[i - 1].x + kHalf;
        if (right > left)
            list->AddRectFilled(ImVec2(left, std::max(tops[i].y, tops[i - 1].y)),
                                ImVec2(right, base), twice);
    }
    list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    list->PopClipRect();
    // first() and last() must not ask for more bars than there are; with no bars this is 0.
    const size_t ends = std::min<size_t>(tops.size(), 2);
    // Clips to the area left of the band, so the redrawn end bars show only where they stick out
    // and do not darken the opaque ones inside.
    list->PushClipRect(ImVec2(-kFar, -kFar), ImVec2(block.top_left.x, kFar), true);
    draw_bars(list, tops.first(ends), base, 2.0f * kHalf, bar);
    list->PopClipRect();
    list->PushClipRect(ImVec2(block.right(), -kFar), ImVec2(kFar, kFar), true);
    draw_bars(list, tops.last(ends), base, 2.0f * kHalf, bar);
    list->PopClipRect();
}

void draw_spectrum(ImDrawList* list, const Block& block, const WaterfallInput& input) {
    const SpectrumAnalyzer& spectrum = input.spectrum;
    std::vector<ImVec2> smoothed, peaks;
    smoothed.reserve(kUsedBins);
    peaks.reserve(kUsedBins);
    for (int bin = kFirstBin; bin <= kLastBin; ++bin) {
        const float hz = static_cast<float>(bin) * kBinWidth;
        // Keeps one bin beyond each edge when zoomed, so the lines run up to the edge instead of
        // ending at the last bin inside.
        if (hz < block.range.left - kBinWidth || hz > block.range.right + kBinWidth) continue;
        const float x = block.x_of(hz);
        smoothed.emplace_back(
            x, spectrum_y(block, amplitude_db(spectrum.smoothed()[bin]), input.settings));
        peaks.emplace_back(
            x, spectrum_y(block, amplitude_db(spectrum.peak_hold()[bin]), input.settings));
    }
    // Bars first, then the peak line, then the smoothed line, which stays readable on top of both.
    draw_band_bars(list, block, smoothed);
    list->AddPolyline(peaks.data(), static_cast<int>(peaks.size()), IM_COL32(250, 204, 21, 110), 0,
                      1.0f);
    list->AddPolyline(smoothed.data(), static_cast<int>(smoothed.size()), rgb(0x38BDF8), 0, 1.6f);
}

void draw_scale(ImDrawList* list, const Block& block, const AppFonts& fonts) {
    fill_opaque_rect(list, ImVec2(block.top_left.x, block.scale_top()),
                     ImVec2(block.right(), block.scale_bottom()), rgb(0x141A28));
    const float step = tick_step(block.range.right - block.range.left);
    // Starts at the first multiple of the step inside the range: from 320 Hz with a step of 50
    // that is ceil(6.4) * 50 = 350.
    for (float hz = std::ceil(block.range.left / step) * step; hz <= block.range.right;
         hz += step) {
        const float x = block.x_of(hz);
        const float major_step = 5.0f * step;
        // Every fifth step is major and gets a label: with a step of 50, 500 qualifies and 350
        // does not, being 100 away from 250. The half-hertz tolerance absorbs rounding from the
        // repeated addition.
        const bool major = std::fabs(hz - std::round(hz / major_step) * major_step) < 0.5f;
        list->AddLine(ImVec2(x, block.scale_top()),
                      ImVec2(x, block.scale_top() + (major ? 7.0f : 4.0f)), rgb(0x8C98AC), 1.0f);
        if (!major) continue;
        char label[16];
        std::snprintf(label, sizeof label, "%.0f", static_cast<double>(hz));
        const ImVec2 size = text_size(fonts.ui, 11.0f, label);
        const float left = scale_label_left(x, size.x, block.top_left.x, block.right());
        draw_text(list, fonts.ui, 11.0f, ImVec2(left, block.scale_bottom() - 2.0f - size.y),
                  rgb(0x8C98AC), label);
    }
}

void draw_markers(ImDrawList* list, const Block& block, const WaterfallInput& input,
                  const AppFonts& fonts) {
    const WaterfallSettings& settings = input.settings;
    const ImVec2 top = block.top_left;
    // At least 8 Hz wide, so a narrow bandwidth still shows as a band around the line.
    const float half_band = std::max(settings.bandwidth_hz, 8.0f) / 2.0f;
    list->AddRectFilled(ImVec2(block.x_of(input.rx_hz - half_band), top.y),
                        ImVec2(block.x_of(input.rx_hz + half_band), block.bottom()),
                        rgb(0xFBBF24, 26));
    const float rx = block.x_of(input.rx_hz);
    list->AddLine(ImVec2(rx, top.y), ImVec2(rx, block.bottom()), rgb(0xFBBF24), 1.5f);
    const float middle = (block.scale_top() + block.scale_bottom()) / 2.0f;
    if (settings.afc) {
        list->AddLine(ImVec2(block.x_of(input.afc_center_hz - settings.afc_global_hz), middle),
                      ImVec2(block.x_of(input.afc_center_hz + settings.afc_global_hz), middle),
                      rgb(0x4ADE80, 140), 2.0f);
        const float centre = block.x_of(input.afc_center_hz);
        list->AddLine(ImVec2(centre, block.scale_top()), ImVec2(centre, block.scale_bottom()),
                      rgb(0x4ADE80), 1.0f);
    }
    if (input.tx_marker_hz) {
        const float tx = block.x_of(*input.tx_marker_hz);
        list->AddLine(ImVec2(tx, block.scale_top()), ImVec2(tx, block.scale_bottom()),
                      rgb(0xF87171), 4.0f);
    }
    if (settings.squelch_on) {
        // Uses the same mapping as the spectrum, so the line can be compared directly with the
        // curve and follows the pointer while it is dragged.
        const float y = spectrum_y(block, settings.squelch_db, settings);
        list->AddLine(ImVec2(top.x, y), ImVec2(block.right(), y), rgb(0xFBBF24), 1.0f);
    }
    // The skimmer labels stop short of the zoom label, which is drawn last on its own backing
    // so that neither they nor the spectrum's peaks run through it.
    char zoom_label[32];
    // Measured before the skimmer loop because its width sets where those labels are cut off.
    std::snprintf(zoom_label, sizeof zoom_label, "Zoom 1:%u", settings.zoom);
    const ImVec2 zoom_size = text_size(fonts.ui, 11.0f, zoom_label);
    const ImVec2 zoom_min(block.right() - 8.0f - zoom_size.x, top.y + 4.0f);
    const ImVec4 label_clip(top.x, top.y, zoom_min.x - 6.0f, block.bottom());
    for (const SkimmerMarker& channel : input.skimmer) {
        const float x = block.x_of(channel.frequency_hz);
        // When zoomed, channels outside the visible range are skipped; x_of would place them
        // beside the block.
        if (x < top.x || x > block.right()) continue;
        list->AddTriangleFilled(ImVec2(x - 5.0f, top.y + 4.0f), ImVec2(x + 5.0f, top.y + 4.0f),
                                ImVec2(x, top.y + 14.0f), rgb(0x4ADE80));
        // The last ten characters, trimmed.
        std::string_view tail = utf8_last_characters(channel.text, 10);
        while (!tail.empty() && tail.front() == ' ') tail.remove_prefix(1);
        while (!tail.empty() && tail.back() == ' ') tail.remove_suffix(1);
        // Start and end are passed because `tail` is a view into a longer text and need not end in
        // a zero.
        list->AddText(font_at(fonts.ui, 11.0f), 11.0f, ImVec2(x + 7.0f, top.y + 2.0f),
                      rgb(0xBEF2C8), tail.data(), tail.data() + tail.size(), 0.0f, &label_clip);
    }
    list->AddRectFilled(ImVec2(zoom_min.x - 3.0f, zoom_min.y - 1.0f),
                        ImVec2(zoom_min.x + zoom_size.x + 3.0f, zoom_min.y + zoom_size.y + 1.0f),
                        kBandBackground, 3.0f);
    draw_text(list, fonts.ui, 11.0f, zoom_min, rgb(0x8C98AC), zoom_label);
}

void draw_pointer(ImDrawList* list, const Block& block, const AppFonts& fonts) {
    const float x = ImGui::GetIO().MousePos.x;
    list->AddLine(ImVec2(x, block.top_left.y), ImVec2(x, block.bottom()),
                  IM_COL32(255, 255, 255, 50), 1.0f);
    char label[32];
    std::snprintf(label, sizeof label, "%.0f Hz", static_cast<double>(block.frequency_at(x)));
    const ImVec2 size = text_size(fonts.ui, 12.0f, label);
    draw_text(list, fonts.ui, 12.0f, ImVec2(x + 6.0f, block.scale_top() - 2.0f - size.y),
              IM_COL32_WHITE, label);
}

// One bin for every 40 points the wheel turned; the remainder waits for more movement.
std::optional<float> wheel_tuning(float& accumulator, float rx_hz) {
    // The accumulator belongs to the caller and lives across frames. 30 points do nothing yet; 60
    // more make 90, which gives two bins and leaves 10.
    accumulator += wheel_points();
    float rx = rx_hz;
    bool stepped = false;
    while (std::fabs(accumulator) >= 40.0f) {
        const float direction = accumulator > 0.0f ? 1.0f : -1.0f;
        // At the edge of the tuning range the frequency stays put but the movement is still used
        // up, so turning back responds at once.
        rx = std::clamp(rx + direction * kBinWidth, kMinTuneHz, kMaxTuneHz);
        accumulator -= direction * 40.0f;
        stepped = true;
    }
    if (!stepped) return std::nullopt;
    return rx;
}

// The IsItem calls refer to the item submitted last, so this must follow the block's invisible
// button with no other item in between.
WaterfallActions pointer_actions(const WaterfallInput& input, WaterfallState& state,
                                 const Block& block, bool hovered) {
    const WaterfallSettings& settings = input.settings;
    WaterfallActions actions;
    if (hovered && settings.wheel_tuning)
        actions.wheel_tune_hz = wheel_tuning(state.wheel_accumulator, input.rx_hz);
    const ImVec2 p = ImGui::GetIO().MousePos;
    // An active item stays active when the pointer leaves it, so the drag goes on outside the
    // block. A threshold of 0 lets a Shift press count before the pointer has moved.
    if (shift_held() && ImGui::IsItemActive() &&
        ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) {
        // spectrum_y solved for the level: with min_db -100, range_db 50 and a spectrum 106 points
        // high, a pointer 50 points above the scale gives -70 dB. The level is limited to -120 to
        // 0, not to the visible range.
        actions.squelch_db = std::clamp(
            settings.colours.min_db + (block.scale_top() - p.y) / (block.spectrum_height - 6.0f) *
                                          (settings.colours.range_db + 10.0f),
            -120.0f, 0.0f);
        return actions;
    }
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left) && !shift_held()) {
        // Ctrl with the left button does the same as a plain right click below.
        if (ctrl_held()) {
            actions.tx_marker_hz = block.frequency_at(p.x);
            return actions;
        }
        // Passed along with the frequency so that the caller can tell a click on the scale from
        // one on the spectrum or the image.
        const bool on_scale = p.y >= block.scale_top() && p.y <= block.scale_bottom();
        actions.tune = TuningClick{block.frequency_at(p.x), on_scale};
    } else if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
        actions.tx_marker_hz = block.frequency_at(p.x);
    }
    return actions;
}

} // namespace

std::array<uint32_t, 256> build_palette_table(std::span<const PaletteStop> stops) {
    std::array<uint32_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const float t = static_cast<float>(i) / 255.0f;
        // Finds the pair of stops around t. The loop ends with k + 1 still a valid index, which is
        // why two stops are the minimum. Entry 153 has t = 0.6; in kOcean that lies between 0.55
        // and 0.78, f is about 0.217 and green comes to 180.
        size_t k = 0;
        while (k + 2 < stops.size() && t > stops[k + 1].position) ++k;
        const PaletteStop& a = stops[k];
        const PaletteStop& b = stops[k + 1];
        const float gap = b.position - a.position;
        // Two stops at the same position would divide by zero; the first one's colour is taken.
        const float f = gap == 0.0f ? 0.0f : std::clamp((t - a.position) / gap, 0.0f, 1.0f);
        table[i] = IM_COL32(channel_between(a.red, b.red, f), channel_between(a.green, b.green, f),
                            channel_between(a.blue, b.blue, f), 255);
    }
    return table;
}

// A number without a palette of its own falls back to kOcean. The spans point at constants, so
// they stay valid for the whole run.
std::span<const PaletteStop> palette_stops(uint64_t palette) {
    switch (palette) {
    case 1:
        return kFire;
    case 2:
        return kGreen;
    case 3:
        return kGrey;
    default:
        return kOcean;
    }
}

FrequencyRange visible_range(float rx_freq, uint32_t zoom) {
    // Zoom 0 and 1 both mean the full band, which also keeps 0 out of the division below.
    if (zoom < 2) return {kMinTuneHz, kMaxTuneHz};
    const float span = kFullSpanHz / static_cast<float>(zoom);
    // Centres the range on the receive frequency but shifts it at the band's edges instead of
    // shortening it, so near an edge the receive marker moves off centre.
    const float left = std::min(std::max(rx_freq - span / 2.0f, kMinTuneHz), kMaxTuneHz - span);
    return {left, left + span};
}

float tick_step(float span) {
    // The limits themselves belong to the finer step: a span of exactly 1200 Hz gets ticks every
    // 50.
    if (span > 1200.0f) return 100.0f;
    if (span > 400.0f) return 50.0f;
    return 10.0f;
}

float scale_label_left(float tick_x, float width, float block_left, float block_right) {
    // Centres the label on its tick and pushes it inside the block: 30 wide at tick 5 would start
    // at -10 and starts at 0 instead. If the label is wider than the block, the left edge wins and
    // its start stays visible.
    return std::max(block_left, std::min(tick_x - width / 2.0f, block_right - width));
}

uint64_t pixel_rows_before(uint64_t row_number, int height) {
    // Multiplies before dividing, so rounding does not add up and kWaterfallRows rows take exactly
    // `height` pixel rows. At three quarters of kWaterfallRows, rows 0 to 4 begin at pixel rows 0,
    // 0, 1, 2 and 3, so row 0 gets none.
    return row_number * static_cast<uint64_t>(height) / kWaterfallRows;
}

int waterfall_slot(uint64_t pixel_row, int height) {
    // Fills the ring upwards, so reading down from the newest slot goes back in time. At a height
    // of 300, pixel row 0 goes to slot 299, row 299 to slot 0 and row 300 to slot 299 again.
    return height - 1 - static_cast<int>(pixel_row % static_cast<uint64_t>(height));
}

// Paints the same full picture as a complete repaint in update_waterfall_texture, but without a
// texture or any state kept between calls.
void render_waterfall(const SpectrumAnalyzer& spectrum, float min_db, float range_db,
                      const std::array<uint32_t, 256>& palette, const WaterfallPicture& picture,
                      RgbaImage& image) {
    std::vector<WaterfallColumn> columns;
    fill_columns(picture, columns);
    paint_waterfall(spectrum, min_db, range_db, palette, picture, columns, image);
}

WaterfallActions show_waterfall_view(const WaterfallInput& input, WaterfallState& state,
                                     const TextureUploads& textures, const AppFonts& fonts,
                                     float height_limit) {
    Block block;
    // Read before the invisible button, which moves the cursor on.
    block.top_left = ImGui::GetCursorScreenPos();
    block.width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // A width of 800 asks for 360 points; a limit of 300 cuts that to 300, and a limit of 50 only
    // to 120.
    block.height = std::min(std::clamp(0.45f * block.width, 200.0f, 440.0f),
                            std::max(height_limit, kMinimumBlockHeight));
    block.spectrum_height = std::max(0.36f * block.height, 70.0f);
    block.range = visible_range(input.rx_hz, input.settings.zoom);
    // Must come before draw_waterfall_image, which draws from the texture, picture and row count
    // this leaves in `state`.
    update_waterfall_texture(state, input.spectrum, input.settings.colours, textures,
                             waterfall_picture(block));

    // One item takes the mouse for the whole block. The flags are needed because an invisible
    // button answers only to the left button by default.
    ImGui::InvisibleButton("waterfall", ImVec2(block.width, block.height),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Only the spectrum band needs the block's background: the scale strip and the waterfall
    // image cover the rest, and a software renderer pays for every covered pixel.
    fill_opaque_rect(list, block.top_left, ImVec2(block.right(), block.scale_top()),
                     kBandBackground, 8.0f, ImDrawFlags_RoundCornersTop);
    draw_waterfall_image(list, block, state);
    draw_spectrum(list, block, input);
    draw_scale(list, block, fonts);
    // After the image, the spectrum and the scale, since the markers run across all three.
    draw_markers(list, block, input, fonts);
    if (hovered) draw_pointer(list, block, fonts);
    // The help waits until the pointer rests, so it does not cover the band while tuning.
    if (pointer_resting_on_item(kTooltipDelaySeconds))
        ImGui::SetTooltip("%s", text(Text::WaterfallTooltip, input.settings.english));
    // Runs after the drawing, so a change asked for here is not yet visible in this frame.
    return pointer_actions(input, state, block, hovered);
}

} // namespace velkor

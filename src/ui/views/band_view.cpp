// The band's waterfall: painted whole into its texture when a row comes or the view moves;
// above its scale the band map of the calls heard.
#include "ui/views/band_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "ui/views/waterfall_view.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/widgets.h"

namespace velkor {

namespace {

// Draws one frame of a zoomable band waterfall and reports a click on it. show_band_view first
// settles the view's edges from the wheel and the drag, then places the call labels, resolves a
// click against them, repaints the picture if needed and draws. That order matters, since
// placement, hit test and painting all read the same edges in BandViewState. Frequencies are
// offsets in hertz from the band's centre, which is added only for labels and scale steps. The
// picture is kept as an image and a texture, so a frame with no new row and no changed view reuses
// it.
constexpr float kScaleHeight = 22.0f;
// The picture's height holds this many rows, so it does not stretch as the first rows come.
constexpr size_t kRowsShown = 240;
constexpr float kMinimumSpanHz = 400.0f;
constexpr float kWheelZoom = 1.25f;
// A click this many pixels beside a signal's line still picks it.
constexpr float kPickPixels = 6.0f;
// The colours span this much above the band's noise, which sits a little above black.
constexpr float kRangeDb = 45.0f;
// Taken off the median, so a value at the noise level lands at 5 / 45 of the range, palette entry
// 28 rather than 0.
constexpr float kFloorMarginDb = 5.0f;
// The band map: lanes of call labels over the scale, a small gap between labels in a lane.
constexpr float kCallFontSize = 12.0f;
constexpr float kLaneHeight = 15.0f;
constexpr float kTickHeight = 3.0f;
// With three lanes this is 3 * 15 + 3 + 1 = 49 pixels; the odd pixel stays free above the top
// lane.
constexpr float kBandMapHeight = kBandMapLanes * kLaneHeight + kTickHeight + 1.0f;
constexpr float kLabelPadding = 3.0f; // each side of a label's text
constexpr float kLabelGap = 4.0f;

// Partially sorts a copy, as the row is read-only; unlike a mean, the median is hardly moved by a
// few strong signals. An even count gives the upper of the two middle values, index 2 of 4. The
// row must not be empty, since the result is read through the iterator.
float median_db(std::span<const float> row) {
    std::vector<float> values(row.begin(), row.end());
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Each pixel the strongest column it covers, so a narrow signal shows at any zoom.
void paint(const BandViewInput& input, BandViewState& state, int width, int height) {
    // The image's size also records the size last painted, which show_band_view compares, so it is
    // set even when there are no rows.
    state.image.width = width;
    state.image.height = height;
    // Zeroed pixels are fully transparent and remain below the oldest row, where the loop stops
    // early.
    state.image.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    if (input.rows.empty()) return;
    const std::array<uint32_t, 256> palette = build_palette_table(palette_stops(input.palette));
    // The first row's length serves for every row, so all rows must have the same number of
    // columns.
    const size_t columns = input.rows.front().size();
    const float band = input.high_hz - input.low_hz;
    // The newest row sets the floor for the whole picture, so older rows are recoloured against
    // the current noise at each repaint.
    const float floor_db = median_db(input.rows.front()) - kFloorMarginDb;
    const auto column_of = [&](float hz) {
        // With 4800 columns over -24000 to 24000 Hz, 50 Hz falls in column 2405. The upper edge
        // would give 4800, one past the end, hence the clamp.
        const float at = (hz - input.low_hz) / band * static_cast<float>(columns);
        return static_cast<size_t>(std::clamp(at, 0.0f, static_cast<float>(columns - 1)));
    };
    const float hz_per_pixel = (state.right_hz - state.left_hz) / static_cast<float>(width);
    for (int y = 0; y < height; ++y) {
        // At a height of 480 each row is two pixels tall: y = 100 shows row 50.
        const size_t age = static_cast<size_t>(y) * kRowsShown / static_cast<size_t>(height);
        if (age >= input.rows.size()) break;
        const std::span<const float> row = input.rows[age];
        uint32_t* out =
            reinterpret_cast<uint32_t*>(state.image.pixels.data()) + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const float left = state.left_hz + hz_per_pixel * static_cast<float>(x);
            const size_t first = column_of(left);
            // Zoomed in, a pixel can lie within a single column; last then equals first and the
            // loop below does not run.
            const size_t last = std::max(first, column_of(left + hz_per_pixel));
            float most = row[first];
            for (size_t c = first + 1; c <= last; ++c) most = std::max(most, row[c]);
            // With the floor at -100 dB, -77.5 dB gives 0.5 and palette entry 127; values beyond
            // either end take the end colour.
            const float level = std::clamp((most - floor_db) / kRangeDb, 0.0f, 1.0f);
            out[x] = palette[static_cast<size_t>(level * 255.0f)];
        }
    }
}

void draw_scale(ImDrawList* list, ImVec2 top_left, float width, const BandViewInput& input,
                const BandViewState& state, const AppFonts& fonts) {
    const float span = state.right_hz - state.left_hz;
    // About eight labels across, on round steps.
    const float rough = span / 8.0f;
    // A span of 48000 Hz gives rough = 6000 and power = 1000; 10 is the first factor to reach it,
    // so the step is 10000 Hz.
    const float power = std::pow(10.0f, std::floor(std::log10(rough)));
    float step = power;
    for (const float factor : {1.0f, 2.0f, 5.0f, 10.0f})
        if (power * factor >= rough) {
            step = power * factor;
            break;
        }
    // Steps on round radio frequencies, not round offsets.
    const double centre = input.centre_hz.value_or(0.0);
    // The first multiple of the step inside the view. Doubles are needed here: a float holds whole
    // hertz only up to about 16.8 MHz.
    const double first_rf = std::ceil((centre + state.left_hz) / step) * step;
    for (double rf = first_rf; rf <= centre + state.right_hz; rf += step) {
        const float offset = static_cast<float>(rf - centre);
        const float x = top_left.x + (offset - state.left_hz) / span * width;
        list->AddLine(ImVec2(x, top_left.y + kScaleHeight - 6.0f),
                      ImVec2(x, top_left.y + kScaleHeight), rgb(0x8C98AC), 1.0f);
        char label[32];
        band_scale_label(label, sizeof label, offset, input.centre_hz, step);
        const ImVec2 size = text_size(fonts.ui, 11.0f, label);
        const float left = scale_label_left(x, size.x, top_left.x, top_left.x + width);
        draw_text(list, fonts.ui, 11.0f, ImVec2(left, top_left.y + 3.0f), rgb(0x8C98AC), label);
    }
}

// Where a label is drawn on the band map, whose top left corner is `map_top_left`: its lane
// counted up from the ticks along the map's bottom.
ImRect label_rect(ImVec2 map_top_left, const PlacedCall& label) {
    // Lane 0 starts 49 - 3 - 15 = 31 pixels below the map's top and lane 2 starts 1 pixel below
    // it.
    const float top = map_top_left.y + kBandMapHeight - kTickHeight -
                      static_cast<float>(label.lane + 1) * kLaneHeight;
    const float left = map_top_left.x + label.left;
    return {left, top, left + label.width, top + kLaneHeight - 1.0f};
}

// The band map's lanes, lane 0 at the bottom next to the scale; each call with a tick at its
// exact frequency on the scale's top edge.
void draw_band_map(ImDrawList* list, ImVec2 top_left, float width, const BandViewInput& input,
                   std::span<const PlacedCall> placed, const BandViewState& state,
                   const AppFonts& fonts) {
    const float bottom = top_left.y + kBandMapHeight;
    list->AddRectFilled(top_left, ImVec2(top_left.x + width, bottom), rgb(0x0B1019));
    const float span = state.right_hz - state.left_hz;
    for (const PlacedCall& label : placed) {
        // The index refers to the calls that were laid out, so `placed` must come from this same
        // input.
        const BandCall& call = input.calls[label.index];
        const ImU32 colour = call.checked ? rgb(0xFBBF24) : rgb(0x8C98AC);
        // The tick marks the true frequency even where the label was pushed inwards from the
        // view's edge.
        const float x = top_left.x + (call.offset_hz - state.left_hz) / span * width;
        list->AddLine(ImVec2(x, bottom - kTickHeight), ImVec2(x, bottom), colour, 1.0f);
        const ImRect box = label_rect(top_left, label);
        list->AddRectFilled(box.Min, box.Max, rgb(0x181F2D), 3.0f);
        draw_text(list, fonts.ui, kCallFontSize,
                  ImVec2(box.Min.x + kLabelPadding, box.Min.y + 1.0f), colour, call.call);
    }
}

// The call whose label is under the pointer, if any.
const BandCall* call_under(ImVec2 pointer, ImVec2 map_top_left, const BandViewInput& input,
                           std::span<const PlacedCall> placed) {
    // Tests the same rectangles that are drawn. Labels never overlap, so the first match is the
    // only one. The result points into the caller's calls.
    for (const PlacedCall& label : placed)
        if (label_rect(map_top_left, label).Contains(pointer)) return &input.calls[label.index];
    return nullptr;
}

} // namespace

// Greedy placement: each call in order of priority takes the lowest free lane and is never moved
// afterwards. The result is therefore in order of priority, not of frequency.
std::vector<PlacedCall> place_band_calls(std::span<const BandCall> calls, BandRange view,
                                         float width,
                                         const std::function<float(std::string_view)>& text_width) {
    // Checked calls claim their places first; among equals the input's order (the most
    // recent first) decides.
    std::vector<size_t> order;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].offset_hz >= view.left_hz && calls[i].offset_hz <= view.right_hz)
            order.push_back(i);
    // The sort must be stable, or calls with the same checked flag would lose their
    // most-recent-first order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return calls[a].checked > calls[b].checked; });
    const float span = view.right_hz - view.left_hz;
    std::vector<PlacedCall> placed;
    for (const size_t i : order) {
        const float label_width = text_width(calls[i].call) + 2.0f * kLabelPadding;
        const float x = (calls[i].offset_hz - view.left_hz) / span * width;
        // A label 52 pixels wide for a call at x = 10 would start at -16 and is moved to 0. The
        // inner max keeps the clamp's bounds in order when a label is wider than the view.
        const float left =
            std::clamp(x - label_width / 2.0f, 0.0f, std::max(width - label_width, 0.0f));
        for (int lane = 0; lane < kBandMapLanes; ++lane) {
            // The gap is asked for on both sides: next to a label covering 0 to 52, another in the
            // same lane must start at 56 or later.
            const bool free = std::ranges::none_of(placed, [&](const PlacedCall& other) {
                return other.lane == lane && left < other.left + other.width + kLabelGap &&
                       other.left < left + label_width + kLabelGap;
            });
            if (!free) continue;
            placed.push_back({i, left, label_width, lane});
            break;
        }
    }
    return placed;
}

// Keeps `at_hz` at the same share of the width. Zooming -10000 to 10000 by 1.25 around 5000 gives
// a span of 16000 and a share of 0.75, so the view becomes -7000 to 9000. The range must not be
// empty, and the band must be at least kMinimumSpanHz wide for the clamp's bounds to be in order.
BandRange zoom_band_range(BandRange range, float factor, float at_hz, float low_hz, float high_hz) {
    const float span =
        std::clamp((range.right_hz - range.left_hz) / factor, kMinimumSpanHz, high_hz - low_hz);
    const float share = (at_hz - range.left_hz) / (range.right_hz - range.left_hz);
    const float left = at_hz - share * span;
    // A pan by zero only pushes the range back inside the band, which may shift the point under
    // the pointer near an edge.
    return pan_band_range({left, left + span}, 0.0f, low_hz, high_hz);
}

// Stops at the band's edge without narrowing the view: in a band of -24000 to 24000, moving 10000
// to 20000 by 8000 gives 14000 to 24000. The range must be no wider than the band.
BandRange pan_band_range(BandRange range, float hz, float low_hz, float high_hz) {
    const float span = range.right_hz - range.left_hz;
    const float left = std::clamp(range.left_hz + hz, low_hz, high_hz - span);
    return {left, left + span};
}

void band_scale_label(char* out, size_t size, float offset_hz, std::optional<double> centre_hz,
                      float step_hz) {
    // As many decimals of a kHz as the step needs.
    const int decimals = step_hz >= 1000.0f ? 0 : step_hz >= 100.0f ? 1 : 2;
    // With a centre of 14030000 Hz, an offset of 500 and a step of 100 this writes 14030.5;
    // without a centre it writes +0.5, the sign marking an offset.
    if (centre_hz)
        std::snprintf(out, size, "%.*f", decimals, (*centre_hz + offset_hz) / 1e3);
    else
        std::snprintf(out, size, "%+.*f", decimals, static_cast<double>(offset_hz) / 1e3);
}

BandViewActions show_band_view(const BandViewInput& input, BandViewState& state,
                               const TextureUploads& textures, const AppFonts& fonts,
                               float height) {
    // A fresh state has both edges at 0 and so opens on the whole band; a view that no longer fits
    // the current band is reset the same way.
    if (state.right_hz <= state.left_hz || state.left_hz < input.low_hz ||
        state.right_hz > input.high_hz) {
        state.left_hz = input.low_hz;
        state.right_hz = input.high_hz;
    }
    const ImVec2 map_top_left = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 64.0f);
    // Leaves at least 40 pixels for the picture under the band map and the scale.
    height = std::max(height, kBandMapHeight + kScaleHeight + 40.0f);
    // One item covers map, scale and picture. The IsItem queries below refer to the last item, so
    // no other widget may be added before them.
    ImGui::InvisibleButton("band_view", ImVec2(width, height));
    // Below the band map the scale and the picture, which keep the height left.
    const ImVec2 top_left(map_top_left.x, map_top_left.y + kBandMapHeight);
    height -= kBandMapHeight;
    const ImGuiIO& io = ImGui::GetIO();
    // Computed at each call, because zooming and panning change the edges in between.
    const auto hz_per_pixel = [&] { return (state.right_hz - state.left_hz) / width; };
    if (ImGui::IsItemHovered() && io.MouseWheel != 0.0f) {
        const float at = state.left_hz + (io.MousePos.x - top_left.x) * hz_per_pixel();
        // One notch up divides the span by 1.25; one notch down multiplies it by 1.25.
        const BandRange zoomed =
            zoom_band_range({state.left_hz, state.right_hz}, std::pow(kWheelZoom, io.MouseWheel),
                            at, input.low_hz, input.high_hz);
        state.left_hz = zoomed.left_hz;
        state.right_hz = zoomed.right_hz;
    }
    if (ImGui::IsItemActivated()) state.dragged = false;
    // Once set, this lasts until the next press, so a drag that returns to its start is still not
    // a click.
    if (ImGui::IsItemActive() && std::fabs(ImGui::GetMouseDragDelta(0).x) > 3.0f)
        state.dragged = true;
    // The sign makes the picture follow the pointer: at 48 Hz per pixel, 10 pixels to the right
    // move the view 480 Hz down.
    if (ImGui::IsItemActive() && state.dragged && io.MouseDelta.x != 0.0f) {
        const BandRange panned =
            pan_band_range({state.left_hz, state.right_hz}, -io.MouseDelta.x * hz_per_pixel(),
                           input.low_hz, input.high_hz);
        state.left_hz = panned.left_hz;
        state.right_hz = panned.right_hz;
    }
    // Placed after zoom and pan, so that the click below and the drawing use the labels of this
    // frame's view.
    const std::vector<PlacedCall> placed = place_band_calls(
        input.calls, {state.left_hz, state.right_hz}, width,
        [&](std::string_view call) { return text_size(fonts.ui, kCallFontSize, call).x; });
    // A click on a call's label picks the signal at its frequency, as a click on its line.
    BandViewActions actions;
    // True in the frame of the release; letting go outside the view picks nothing.
    if (ImGui::IsItemDeactivated() && !state.dragged && ImGui::IsItemHovered()) {
        const BandCall* call = call_under(io.MousePos, map_top_left, input, placed);
        actions.pick_hz =
            call ? call->offset_hz : state.left_hz + (io.MousePos.x - top_left.x) * hz_per_pixel();
        // The tolerance is constant on screen, so it grows in hertz when zoomed out: 288 Hz at 48
        // Hz per pixel.
        actions.pick_within_hz = kPickPixels * hz_per_pixel();
    }
    const int picture_width = static_cast<int>(width);
    const int picture_height = static_cast<int>(height - kScaleHeight);
    // Compares the view with what the texture shows, not with the last frame, so any cause of a
    // change is caught.
    const bool moved = state.painted_left_hz != state.left_hz ||
                       state.painted_right_hz != state.right_hz ||
                       state.image.width != picture_width || state.image.height != picture_height ||
                       state.palette != input.palette;
    // Painting visits every pixel, so it runs only when the result would differ. The fields below
    // must then record what was painted, or it would repeat each frame.
    if (state.texture == 0 || moved || state.rows_drawn != input.row_count) {
        paint(input, state, picture_width, picture_height);
        state.texture = textures.upload(state.texture, state.image);
        state.rows_drawn = input.row_count;
        state.painted_left_hz = state.left_hz;
        state.painted_right_hz = state.right_hz;
        state.palette = input.palette;
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    draw_band_map(list, map_top_left, width, input, placed, state, fonts);
    list->AddRectFilled(top_left, ImVec2(top_left.x + width, top_left.y + kScaleHeight),
                        rgb(0x101622));
    draw_scale(list, top_left, width, input, state, fonts);
    const ImVec2 image_top(top_left.x, top_left.y + kScaleHeight);
    // Drawn at the image's whole-pixel size rather than the item's fractional one, so the picture
    // is not stretched.
    list->AddImage(reinterpret_cast<ImTextureID>(state.texture), image_top,
                   ImVec2(image_top.x + static_cast<float>(picture_width),
                          image_top.y + static_cast<float>(picture_height)));
    if (input.main_hz && *input.main_hz >= state.left_hz && *input.main_hz <= state.right_hz) {
        const float x = top_left.x + (*input.main_hz - state.left_hz) / hz_per_pixel();
        list->AddLine(ImVec2(x, image_top.y), ImVec2(x, top_left.y + height), rgb(0xFBBF24), 1.0f);
        // Its radio frequency beside it, to the 10 Hz the channels are found to.
        char label[32];
        band_scale_label(label, sizeof label, *input.main_hz, input.centre_hz, 10.0f);
        const ImVec2 size = text_size(fonts.ui, 11.0f, label);
        const float left =
            scale_label_left(x + 4.0f + size.x / 2.0f, size.x, top_left.x, top_left.x + width);
        // A backing in the scale's colour keeps the text readable over the picture; it sits lower
        // than the span label drawn 4 pixels from the top.
        list->AddRectFilled(ImVec2(left - 2.0f, image_top.y + 20.0f),
                            ImVec2(left + size.x + 2.0f, image_top.y + 22.0f + size.y),
                            rgb(0x101622));
        draw_text(list, fonts.ui, 11.0f, ImVec2(left, image_top.y + 21.0f), rgb(0xFBBF24), label);
    }
    char zoom_label[32];
    std::snprintf(zoom_label, sizeof zoom_label, "%.1f kHz",
                  static_cast<double>(state.right_hz - state.left_hz) / 1e3);
    const ImVec2 size = text_size(fonts.ui, 11.0f, zoom_label);
    draw_text(list, fonts.ui, 11.0f, ImVec2(top_left.x + width - size.x - 8.0f, image_top.y + 4.0f),
              rgb(0xE2E8F0), zoom_label);
    return actions;
}

} // namespace velkor

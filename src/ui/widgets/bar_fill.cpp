// Bars commands read back as per-column spans.
#include "ui/widgets/bar_fill.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace velkor {

namespace {

// Rasterisers snap vertices to a grid of sub-pixels (8 bits in Mesa's) before testing pixel
// centres, so an edge a rounding error short of a centre still reaches it.
float snapped(float edge) {
    // Snapping works in both directions: an edge at 10.501 becomes 2688 / 256 = 10.5, so
    // first_pixel_from gives pixel 10, where the raw value would give 11.
    return std::round(edge * 256.0f) / 256.0f;
}

// The first pixel whose centre is at or past `edge`.
int first_pixel_from(float edge) {
    // Pixel n has its centre at n + 0.5. The same rounding serves both ends of a rectangle, so
    // bars that share an edge never share a pixel, and one that misses every centre comes out
    // empty: 2.6 to 3.4 gives 3 and 3.
    return static_cast<int>(std::ceil(edge - 0.5f));
}

struct PixelRect {
    int left, right, top, bottom; // [left, right) columns, [top, bottom) rows
    float top_edge, bottom_edge;  // in framebuffer pixels
};

// The rectangles are the toolkit's PrimRect quads: six indices each, the first naming the top
// left corner and the third the bottom right.
template <typename Visit>
void for_each_rect(const ImDrawList& list, const ImDrawCmd& command, ImVec2 display_pos,
                   ImVec2 scale, Visit visit) {
    const ImDrawIdx* indices = list.IdxBuffer.Data + command.IdxOffset;
    const ImDrawVert* vertices = list.VtxBuffer.Data + command.VtxOffset;
    // A trailing group of fewer than six indices is ignored.
    for (unsigned quad = 0; quad + 6 <= command.ElemCount; quad += 6) {
        const ImDrawVert& corner = vertices[indices[quad]];
        const ImDrawVert& opposite = vertices[indices[quad + 2]];
        const float left = snapped((corner.pos.x - display_pos.x) * scale.x);
        const float right = snapped((opposite.pos.x - display_pos.x) * scale.x);
        const float top = snapped((corner.pos.y - display_pos.y) * scale.y);
        const float bottom = snapped((opposite.pos.y - display_pos.y) * scale.y);
        visit(PixelRect{first_pixel_from(left), first_pixel_from(right), first_pixel_from(top),
                        first_pixel_from(bottom), top, bottom},
              corner.col);
    }
}

} // namespace

ImTextureID bar_fill_texture() {
    // Only the address matters: it is unique within the program, so it cannot equal another
    // object's.
    static const char mark = 0;
    return const_cast<char*>(&mark);
}

void collect_bar_columns(const ImDrawList& list, const ImDrawCmd& command, ImVec2 display_pos,
                         ImVec2 framebuffer_scale, BarColumns& columns) {
    // First pass: the bounds start inverted, so the first bar that covers a pixel sets all four.
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    bool first = true;
    for_each_rect(list, command, display_pos, framebuffer_scale,
                  [&](const PixelRect& rect, ImU32 colour) {
                      // Bars that cover no pixel centre must neither widen the bounds nor supply
                      // the colour.
                      if (rect.right <= rect.left || rect.bottom <= rect.top) return;
                      if (first) columns.colour = colour;
                      first = false;
                      left = std::min(left, rect.left);
                      right = std::max(right, rect.right);
                      top = std::min(top, rect.top);
                      bottom = std::max(bottom, rect.bottom);
                  });
    columns.layers = 0;
    // With no visible bar only `layers` and `columns` are reset. The other fields keep their
    // earlier values, so test `columns` before reading them.
    if (first) {
        columns.columns = 0;
        return;
    }
    columns.first_column = left;
    columns.columns = right - left;
    columns.top_row = top;
    columns.bottom_row = bottom;
    const auto width = static_cast<size_t>(columns.columns);
    columns.column_layers.assign(width, 0);
    // Second pass: counts the bars over each column, and the highest count becomes `layers`. Bars
    // on columns 5-6 and 6-7 count 1, 2, 1, which makes two layers.
    for_each_rect(list, command, display_pos, framebuffer_scale, [&](const PixelRect& rect, ImU32) {
        if (rect.bottom <= rect.top) return;
        for (int column = rect.left; column < rect.right; ++column)
            columns.layers = std::max(columns.layers,
                                      ++columns.column_layers[static_cast<size_t>(column - left)]);
    });
    // Rounded up so that a partial last group counts: 33 columns make 3 groups.
    columns.groups = (columns.columns + kBarGroupColumns - 1) / kBarGroupColumns;
    // The group row follows the layers and is as wide as they are, though it fills only one pair
    // per group. For 33 columns and 2 layers it starts at float 132 of 198.
    const size_t group_row = width * static_cast<size_t>(columns.layers) * 2;
    columns.spans.assign(group_row + width * 2, 0.0f);
    // Starting at the bottom row lets std::min below raise each group to its highest bar.
    for (int group = 0; group < columns.groups; ++group)
        columns.spans[group_row + static_cast<size_t>(group) * 2] = static_cast<float>(bottom);
    // The counters restart because the third pass uses them as each column's next free layer. It
    // must skip the same rectangles as the second pass, or a layer could run past the space
    // reserved.
    columns.column_layers.assign(width, 0);
    for_each_rect(list, command, display_pos, framebuffer_scale, [&](const PixelRect& rect, ImU32) {
        if (rect.bottom <= rect.top) return;
        for (int column = rect.left; column < rect.right; ++column) {
            const auto index = static_cast<size_t>(column - left);
            const auto layer = static_cast<size_t>(columns.column_layers[index]++);
            float* span = &columns.spans[(layer * width + index) * 2];
            // The span keeps the snapped, possibly fractional edges, while columns are whole
            // pixels.
            span[0] = rect.top_edge;
            span[1] = rect.bottom_edge;
            float& group_top = columns.spans[group_row + index / kBarGroupColumns * 2];
            // Rounding down keeps the group from starting below a bar's edge: a top of 7.6 gives
            // row 7.
            group_top = std::min(group_top, std::floor(rect.top_edge));
        }
    });
}

} // namespace velkor

// Bars the window's renderer fills with one shaded rectangle per command instead of two thin
// triangles each: a software renderer shades whole 4 x 4 blocks for a 2-pixel-wide triangle.
#pragma once

#include <imgui.h>
#include <vector>

namespace velkor {

// The texture id that marks a draw command as bars. Its triangles are still ordinary
// rectangles (a renderer that does not know the mark draws them as they are); ours reads the
// rectangles back from the command and fills them in one pass.
ImTextureID bar_fill_texture();

// Columns drawn as one rectangle each, from the highest bar among them down: wide enough that
// the rasteriser's blocks are mostly inside, narrow enough to follow the spectrum's outline.
constexpr int kBarGroupColumns = 16;

// One bars command laid out per framebuffer column: for each column the rows each bar covers,
// the rows given as [top, bottom) in framebuffer pixels counted from the top. A row after the
// layers holds, for each group of kBarGroupColumns columns, the first row any of its bars
// covers (its first value; the bottom row where the group holds none).
struct BarColumns {
    int first_column = 0;
    int columns = 0;
    int layers = 0;  // the most bars that cover one column
    int top_row = 0; // the rows [top_row, bottom_row) hold every bar
    int bottom_row = 0;
    ImU32 colour = 0; // the first bar's; a bars command has one colour
    int groups = 0;
    std::vector<float> spans;       // (top, bottom) pairs, layer by layer, column by column
    std::vector<int> column_layers; // bars seen so far per column, while collecting
};

// Collects the rectangles of a bars command. A pixel belongs to a bar when its centre lies in
// it, as for the rasteriser; a column no bar covers holds an empty span (0, 0). Reuses the
// vectors' storage from frame to frame.
void collect_bar_columns(const ImDrawList& list, const ImDrawCmd& command, ImVec2 display_pos,
                         ImVec2 framebuffer_scale, BarColumns& columns);

} // namespace velkor

// Bars read back from the draw list as the columns and rows the rasteriser would cover.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>
#include <vector>

#include "ui/widgets/bar_fill.h"
#include "ui/widgets/widgets.h"

namespace velkor {
namespace {

struct Span {
    int column, layer;
    float top, bottom;
};

struct BarCase {
    const char* name;
    std::vector<ImVec2> tops;
    float width;
    ImVec2 display_pos, scale;
    int first_column, columns, layers, top_row, bottom_row;
    std::vector<Span> spans; // every covered (column, layer); the rest must be empty
    std::vector<float> group_tops;
};

// The bars command draw_bars leaves in a fresh draw list, collected.
BarColumns collect(const BarCase& bars, float base) {
    ImDrawListSharedData shared;
    ImDrawList list(&shared);
    list._ResetForNewFrame();
    list.PushClipRect(ImVec2(-1000.0f, -1000.0f), ImVec2(1000.0f, 1000.0f));
    list.AddRectFilled(ImVec2(0.0f, 0.0f), ImVec2(4.0f, 4.0f), IM_COL32_WHITE);
    draw_bars(&list, bars.tops, base, bars.width, IM_COL32(10, 20, 30, 40));
    list.AddRectFilled(ImVec2(0.0f, 0.0f), ImVec2(4.0f, 4.0f), IM_COL32_WHITE);
    BarColumns columns;
    int marked = 0;
    for (const ImDrawCmd& command : list.CmdBuffer) {
        if (command.GetTexID() != bar_fill_texture() || command.ElemCount == 0) continue;
        ++marked;
        collect_bar_columns(list, command, bars.display_pos, bars.scale, columns);
    }
    EXPECT_EQ(marked, 1) << bars.name << ": the bars are one marked command";
    return columns;
}

TEST(BarFill, CollectsTheColumnsAndRowsEachBarCovers) {
    const float base = 20.0f;
    const BarCase cases[] = {
        // [9.25, 11.25) holds the centres of columns 9 and 10; [14.875, 16.875) those of 15 and
        // 16; the bar at 30 (columns 29 and 30) alone sets the second group's top.
        {"apart, at fractional positions",
         {{10.25f, 5.25f}, {15.875f, 12.0f}, {30.0f, 15.0f}},
         2.0f,
         {0.0f, 0.0f},
         {1.0f, 1.0f},
         9,
         22,
         1,
         5,
         20,
         {{0, 0, 5.25f, 20.0f},
          {1, 0, 5.25f, 20.0f},
          {6, 0, 12.0f, 20.0f},
          {7, 0, 12.0f, 20.0f},
          {20, 0, 15.0f, 20.0f},
          {21, 0, 15.0f, 20.0f}},
         {5.0f, 15.0f}},
        // Column 11 lies in both bars: it blends the colour twice.
        {"overlapping",
         {{11.0f, 8.0f}, {12.0f, 4.0f}},
         2.0f,
         {0.0f, 0.0f},
         {1.0f, 1.0f},
         10,
         3,
         2,
         4,
         20,
         {{0, 0, 8.0f, 20.0f}, {1, 0, 8.0f, 20.0f}, {1, 1, 4.0f, 20.0f}, {2, 0, 4.0f, 20.0f}},
         {4.0f}},
        // Display (25, 12) to (27, 20), seen from (10, 4) at twice the scale, is framebuffer
        // (30, 16) to (34, 32).
        {"offset display at twice the scale",
         {{26.0f, 12.0f}},
         2.0f,
         {10.0f, 4.0f},
         {2.0f, 2.0f},
         30,
         4,
         1,
         16,
         32,
         {{0, 0, 16.0f, 32.0f}, {1, 0, 16.0f, 32.0f}, {2, 0, 16.0f, 32.0f}, {3, 0, 16.0f, 32.0f}},
         {16.0f}},
        // Too narrow to hold a pixel centre: nothing to draw.
        {"narrower than a pixel centre",
         {{10.1f, 5.0f}},
         0.3f,
         {0.0f, 0.0f},
         {1.0f, 1.0f},
         0,
         0,
         0,
         0,
         0,
         {},
         {}},
    };
    for (const BarCase& bars : cases) {
        const BarColumns columns = collect(bars, base);
        EXPECT_EQ(columns.layers, bars.layers) << bars.name;
        if (bars.layers == 0) continue;
        EXPECT_EQ(columns.first_column, bars.first_column) << bars.name;
        EXPECT_EQ(columns.columns, bars.columns) << bars.name;
        EXPECT_EQ(columns.top_row, bars.top_row) << bars.name;
        EXPECT_EQ(columns.bottom_row, bars.bottom_row) << bars.name;
        EXPECT_EQ(columns.colour, IM_COL32(10, 20, 30, 40)) << bars.name;
        ASSERT_EQ(columns.groups, static_cast<int>(bars.group_tops.size())) << bars.name;
        ASSERT_EQ(columns.spans.size(),
                  static_cast<size_t>(bars.columns) * static_cast<size_t>(bars.layers + 1) * 2)
            << bars.name;
        std::vector<float> expected(columns.spans.size(), 0.0f);
        for (const Span& span : bars.spans) {
            const size_t at = (static_cast<size_t>(span.layer) * static_cast<size_t>(bars.columns) +
                               static_cast<size_t>(span.column)) *
                              2;
            expected[at] = span.top;
            expected[at + 1] = span.bottom;
        }
        const size_t group_row =
            static_cast<size_t>(bars.columns) * static_cast<size_t>(bars.layers) * 2;
        for (size_t group = 0; group < bars.group_tops.size(); ++group)
            expected[group_row + group * 2] = bars.group_tops[group];
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_FLOAT_EQ(columns.spans[i], expected[i]) << bars.name << " at " << i;
    }
}

} // namespace
} // namespace velkor

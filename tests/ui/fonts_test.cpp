// The fonts baked at every size the window draws them, at the display scales it runs at.
#include <gtest/gtest.h>

#include <cstring>

#include <imgui.h>

#include "ui/widgets/fonts.h"
#include "ui/widgets/widgets.h"

namespace velkor {
namespace {

struct FontsAtScale : ::testing::TestWithParam<float> {
    void SetUp() override { ImGui::CreateContext(); }
    void TearDown() override { ImGui::DestroyContext(); }
};

// Each family and size a view draws finds a font of that family baked at that size in screen
// pixels, so no text is stretched or shrunk; a size that is not baked falls back to the
// family's own font.
TEST_P(FontsAtScale, EverySizeDrawnIsBakedOneTexelToAPixel) {
    const float scale = GetParam();
    const AppFonts fonts = load_fonts(scale, 24);
    struct Case {
        ImFont* family;
        float size;
    };
    const Case drawn[] = {{fonts.ui, 10.0f},   {fonts.ui, 11.0f},   {fonts.ui, 12.0f},
                          {fonts.ui, 13.0f},   {fonts.ui, 15.0f},   {fonts.ui, 16.0f},
                          {fonts.bold, 15.0f}, {fonts.bold, 18.0f}, {fonts.bold, 22.0f},
                          {fonts.mono, 24.0f}};
    for (const Case& c : drawn) {
        const ImFont* font = font_at(c.family, c.size);
        SCOPED_TRACE(std::string(c.family->ConfigData->Name) + " " + std::to_string(c.size));
        EXPECT_FLOAT_EQ(font->FontSize, c.size * scale);
        EXPECT_STREQ(font->ConfigData->Name, c.family->ConfigData->Name);
        EXPECT_EQ(font->ConfigData->OversampleH, 1);
    }
    EXPECT_EQ(fonts.mono_size, 24);
    EXPECT_EQ(font_at(fonts.mono, 30.0f), fonts.mono);
    EXPECT_EQ(font_at(fonts.ui, 14.0f), fonts.ui);
}

INSTANTIATE_TEST_SUITE_P(Scales, FontsAtScale, ::testing::Values(1.0f, 2.0f));

// A default string_view has no data at all: the toolkit would read a null end as "up to the
// terminating zero" and run strlen on a null pointer.
TEST(TextWithoutCharacters, MeasuresAndDrawsAsNothing) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(320.0f, 200.0f);
    const AppFonts fonts = load_fonts(1.0f, 20);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const int vertices_before = list->VtxBuffer.Size;
    EXPECT_EQ(text_size(fonts.ui, 13.0f, std::string_view{}).x, 0.0f);
    draw_text(list, fonts.ui, 13.0f, ImVec2(10.0f, 10.0f), IM_COL32_WHITE, std::string_view{});
    EXPECT_EQ(list->VtxBuffer.Size, vertices_before);
    ImGui::EndFrame();
    ImGui::DestroyContext();
}

TEST(MonoTextSize, RoundsTheChosenSizeToWholePixels) {
    EXPECT_EQ(mono_text_size(20.0f), 20);
    EXPECT_EQ(mono_text_size(20.4f), 20);
    EXPECT_EQ(mono_text_size(20.6f), 21);
}

} // namespace
} // namespace velkor

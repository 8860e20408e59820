// Opaque rectangles as fill commands plus their rounded strips.
#include "ui/widgets/opaque_fill.h"

#include <cmath>
#include <cstdint>

namespace velkor {

namespace {

bool rounds(ImDrawFlags corners, ImDrawFlags which) {
    return (corners & which) != 0;
}

// The body between the rounded strips, as a fill command clipped to it.
void add_fill_command(ImDrawList* list, ImVec2 min, ImVec2 max, ImU32 colour) {
    if (max.x <= min.x || max.y <= min.y) return;
    list->PushClipRect(min, max, true);
    list->AddCallback(opaque_fill_command, reinterpret_cast<void*>(static_cast<uintptr_t>(colour)));
    list->PopClipRect();
}

} // namespace

void fill_opaque_rect(ImDrawList* list, ImVec2 min, ImVec2 max, ImU32 colour, float rounding,
                      ImDrawFlags corners) {
    if ((colour & IM_COL32_A_MASK) != IM_COL32_A_MASK) {
        list->AddRectFilled(min, max, colour, rounding, corners);
        return;
    }
    const ImDrawFlags given = corners;
    // No corner flag means all four, as for the toolkit's own rectangles.
    if ((corners & ImDrawFlags_RoundCornersMask_) == 0) corners |= ImDrawFlags_RoundCornersAll;
    if (rounding <= 0.0f || (corners & ImDrawFlags_RoundCornersNone) != 0) corners = 0;
    // A strip one pixel taller than the radius keeps the toolkit from shrinking the radius.
    const float strip = std::ceil(rounding) + 1.0f;
    const bool top =
        rounds(corners, ImDrawFlags_RoundCornersTopLeft | ImDrawFlags_RoundCornersTopRight);
    const bool bottom =
        rounds(corners, ImDrawFlags_RoundCornersBottomLeft | ImDrawFlags_RoundCornersBottomRight);
    const float body_top = top ? min.y + strip : min.y;
    const float body_bottom = bottom ? max.y - strip : max.y;
    if (body_bottom <= body_top) {
        list->AddRectFilled(min, max, colour, rounding, given);
        return;
    }
    if (top)
        list->AddRectFilled(min, ImVec2(max.x, body_top), colour, rounding,
                            corners & ImDrawFlags_RoundCornersTop);
    add_fill_command(list, ImVec2(min.x, body_top), ImVec2(max.x, body_bottom), colour);
    if (bottom)
        list->AddRectFilled(ImVec2(min.x, body_bottom), max, colour, rounding,
                            corners & ImDrawFlags_RoundCornersBottom);
}

void opaque_fill_command(const ImDrawList*, const ImDrawCmd*) {}

ImU32 opaque_fill_colour(const ImDrawCmd& command) {
    return static_cast<ImU32>(reinterpret_cast<uintptr_t>(command.UserCallbackData));
}

void draw_opaque_image(ImDrawList* list, ImTextureID texture, ImVec2 min, ImVec2 max, ImVec2 uv_min,
                       ImVec2 uv_max) {
    list->AddCallback(opaque_image_command, nullptr);
    list->AddImage(texture, min, max, uv_min, uv_max);
    list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

void opaque_image_command(const ImDrawList*, const ImDrawCmd*) {}

void opaque_shapes_command(const ImDrawList*, const ImDrawCmd*) {}

} // namespace velkor

// Which parts of a frame differ from the frame before, judged from the toolkit's draw lists, so
// the window draws only those and keeps the rest of its last picture. Under a software OpenGL
// driver the text, frames and buttons that stay put cost most of a frame; the spectrum, the
// waterfall and the oscillogram that change every frame cover less than half of it.
#pragma once

#include <imgui.h>
#include <string>
#include <vector>

namespace velkor {

// A rectangle of framebuffer pixels, top row first; right and bottom are one past the last.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

inline bool is_empty(const PixelRect& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

// The pixels in both (empty when they do not overlap).
inline PixelRect intersection(const PixelRect& a, const PixelRect& b) {
    return {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
            a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

// What the frame paints under the draw lists: the whole frame in one colour, one area of it
// (display coordinates) in another.
struct FrameBackground {
    ImU32 colour = 0;
    ImVec2 area_min;
    ImVec2 area_max;
    ImU32 area_colour = 0;
};

// One draw list of the last frame, copied.
struct DrawListCopy {
    std::string owner;
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
    std::vector<ImDrawCmd> commands;
};

struct FrameDamage {
    // Set until a frame has been drawn whole at the current size, and by anything that changes
    // pixels behind the draw lists' back (a new font atlas, a lost picture).
    bool everything = true;
    // This frame's damage, at most kMaxDamageRects rectangles.
    std::vector<PixelRect> rects;
    // Where each command of this frame draws, in the order of the lists and their commands
    // (empty for commands that draw nothing), so a pass skips what lies outside it.
    std::vector<PixelRect> command_areas;
    std::vector<DrawListCopy> previous;
    int previous_count = 0;
    std::vector<bool> previous_matched; // which of the last frame's lists this frame has
    FrameBackground previous_background;
    int width = 0;
    int height = 0;
};

inline constexpr int kMaxDamageRects = 12;

// Compares this frame with the last one and leaves in damage.rects every pixel that may differ
// (the whole frame when it cannot tell), then remembers this frame. Commands drawn from a
// texture other than `stable_texture` count as changed every frame: their image may have
// changed while their geometry stayed.
void find_damage(FrameDamage& damage, const ImDrawData& data, const FrameBackground& background,
                 ImTextureID stable_texture);

} // namespace velkor

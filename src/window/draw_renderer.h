// Draws the toolkit's frame with OpenGL 3.3: our own renderer, so the window controls what
// each covered pixel costs under a software OpenGL driver.
#pragma once

#include <imgui.h>
#include <vector>

#include "window/frame_damage.h"

namespace velkor {

// Where one draw list starts in the frame's shared vertex and index buffers.
struct ListOffsets {
    int first_vertex = 0;
    int first_index = 0;
};

struct DrawRenderer {
    unsigned program = 0;
    unsigned vertex_array = 0;
    unsigned vertex_buffer = 0;
    unsigned index_buffer = 0;
    unsigned font_texture = 0;
    int projection_location = -1;
    // Opaque images drawn texel for pixel: the texture's colour alone, sampled nearest.
    unsigned image_program = 0;
    int image_projection_location = -1;
    unsigned nearest_sampler = 0;
    // Whether the back buffer still holds the last frame after a swap, as with software
    // drivers that present by copying it: then each frame redraws only what changed. Found out
    // on the first two frames, which are drawn whole.
    enum class Keeping { untested, testing, kept, lost };
    Keeping keeping = Keeping::untested;
    FrameDamage damage;
    std::vector<ListOffsets> list_offsets;
    // With VELKOR_CHECK_DRAWING set, every frame is also drawn whole over itself and compared
    // with what it was; the count of frames that differ is printed at the end.
    bool checking = false;
    std::vector<unsigned char> check_drawn;
    std::vector<unsigned char> check_whole;
    long long frames_checked = 0;
    long long frames_differing = 0;
};

// Compiles the shaders and creates the buffers; false (with a message on stderr) when the
// driver refuses them.
bool create_renderer(DrawRenderer& renderer);
void destroy_renderer(DrawRenderer& renderer);

// Uploads the toolkit's font atlas (again after the fonts were baked at a new scale).
void upload_font_texture(DrawRenderer& renderer);

// Draws the frame into the window's back buffer: the background, then the draw lists; only
// where they differ from the last frame when the back buffer keeps it.
void draw_frame(DrawRenderer& renderer, const ImDrawData& data, const FrameBackground& background);

// Reads pixels of the back buffer as RGBA bytes, bottom row first (OpenGL's order).
void read_back_buffer_pixels(int left, int bottom, int width, int height, unsigned char* rgba);

// The next frame is drawn whole (after the window was hidden, or anything else that may have
// spoiled its last picture).
void redraw_everything(DrawRenderer& renderer);

} // namespace velkor

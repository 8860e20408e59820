// Draws the toolkit's frame with OpenGL 3.3: our own renderer, so the window controls what
// each covered pixel costs under a software OpenGL driver.
#pragma once

#include <imgui.h>

namespace velkor {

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
};

// Compiles the shaders and creates the buffers; false (with a message on stderr) when the
// driver refuses them.
bool create_renderer(DrawRenderer& renderer);
void destroy_renderer(DrawRenderer& renderer);

// Uploads the toolkit's font atlas (again after the fonts were baked at a new scale).
void upload_font_texture(DrawRenderer& renderer);

// Clears the whole framebuffer to an opaque colour.
void clear_frame(unsigned colour);

// Clears [min, max] (display coordinates) to an opaque colour, edges rounded the way the
// rasteriser rounds a filled rectangle (pixel centres inside it), so a clear covers exactly the
// pixels the same rectangle drawn as triangles would. Leaves the scissor test on.
void clear_rect(ImVec2 min, ImVec2 max, unsigned colour, ImVec2 framebuffer_scale,
                int framebuffer_height);

// Draws the frame onto the current framebuffer, over what is already there.
void render_draw_data(const DrawRenderer& renderer, const ImDrawData& data);

} // namespace velkor

// Opaque rectangles the window's renderer fills with a clear or a copy instead of shaded
// triangles.
#pragma once

#include <imgui.h>

namespace velkor {

// Fills [min, max] with an opaque colour, corners rounded by `rounding` where `corners` says.
// The body goes into the draw list as a fill command in drawing order; only the rounded
// strips along the top and bottom stay triangles. A software renderer shades every covered
// pixel of a triangle, while a fill costs next to nothing. A colour that is not opaque is
// drawn as an ordinary filled rectangle.
void fill_opaque_rect(ImDrawList* list, ImVec2 min, ImVec2 max, ImU32 colour, float rounding = 0.0f,
                      ImDrawFlags corners = ImDrawFlags_RoundCornersAll);

// The callback that marks a fill command: its clip rectangle is the area, its callback data the
// colour. Renderers that do not know it skip it, as it does nothing.
void opaque_fill_command(const ImDrawList* list, const ImDrawCmd* command);

// The colour of a fill command.
ImU32 opaque_fill_colour(const ImDrawCmd& command);

// Draws an opaque image whose texels each land on one screen pixel, between two commands that
// switch the renderer to plain copies and back: no blending, no filtering, so a software
// renderer copies the rows instead of shading them.
void draw_opaque_image(ImDrawList* list, ImTextureID texture, ImVec2 min, ImVec2 max, ImVec2 uv_min,
                       ImVec2 uv_max);

// The callback that marks the start of an opaque image; a reset of the render state ends it.
// Renderers that do not know it skip it and draw the image as usual.
void opaque_image_command(const ImDrawList* list, const ImDrawCmd* command);

// The callback that marks the start of opaque shapes: drawn as usual but without blending, so a
// software renderer writes their colour instead of mixing it with what lies below. A reset of
// the render state ends it; renderers that do not know it skip it and blend as usual.
void opaque_shapes_command(const ImDrawList* list, const ImDrawCmd* command);

} // namespace velkor

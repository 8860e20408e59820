// The toolkit's triangles drawn with one small shader program: scissored draw calls per
// command, blended over the cleared panel backgrounds, in one pass per damaged rectangle.
#include "window/draw_renderer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <imgui.h>
#include <vector>

#include "ui/widgets/opaque_fill.h"

namespace velkor {

namespace {

// Turns ImGui's draw data into OpenGL calls that repaint just the damaged rectangles of the back
// buffer. A frame uploads all lists once, has the damage worked out, then replays the commands for
// each rectangle under the scissor. This needs a swap that keeps the back buffer, so a probe pixel
// set after the first frame is looked for at the next one, and frames are drawn whole unless it
// was found. The programs, buffers and font texture must exist before a frame is drawn, and the GL
// context must be current throughout.
constexpr const char* kVertexShader = R"(#version 330 core
layout (location = 0) in vec2 position;
layout (location = 1) in vec2 uv;
layout (location = 2) in vec4 colour;
uniform mat4 projection;
out vec2 fragment_uv;
out vec4 fragment_colour;
void main() {
    fragment_uv = uv;
    fragment_colour = colour;
    gl_Position = projection * vec4(position, 0.0, 1.0);
}
)";

// Text and flat shapes share this program: the atlas holds white texels with the coverage in
// alpha, so the product is the vertex colour, faded at a glyph's edge.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 fragment_uv;
in vec4 fragment_colour;
uniform sampler2D atlas;
layout (location = 0) out vec4 out_colour;
void main() {
    out_colour = fragment_colour * texture(atlas, fragment_uv);
}
)";

// Nothing but the texel: the software renderer recognises this as a copy.
constexpr const char* kImageFragmentShader = R"(#version 330 core
in vec2 fragment_uv;
uniform sampler2D image;
layout (location = 0) out vec4 out_colour;
void main() {
    out_colour = texture(image, fragment_uv);
}
)";

// Gives the caller a shader to delete, or 0 after printing the driver's log; GL does not use 0 as
// a shader's name, so it can stand for failure.
GLuint compile(GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return shader;
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "velkor: shader does not compile: %s\n", log);
    glDeleteShader(shader);
    return 0;
}

GLuint link(GLuint vertex, GLuint fragment) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Detached whether or not the link worked, so that deleting the shaders in build_program frees
    // them at once instead of when the program goes.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) return program;
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    std::fprintf(stderr, "velkor: shader program does not link: %s\n", log);
    glDeleteProgram(program);
    return 0;
}

// glClear obeys the scissor, so this fills only the rectangle set before the call.
void clear_to(ImU32 colour) {
    const ImVec4 rgba = ImGui::ColorConvertU32ToFloat4(colour);
    glClearColor(rgba.x, rgba.y, rgba.z, rgba.w);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The vertex array and the vertex buffer must both be bound: the array records each attribute
// together with the buffer bound at that moment. Locations 0, 1 and 2 match the layout in
// kVertexShader.
void set_up_vertex_layout() {
    const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    // The packed colour is read as four normalised bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
}

// The display's rectangle mapped onto clip space with the top row first.
void set_projection(const ImDrawData& data, int location) {
    const float left = data.DisplayPos.x;
    const float right = data.DisplayPos.x + data.DisplaySize.x;
    const float top = data.DisplayPos.y;
    const float bottom = data.DisplayPos.y + data.DisplaySize.y;
    // Stored column by column as GL expects, so the last line holds the translation. For a display
    // of 800 × 600 at the origin, x from 0 to 800 becomes -1 to 1, and y from 0 to 600 becomes 1
    // down to -1.
    const float projection[4][4] = {
        {2.0f / (right - left), 0.0f, 0.0f, 0.0f},
        {0.0f, 2.0f / (top - bottom), 0.0f, 0.0f},
        {0.0f, 0.0f, -1.0f, 0.0f},
        {(right + left) / (left - right), (top + bottom) / (bottom - top), 0.0f, 1.0f},
    };
    glUniformMatrix4fv(location, 1, GL_FALSE, &projection[0][0]);
}

// State for the whole frame: straight alpha blending, the scissor on, the texture's own
// filtering.
void set_up_frame(const DrawRenderer& renderer, const ImDrawData& data) {
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own weights so that a translucent shape over an opaque background leaves it
    // opaque: at alpha 0.5 the result is 0.5 + 1 × 0.5 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glUseProgram(renderer.program);
    set_projection(data, renderer.projection_location);
    glActiveTexture(GL_TEXTURE0);
    // A bound sampler overrides the texture's own filtering, so the one left by
    // set_up_opaque_image has to go.
    glBindSampler(0, 0);
    // Bound before the index buffer, because that binding is stored in the vertex array.
    glBindVertexArray(renderer.vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, renderer.vertex_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, renderer.index_buffer);
}

// Until the next reset: opaque images copied texel for pixel.
void set_up_opaque_image(const DrawRenderer& renderer, const ImDrawData& data) {
    glDisable(GL_BLEND);
    glUseProgram(renderer.image_program);
    // Uniforms belong to a program, so the projection set for the main program does not reach this
    // one.
    set_projection(data, renderer.image_projection_location);
    glBindSampler(0, renderer.nearest_sampler);
}

// A rectangle of framebuffer pixels (top row first) cut to the pass's limit and set as the
// scissor; false when nothing of it is left.
bool scissor_within(const PixelRect& area, const PixelRect& limit, int framebuffer_height) {
    const PixelRect rect = intersection(area, limit);
    // On false the previous scissor is still in force, so the caller must not draw.
    if (is_empty(rect)) return false;
    // GL counts rows from the bottom: in a framebuffer 600 high, a rectangle from row 100 to 150
    // starts at 600 - 150 = 450 and is 50 high.
    glScissor(rect.left, framebuffer_height - rect.bottom, rect.right - rect.left,
              rect.bottom - rect.top);
    return true;
}

// The command's clip rectangle in framebuffer pixels within the pass's limit; false when
// nothing of it is on screen there.
bool apply_scissor(const ImDrawCmd& command, const ImDrawData& data, const PixelRect& limit,
                   int framebuffer_height) {
    const ImVec2 offset = data.DisplayPos;
    const ImVec2 scale = data.FramebufferScale;
    // The display's origin is taken off before scaling, and the casts cut fractions: an edge 11
    // units in at scale 1.5 lands on 16.
    const PixelRect clip{static_cast<int>((command.ClipRect.x - offset.x) * scale.x),
                         static_cast<int>((command.ClipRect.y - offset.y) * scale.y),
                         static_cast<int>((command.ClipRect.z - offset.x) * scale.x),
                         static_cast<int>((command.ClipRect.w - offset.y) * scale.y)};
    return scissor_within(clip, limit, framebuffer_height);
}

// Clears [min, max] (display coordinates) within the limit to an opaque colour, edges rounded
// the way the rasteriser rounds a filled rectangle (pixel centres inside it), so a clear covers
// exactly the pixels the same rectangle drawn as triangles would.
void clear_rect(ImVec2 min, ImVec2 max, ImU32 colour, ImVec2 framebuffer_scale,
                const PixelRect& limit, int framebuffer_height) {
    // An edge at 10.4 pixels goes to 10, one at 10.6 to 11.
    const auto pixel_edge = [](float position, float scale) {
        return static_cast<int>(std::lround(position * scale));
    };
    const PixelRect rect{
        pixel_edge(min.x, framebuffer_scale.x), pixel_edge(min.y, framebuffer_scale.y),
        pixel_edge(max.x, framebuffer_scale.x), pixel_edge(max.y, framebuffer_scale.y)};
    if (scissor_within(rect, limit, framebuffer_height)) clear_to(colour);
}

// Copies the elements into the bound buffer `target`, from element `first` on.
template <typename Element>
void put_elements(GLenum target, int first, const ImVector<Element>& elements) {
    // GL wants bytes where the caller counts elements: with 2-byte indices, element 300 starts at
    // byte 600.
    const auto size = static_cast<GLsizeiptr>(sizeof(Element));
    glBufferSubData(target, static_cast<GLintptr>(first) * size,
                    static_cast<GLsizeiptr>(elements.Size) * size, elements.Data);
}

// Every list's vertices and indices in one buffer each, for all the frame's passes.
void upload_lists(DrawRenderer& renderer, const ImDrawData& data) {
    renderer.list_offsets.resize(static_cast<size_t>(data.CmdListsCount));
    GLsizeiptr vertices = 0, indices = 0;
    for (int index = 0; index < data.CmdListsCount; ++index) {
        const ImDrawList& list = *data.CmdLists[index];
        // The totals before this list is added are its start: lists of 100 and 50 vertices begin
        // at 0 and 100.
        renderer.list_offsets[static_cast<size_t>(index)] = {static_cast<int>(vertices),
                                                             static_cast<int>(indices)};
        vertices += list.VtxBuffer.Size;
        indices += list.IdxBuffer.Size;
    }
    glBindBuffer(GL_ARRAY_BUFFER, renderer.vertex_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, renderer.index_buffer);
    // Passing no data gives the buffer new storage of the full size, so the driver need not wait
    // for draws that still read the last frame's contents. The second loop then fills it list by
    // list.
    glBufferData(GL_ARRAY_BUFFER, vertices * static_cast<GLsizeiptr>(sizeof(ImDrawVert)), nullptr,
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                 nullptr, GL_STREAM_DRAW);
    for (int index = 0; index < data.CmdListsCount; ++index) {
        const ImDrawList& list = *data.CmdLists[index];
        const ListOffsets& at = renderer.list_offsets[static_cast<size_t>(index)];
        put_elements(GL_ARRAY_BUFFER, at.first_vertex, list.VtxBuffer);
        put_elements(GL_ELEMENT_ARRAY_BUFFER, at.first_index, list.IdxBuffer);
    }
}

// One pass: the background and every command, cut to the limit.
void draw_within(const DrawRenderer& renderer, const ImDrawData& data,
                 const FrameBackground& background, const PixelRect& limit,
                 int framebuffer_height) {
    const ImVec2 scale = data.FramebufferScale;
    glEnable(GL_SCISSOR_TEST);
    // Intersecting the limit with itself just sets it as the scissor; an empty one ends the pass.
    if (!scissor_within(limit, limit, framebuffer_height)) return;
    // The backgrounds go first, the area over the general colour. Clears ignore blending and the
    // program, so they can run before set_up_frame.
    clear_to(background.colour);
    clear_rect(background.area_min, background.area_max, background.area_colour, scale, limit,
               framebuffer_height);
    // Repeated in each pass, since the one before may have ended with blending off or the image
    // program in use.
    set_up_frame(renderer, data);
    const ImVec2 offset = data.DisplayPos;
    // The areas form one flat array over the commands of all lists, so the index moves on at its
    // single use, ahead of every continue; a skipped step would give later commands the wrong
    // area.
    size_t command_index = 0;
    for (int list_index = 0; list_index < data.CmdListsCount; ++list_index) {
        const ImDrawList& list = *data.CmdLists[list_index];
        const ListOffsets& at = renderer.list_offsets[static_cast<size_t>(list_index)];
        for (const ImDrawCmd& command : list.CmdBuffer) {
            const PixelRect& area = renderer.damage.command_areas[command_index++];
            // A callback is kept even when its area lies outside the limit, because it can change
            // the state for the commands after it.
            if (!command.UserCallback && is_empty(intersection(area, limit))) continue;
            if (command.UserCallback == opaque_fill_command) {
                // The command's clip rectangle is the rectangle to fill, moved to the display's
                // origin as clear_rect expects. The scissor this leaves behind does not matter,
                // since each draw sets its own.
                clear_rect(ImVec2(command.ClipRect.x - offset.x, command.ClipRect.y - offset.y),
                           ImVec2(command.ClipRect.z - offset.x, command.ClipRect.w - offset.y),
                           opaque_fill_colour(command), scale, limit, framebuffer_height);
                continue;
            }
            if (command.UserCallback == opaque_image_command) {
                set_up_opaque_image(renderer, data);
                continue;
            }
            if (command.UserCallback == opaque_shapes_command) {
                // Stays off for the commands that follow until a reset command runs set_up_frame
                // again.
                glDisable(GL_BLEND);
                continue;
            }
            if (command.UserCallback) {
                // ImGui's reset callback is a marker value and not a function, so it must be
                // recognised here and not called.
                if (command.UserCallback == ImDrawCallback_ResetRenderState)
                    set_up_frame(renderer, data);
                else
                    command.UserCallback(&list, &command);
                continue;
            }
            if (!apply_scissor(command, data, limit, framebuffer_height)) continue;
            glBindTexture(GL_TEXTURE_2D,
                          static_cast<GLuint>(reinterpret_cast<intptr_t>(command.GetTexID())));
            // A list's indices count from its own first vertex, and the base vertex shifts them
            // into the shared buffer: for a list starting at 100 with VtxOffset 0, index 3 reads
            // vertex 103. The pointer argument is a byte offset into the bound index buffer.
            glDrawElementsBaseVertex(
                GL_TRIANGLES, static_cast<GLsizei>(command.ElemCount),
                sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                reinterpret_cast<void*>((at.first_index + command.IdxOffset) * sizeof(ImDrawIdx)),
                static_cast<GLint>(at.first_vertex + command.VtxOffset));
        }
    }
}

// The program of the shared vertex shader and one fragment shader; 0 when the driver refuses it.
GLuint build_program(const char* fragment_source) {
    // Both stages are compiled before either is tested, so one run prints the errors of both.
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragment_source);
    GLuint program = 0;
    if (vertex != 0 && fragment != 0) program = link(vertex, fragment);
    // GL ignores a delete of 0, so this also serves a stage that failed; a linked program works on
    // without its shader objects.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

void read_back_buffer(int width, int height, std::vector<unsigned char>& pixels) {
    // Four bytes a pixel, multiplied as size_t so that a large frame does not overflow an int.
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    read_back_buffer_pixels(0, 0, width, height, pixels.data());
}

// The frame as drawn, against the same frame drawn whole over it: any pixel that differs was
// missed by the damage.
void check_frame(DrawRenderer& renderer, const ImDrawData& data, const FrameBackground& background,
                 int width, int height) {
    // Read first, because the whole redraw paints over the same back buffer.
    read_back_buffer(width, height, renderer.check_drawn);
    draw_within(renderer, data, background, PixelRect{0, 0, width, height}, height);
    glDisable(GL_SCISSOR_TEST);
    read_back_buffer(width, height, renderer.check_whole);
    ++renderer.frames_checked;
    if (renderer.check_drawn != renderer.check_whole) ++renderer.frames_differing;
}

// The test of whether a swap keeps the back buffer: one corner pixel set to a colour no frame
// draws there, looked for after the swap. The next whole frame paints over it.
constexpr unsigned char kProbe[4] = {255, 0, 255, 255};

// Marks the bottom left pixel, the one probe_survived reads.
void set_probe() {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glClearColor(kProbe[0] / 255.0f, kProbe[1] / 255.0f, kProbe[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

bool probe_survived() {
    unsigned char pixel[4] = {};
    read_back_buffer_pixels(0, 0, 1, 1, pixel);
    // Alpha is left out, as what it reads back depends on whether the window stores alpha at all.
    return std::equal(pixel, pixel + 3, kProbe);
}

} // namespace

// The caller provides width × height × 4 bytes, which are filled from the bottom row up. To see
// the frame just drawn, call it before the swap.
void read_back_buffer_pixels(int left, int bottom, int width, int height, unsigned char* rgba) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// Needs a current GL context and an ImGui context. When either program fails it returns before the
// sampler, the vertex array and the buffers are made.
bool create_renderer(DrawRenderer& renderer) {
    renderer.program = build_program(kFragmentShader);
    renderer.image_program = build_program(kImageFragmentShader);
    if (renderer.program == 0 || renderer.image_program == 0) return false;
    renderer.projection_location = glGetUniformLocation(renderer.program, "projection");
    glUseProgram(renderer.program);
    // Acts on the program in use, hence the glUseProgram before it. The value stays with the
    // program, so texture unit 0 is named just once.
    glUniform1i(glGetUniformLocation(renderer.program, "atlas"), 0);
    renderer.image_projection_location = glGetUniformLocation(renderer.image_program, "projection");
    glUseProgram(renderer.image_program);
    glUniform1i(glGetUniformLocation(renderer.image_program, "image"), 0);
    glGenSamplers(1, &renderer.nearest_sampler);
    glSamplerParameteri(renderer.nearest_sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(renderer.nearest_sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(renderer.nearest_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(renderer.nearest_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenVertexArrays(1, &renderer.vertex_array);
    glGenBuffers(1, &renderer.vertex_buffer);
    glGenBuffers(1, &renderer.index_buffer);
    glBindVertexArray(renderer.vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, renderer.vertex_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, renderer.index_buffer);
    set_up_vertex_layout();
    glBindVertexArray(0);
    // Being set is enough; the variable's value is not looked at.
    renderer.checking = std::getenv("VELKOR_CHECK_DRAWING") != nullptr;
    ImGui::GetIO().BackendRendererName = "velkor";
    // Lets ImGui put more vertices in a list than 16-bit indices can reach, by giving commands a
    // VtxOffset; draw_within must therefore add it to the base vertex.
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    return true;
}

void destroy_renderer(DrawRenderer& renderer) {
    glDeleteTextures(1, &renderer.font_texture);
    glDeleteBuffers(1, &renderer.vertex_buffer);
    glDeleteBuffers(1, &renderer.index_buffer);
    glDeleteVertexArrays(1, &renderer.vertex_array);
    glDeleteProgram(renderer.program);
    glDeleteProgram(renderer.image_program);
    glDeleteSamplers(1, &renderer.nearest_sampler);
    if (renderer.checking)
        std::fprintf(stderr,
                     "velkor: drawing check: %lld of %lld frames differ from a whole redraw\n",
                     renderer.frames_differing, renderer.frames_checked);
    // Last, because the deletes and the report above still read the names and counters.
    renderer = {};
}

void upload_font_texture(DrawRenderer& renderer) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // The pixels stay the atlas's property and are not freed here.
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    // Made once and refilled on later calls, so the texture keeps its name.
    if (renderer.font_texture == 0) glGenTextures(1, &renderer.font_texture);
    glBindTexture(GL_TEXTURE_2D, renderer.font_texture);
    // Glyphs are baked at the size they are drawn, one texel to a pixel, and flat shapes read
    // one white texel: nearest lookups draw both as filtering would, and spare the software
    // renderer the level-of-detail choice and the four-texel blend for every pixel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Zero means rows of exactly the image's width, whatever an earlier upload had set.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(renderer.font_texture)));
    // Every glyph on screen may look different now.
    renderer.damage.everything = true;
}

void draw_frame(DrawRenderer& renderer, const ImDrawData& data, const FrameBackground& background) {
    using Keeping = DrawRenderer::Keeping;
    const int width = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
    const int height = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
    // A minimised window has no pixels; leaving here keeps a pending probe test for the next real
    // frame.
    if (width <= 0 || height <= 0) return;
    if (renderer.keeping == Keeping::testing)
        renderer.keeping = probe_survived() ? Keeping::kept : Keeping::lost;
    // Unless the swap is known to keep the back buffer, what lies outside the damage cannot be
    // relied on, so the whole frame is drawn.
    if (renderer.keeping != Keeping::kept) renderer.damage.everything = true;
    upload_lists(renderer, data);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    find_damage(renderer.damage, data, background,
                reinterpret_cast<ImTextureID>(static_cast<intptr_t>(renderer.font_texture)));
    for (const PixelRect& rect : renderer.damage.rects)
        draw_within(renderer, data, background, rect, height);
    glDisable(GL_SCISSOR_TEST);
    // Before the probe is set, since the check repaints the whole back buffer and would wipe the
    // probe out.
    if (renderer.checking) check_frame(renderer, data, background, width, height);
    if (renderer.keeping == Keeping::untested) {
        set_probe();
        renderer.keeping = Keeping::testing;
        // Even when the probe survives, the next frame has to be whole to paint over its pixel;
        // the kept state alone would not ask for that.
        renderer.damage.everything = true;
    }
}

// Only leaves the mark; the drawing happens in the next draw_frame.
void redraw_everything(DrawRenderer& renderer) {
    renderer.damage.everything = true;
}

} // namespace velkor

// Damage from draw lists: lists matched by their window, commands by their place in the list,
// triangles compared vertex for vertex.
#include "window/frame_damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/widgets/opaque_fill.h"

namespace velkor {

namespace {

// Changes closer than this (display units) go into one rectangle.
constexpr float kNear = 16.0f;
// Beyond this many rectangles before merging, redrawing everything is as cheap.
constexpr size_t kManyRects = 64;

// Edges in display coordinates. The defaults put right before left, so a fresh Box is empty.
// Unlike PixelRect, a box of zero width still counts as something, since to_pixels() widens it.
struct Box {
    float left = 0.0f;
    float top = 0.0f;
    float right = -1.0f;
    float bottom = -1.0f;
    bool empty() const { return right < left || bottom < top; }
};

// An empty side is skipped: its default corner at 0,0 would otherwise stretch the union to the
// origin.
Box joined(const Box& a, const Box& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// When the two do not overlap, right falls below left and the result reads as empty; an empty box
// stays empty, as the edges only move inwards.
Box clipped(const Box& box, const ImVec4& clip) {
    return {std::max(box.left, clip.x), std::max(box.top, clip.y), std::min(box.right, clip.z),
            std::min(box.bottom, clip.w)};
}

// Both axes must be within kNear: with a.right at 100, a box starting at 116 is still near, one
// starting at 117 is not.
bool close_to(const Box& a, const Box& b) {
    return b.left <= a.right + kNear && a.left <= b.right + kNear && b.top <= a.bottom + kNear &&
           a.top <= b.bottom + kNear;
}

// One command's triangles: its vertices resolved through its indices.
struct Triangles {
    const ImDrawVert* vertices = nullptr;
    const ImDrawIdx* indices = nullptr;
    unsigned count = 0;

    // Indices count from the command's own first vertex, which triangles_of() has already added to
    // the pointer.
    const ImDrawVert& corner(unsigned triangle, unsigned which) const {
        return vertices[indices[triangle * 3 + which]];
    }
    Box box(unsigned triangle) const {
        // Starts inside out, so the first corner sets all four edges.
        Box box{1e30f, 1e30f, -1e30f, -1e30f};
        for (unsigned which = 0; which < 3; ++which) {
            const ImVec2 p = corner(triangle, which).pos;
            box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
                   std::max(box.bottom, p.y)};
        }
        return box;
    }
};

// Compares the vertices behind the indices, byte for byte, so position, texture coordinates and
// colour all count. The index values may differ: a triangle that merely moved within the vertex
// buffer is the same triangle.
bool same_triangle(const Triangles& a, unsigned i, const Triangles& b, unsigned j) {
    for (unsigned which = 0; which < 3; ++which)
        if (std::memcmp(&a.corner(i, which), &b.corner(j, which), sizeof(ImDrawVert)) != 0)
            return false;
    return true;
}

// The result points into the buffers passed in and is valid only as long as they are. Callers sort
// out callback commands first.
Triangles triangles_of(const ImDrawCmd& command, const ImDrawVert* vertices,
                       const ImDrawIdx* indices) {
    return {vertices + command.VtxOffset, indices + command.IdxOffset, command.ElemCount / 3};
}

// The box in pixels, widened by one for the anti-aliased fringes and the rounding; empty
// (right = left) when nothing of it is on screen.
PixelRect to_pixels(const Box& box, ImVec2 origin, ImVec2 scale, int width, int height) {
    // Tested before the widening, which could turn an empty box into a real one: left 50 and right
    // 49.5 at scale 1 would become pixels 49 to 51.
    if (box.empty()) return {};
    // At scale 1.25 with the origin at 0, a box from 10 to 20 spans 12.5 to 25, which becomes left
    // 11 and right 26.
    PixelRect rect{static_cast<int>(std::floor((box.left - origin.x) * scale.x)) - 1,
                   static_cast<int>(std::floor((box.top - origin.y) * scale.y)) - 1,
                   static_cast<int>(std::ceil((box.right - origin.x) * scale.x)) + 1,
                   static_cast<int>(std::ceil((box.bottom - origin.y) * scale.y)) + 1};
    rect = intersection(rect, PixelRect{0, 0, width, height});
    return is_empty(rect) ? PixelRect{} : rect;
}

// Gathers changed boxes of one command into rectangles of framebuffer pixels.
struct Collector {
    std::vector<PixelRect>& rects;
    ImVec2 origin;
    ImVec2 scale;
    int width;
    int height;
    ImVec4 clip;
    Box open;

    // Boxes are taken in drawing order and tested only against the open one. A box that returns
    // near an already flushed rectangle starts another, which merge_rects() may join later.
    void add(const Box& box) {
        if (!open.empty() && !close_to(open, box)) flush();
        open = joined(open, box);
    }

    // Must be called once more after the last add(), or the box still open is lost. The clip is
    // applied here, to the joined box, and what lies outside it or off the screen is dropped.
    void flush() {
        const PixelRect rect = to_pixels(clipped(open, clip), origin, scale, width, height);
        open = Box{};
        if (!is_empty(rect)) rects.push_back(rect);
    }
};

// Takes the size from damage, so find_damage() has to store this frame's width and height before
// any comparison. The collector writes straight into damage.rects.
Collector collector(FrameDamage& damage, const ImDrawData& data, const ImVec4& clip) {
    return {damage.rects, data.DisplayPos, data.FramebufferScale, damage.width, damage.height, clip,
            Box{}};
}

// Everything a command may cover: its triangles, or a fill's whole clip (clipped by the caller).
Box command_box(const ImDrawCmd& command, const ImDrawVert* vertices, const ImDrawIdx* indices) {
    if (command.UserCallback == opaque_fill_command)
        return {command.ClipRect.x, command.ClipRect.y, command.ClipRect.z, command.ClipRect.w};
    Box box;
    // Any other callback gives an empty box, hence no damage and an empty entry in command_areas.
    if (command.UserCallback) return box;
    const Triangles shapes = triangles_of(command, vertices, indices);
    for (unsigned t = 0; t < shapes.count; ++t) box = joined(box, shapes.box(t));
    return box;
}

// Counts the command as one rectangle around all it covers, without looking at which triangles
// changed.
void add_command_area(FrameDamage& damage, const ImDrawData& data, const ImDrawCmd& command,
                      const ImDrawVert* vertices, const ImDrawIdx* indices) {
    Collector out = collector(damage, data, command.ClipRect);
    out.open = command_box(command, vertices, indices);
    out.flush();
}

// Each command gets an entry, even an empty one, so a running count over lists and commands stays
// in step with command_areas.
void find_command_areas(FrameDamage& damage, const ImDrawData& data) {
    damage.command_areas.clear();
    for (int index = 0; index < data.CmdListsCount; ++index) {
        const ImDrawList& list = *data.CmdLists[index];
        for (const ImDrawCmd& command : list.CmdBuffer)
            damage.command_areas.push_back(
                to_pixels(clipped(command_box(command, list.VtxBuffer.Data, list.IdxBuffer.Data),
                                  command.ClipRect),
                          data.DisplayPos, data.FramebufferScale, damage.width, damage.height));
    }
}

void add_list_area(FrameDamage& damage, const ImDrawData& data, const ImVector<ImDrawCmd>& commands,
                   const ImDrawVert* vertices, const ImDrawIdx* indices) {
    for (const ImDrawCmd& command : commands)
        add_command_area(damage, data, command, vertices, indices);
}

// The same for a list of the last frame: what it covered has to be painted over. It reads the
// copies, so it must run before remember() replaces them.
void add_list_area(FrameDamage& damage, const ImDrawData& data, const DrawListCopy& list) {
    for (const ImDrawCmd& command : list.commands)
        add_command_area(damage, data, command, list.vertices.data(), list.indices.data());
}

// Leaves out the element count and buffer offsets: offsets shift when earlier commands grow, and
// compare_lists() deals with the counts itself.
bool same_header(const ImDrawCmd& a, const ImDrawCmd& b) {
    return a.UserCallback == b.UserCallback && a.UserCallbackData == b.UserCallbackData &&
           a.TextureId == b.TextureId &&
           std::memcmp(&a.ClipRect, &b.ClipRect, sizeof a.ClipRect) == 0;
}

// The triangles that differ between two versions of a command. With as many triangles in both,
// pair by pair; otherwise everything between the common start and the common end, in both.
void add_changed_triangles(Collector& out, const Triangles& before, const Triangles& now) {
    if (before.count == now.count) {
        for (unsigned t = 0; t < now.count; ++t)
            if (!same_triangle(before, t, now, t)) {
                // Both places are damage: the old one must be cleared of the triangle, the new one
                // must show it.
                out.add(before.box(t));
                out.add(now.box(t));
            }
        return;
    }
    // Example: 10 triangles before and 12 now, the first 4 and the last 5 alike. Head is 4 and
    // tail 5, so triangle 4 of the old version and triangles 4 to 6 of the new one are added.
    const unsigned shorter = std::min(before.count, now.count);
    unsigned head = 0;
    while (head < shorter && same_triangle(before, head, now, head)) ++head;
    unsigned tail = 0;
    // Tail may use only what head left over. Going from two equal triangles to three, head takes 2
    // and tail must stay 0; otherwise the third would be missed and the old index would wrap below
    // zero.
    while (tail < shorter - head &&
           same_triangle(before, before.count - 1 - tail, now, now.count - 1 - tail))
        ++tail;
    for (unsigned t = head; t < before.count - tail; ++t) out.add(before.box(t));
    // Closes the old version's last box, so it is not stretched to the new version's first one.
    out.flush();
    for (unsigned t = head; t < now.count - tail; ++t) out.add(now.box(t));
}

void compare_lists(FrameDamage& damage, const ImDrawData& data, const DrawListCopy& before,
                   const ImDrawList& now, ImTextureID stable_texture) {
    const ImDrawVert* vertices = now.VtxBuffer.Data;
    const ImDrawIdx* indices = now.IdxBuffer.Data;
    // With a different number of commands, places no longer pair up, so the whole list counts, as
    // it was and as it is.
    if (before.commands.size() != static_cast<size_t>(now.CmdBuffer.Size)) {
        add_list_area(damage, data, before);
        add_list_area(damage, data, now.CmdBuffer, vertices, indices);
        return;
    }
    for (int index = 0; index < now.CmdBuffer.Size; ++index) {
        const ImDrawCmd& old_command = before.commands[static_cast<size_t>(index)];
        const ImDrawCmd& command = now.CmdBuffer[index];
        const bool volatile_image = !command.UserCallback && command.TextureId != stable_texture;
        // The element count matters here only for callbacks; for triangles a different count goes
        // to add_changed_triangles(), which narrows the damage down.
        if (!same_header(old_command, command) || volatile_image ||
            (command.UserCallback && old_command.ElemCount != command.ElemCount)) {
            add_command_area(damage, data, old_command, before.vertices.data(),
                             before.indices.data());
            add_command_area(damage, data, command, vertices, indices);
            continue;
        }
        if (command.UserCallback) continue;
        // One collector serves both versions, because same_header() has established that their
        // clips are equal.
        Collector out = collector(damage, data, command.ClipRect);
        add_changed_triangles(
            out, triangles_of(old_command, before.vertices.data(), before.indices.data()),
            triangles_of(command, vertices, indices));
        out.flush();
    }
}

bool same_background(const FrameBackground& a, const FrameBackground& b) {
    return a.colour == b.colour && a.area_colour == b.area_colour && a.area_min.x == b.area_min.x &&
           a.area_min.y == b.area_min.y && a.area_max.x == b.area_max.x &&
           a.area_max.y == b.area_max.y;
}

// The lists of this frame against the last: a list new or gone counts whole; lists that
// changed their order count as everything, since what overlapped is now drawn the other way.
void compare_frames(FrameDamage& damage, const ImDrawData& data, ImTextureID stable_texture) {
    std::vector<bool>& matched = damage.previous_matched;
    matched.assign(static_cast<size_t>(damage.previous_count), false);
    int last_match = -1;
    for (int index = 0; index < data.CmdListsCount; ++index) {
        const ImDrawList& list = *data.CmdLists[index];
        const char* owner = list._OwnerName ? list._OwnerName : "";
        int match = -1;
        // Lists sharing an owner name are paired in order: a matched one is skipped, so the second
        // of that name now meets the second of that name before.
        for (int old = 0; old < damage.previous_count && match < 0; ++old)
            if (!matched[static_cast<size_t>(old)] &&
                damage.previous[static_cast<size_t>(old)].owner == owner)
                match = old;
        if (match < 0) {
            add_list_area(damage, data, list.CmdBuffer, list.VtxBuffer.Data, list.IdxBuffer.Data);
            continue;
        }
        // Example: lists A, B, C before and B, A now. B matches place 1, then A matches place 0,
        // which is lower, so the order changed. Rectangles gathered so far do no harm, as
        // find_damage() replaces them.
        if (match < last_match) {
            damage.everything = true;
            return;
        }
        last_match = match;
        matched[static_cast<size_t>(match)] = true;
        compare_lists(damage, data, damage.previous[static_cast<size_t>(match)], list,
                      stable_texture);
    }
    // Whatever is still unmatched has gone from the screen, and the area it covered must be
    // repainted.
    for (int old = 0; old < damage.previous_count; ++old)
        if (!matched[static_cast<size_t>(old)])
            add_list_area(damage, data, damage.previous[static_cast<size_t>(old)]);
}

// Widened before multiplying, so the product is not computed in int.
long long area(const PixelRect& r) {
    return static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

// Has no check for empty rectangles, unlike the version for Box; Collector::flush() never stores
// one.
PixelRect joined(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Joins rectangles whose union costs little more than the two apart, then the cheapest pairs
// until at most kMaxDamageRects are left: each rectangle is one pass over the draw lists.
void merge_rects(std::vector<PixelRect>& rects) {
    for (;;) {
        if (rects.size() < 2) return;
        size_t best_a = 0, best_b = 1;
        // Growth is the pixels the union adds. Two 10 by 10 squares side by side give 200 - 200 =
        // 0 and are joined; with a gap of 5 they give 250 - 200 = 50 and stay apart while the
        // count is within the limit. Overlap makes it negative.
        long long best_growth = area(joined(rects[0], rects[1])) - area(rects[0]) - area(rects[1]);
        for (size_t a = 0; a < rects.size(); ++a)
            for (size_t b = a + 1; b < rects.size(); ++b) {
                const long long growth =
                    area(joined(rects[a], rects[b])) - area(rects[a]) - area(rects[b]);
                if (growth < best_growth) {
                    best_growth = growth;
                    best_a = a;
                    best_b = b;
                }
            }
        // Each further round removes one rectangle, so the loop ends. The search tries every pair
        // each time, which stays affordable because find_damage() passes on no more than
        // kManyRects.
        if (best_growth > 0 && rects.size() <= static_cast<size_t>(kMaxDamageRects)) return;
        rects[best_a] = joined(rects[best_a], rects[best_b]);
        // best_b is always the higher index, so erasing it leaves the joined rectangle at best_a
        // in place.
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(best_b));
    }
}

// Makes full copies, since the toolkit reuses its draw lists' buffers for the next frame. The
// vector only grows: entries past previous_count are stale, but keep their memory for a later
// frame with more lists.
void remember(FrameDamage& damage, const ImDrawData& data, const FrameBackground& background) {
    if (damage.previous.size() < static_cast<size_t>(data.CmdListsCount))
        damage.previous.resize(static_cast<size_t>(data.CmdListsCount));
    for (int index = 0; index < data.CmdListsCount; ++index) {
        const ImDrawList& list = *data.CmdLists[index];
        DrawListCopy& copy = damage.previous[static_cast<size_t>(index)];
        copy.owner = list._OwnerName ? list._OwnerName : "";
        copy.vertices.assign(list.VtxBuffer.begin(), list.VtxBuffer.end());
        copy.indices.assign(list.IdxBuffer.begin(), list.IdxBuffer.end());
        copy.commands.assign(list.CmdBuffer.begin(), list.CmdBuffer.end());
    }
    damage.previous_count = data.CmdListsCount;
    damage.previous_background = background;
}

} // namespace

// The order matters: the size is stored first because the conversion to pixels uses it, the
// comparison reads the previous lists, and remember() overwrites them last.
void find_damage(FrameDamage& damage, const ImDrawData& data, const FrameBackground& background,
                 ImTextureID stable_texture) {
    const int width = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
    const int height = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
    // A new size moves the picture's edges, and the background lies under all lists, so neither
    // can be narrowed down from the draw lists.
    if (width != damage.width || height != damage.height ||
        !same_background(background, damage.previous_background))
        damage.everything = true;
    damage.width = width;
    damage.height = height;
    damage.rects.clear();
    if (!damage.everything) compare_frames(damage, data, stable_texture);
    if (damage.rects.size() > kManyRects) damage.everything = true;
    if (damage.everything) {
        damage.rects.assign(1, PixelRect{0, 0, width, height});
        // The request holds for one frame. Cleared here, it lets the next frame be compared with
        // the lists remembered below.
        damage.everything = false;
    } else {
        merge_rects(damage.rects);
    }
    // Needed after a whole redraw too, as the areas describe this frame's commands and not its
    // damage.
    find_command_areas(damage, data);
    remember(damage, data, background);
}

} // namespace velkor

// Reads the text of the last rendered frame back from the draw lists: every glyph quad is
// matched to its font atlas entry, so tests can find labels, tooltips and messages as the
// user sees them, and click where they are drawn.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

namespace velkor::test {

// Spaces draw no glyph, so texts are compared without them.
inline std::string without_spaces(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (c != ' ') out += c;
    return out;
}

// The glyphs of one draw list in drawing order, as UTF-8 with one box and colour per byte.
struct DrawnText {
    std::string owner;
    std::string text;
    std::vector<ImRect> boxes;
    std::vector<ImU32> colours;
};

inline void append_utf8(unsigned codepoint, std::string& out) {
    if (codepoint < 0x80) {
        out += static_cast<char>(codepoint);
    } else if (codepoint < 0x800) {
        out += static_cast<char>(0xC0 | (codepoint >> 6));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codepoint >> 12));
        out += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    }
}

inline std::vector<DrawnText> drawn_texts() {
    // Every visible glyph of every font has its own place in the atlas.
    std::map<std::pair<float, float>, std::pair<unsigned, float>> glyphs; // uv0 -> code, u1
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
        for (const ImFontGlyph& glyph : font->Glyphs)
            if (glyph.Visible) glyphs[{glyph.U0, glyph.V0}] = {glyph.Codepoint, glyph.U1};
    std::vector<DrawnText> out;
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data) return out;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        DrawnText drawn{list->_OwnerName ? list->_OwnerName : "", {}, {}, {}};
        const ImVector<ImDrawVert>& v = list->VtxBuffer;
        for (int i = 0; i + 3 < v.Size;) {
            const auto found = glyphs.find({v[i].uv.x, v[i].uv.y});
            if (found == glyphs.end() || v[i + 1].uv.x != found->second.second ||
                v[i + 1].uv.y != v[i].uv.y) {
                ++i;
                continue;
            }
            const ImRect box(v[i].pos, v[i + 2].pos);
            const size_t before = drawn.text.size();
            append_utf8(found->second.first, drawn.text);
            drawn.boxes.insert(drawn.boxes.end(), drawn.text.size() - before, box);
            drawn.colours.insert(drawn.colours.end(), drawn.text.size() - before, v[i].col);
            i += 4;
        }
        out.push_back(std::move(drawn));
    }
    return out;
}

// Where a text is drawn in windows whose name contains `window` (all windows when empty),
// every occurrence, top to bottom.
inline std::vector<ImRect> find_all_text(std::string_view text, std::string_view window = {}) {
    const std::string wanted = without_spaces(text);
    std::vector<ImRect> found;
    for (const DrawnText& drawn : drawn_texts()) {
        if (drawn.owner.find(window) == std::string::npos) continue;
        for (size_t at = drawn.text.find(wanted); at != std::string::npos;
             at = drawn.text.find(wanted, at + 1)) {
            ImRect box = drawn.boxes[at];
            for (size_t i = at; i < at + wanted.size(); ++i) box.Add(drawn.boxes[i]);
            found.push_back(box);
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const ImRect& a, const ImRect& b) { return a.Min.y < b.Min.y; });
    return found;
}

// The colour of the first place where `text` was drawn (its first glyph's).
inline std::optional<ImU32> text_colour(std::string_view text, std::string_view window = {}) {
    const std::string wanted = without_spaces(text);
    for (const DrawnText& drawn : drawn_texts())
        if (drawn.owner.find(window) != std::string::npos)
            if (const size_t at = drawn.text.find(wanted); at != std::string::npos)
                return drawn.colours[at];
    return std::nullopt;
}

inline std::optional<ImRect> find_text(std::string_view text, std::string_view window = {}) {
    const std::vector<ImRect> all = find_all_text(text, window);
    if (all.empty()) return std::nullopt;
    return all.front();
}

inline bool shows(std::string_view text, std::string_view window = {}) {
    return find_text(text, window).has_value();
}

// The first window drawn in the last frame whose name contains `part`; a child window's name
// begins with its parent's.
inline ImGuiWindow* window_named_like(std::string_view part) {
    for (ImGuiWindow* window : GImGui->Windows)
        if (window->Active && std::string_view(window->Name).find(part) != std::string::npos)
            return window;
    return nullptr;
}

// Everything drawn in the matching windows, for failure messages.
inline std::string screen_dump(std::string_view window = {}) {
    std::string out;
    for (const DrawnText& drawn : drawn_texts())
        if (drawn.owner.find(window) != std::string::npos)
            out += "[" + drawn.owner + "] " + drawn.text + "\n";
    return out;
}

} // namespace velkor::test

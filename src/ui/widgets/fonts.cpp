// Loading the window's fonts through fontconfig into the toolkit's atlas.
#include "ui/widgets/fonts.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include <fontconfig/fontconfig.h>
#include <imgui.h>

namespace velkor {

namespace {

// Latin-1 and Latin Extended-A, general punctuation (– “ ” …), arrows (→), × and ·.
const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027,
                                0x2190, 0x2193, 0x2212, 0x2212, 0};

std::optional<std::string> find_font(const char* family, const char* style) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::optional<std::string> path;
    FcChar8* file = nullptr;
    FcChar8* matched_family = nullptr;
    // Fontconfig always answers with some font: only take it if the family is the one asked.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &matched_family) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(matched_family)) == family &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

// Sizes (logical pixels) each family is drawn at besides its own.
constexpr float kUiSizes[] = {15.0f, 10.0f, 11.0f, 12.0f, 13.0f, 16.0f};
constexpr float kBoldSizes[] = {22.0f, 15.0f, 18.0f};

// One texel to a screen pixel: a nearest lookup puts each glyph on whole pixels exactly as
// baked, while the advances stay fractional so text keeps its width. The name ties the sizes
// of one family together.
ImFontConfig one_to_one(const char* name, float pixels) {
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.SizePixels = pixels;
    std::snprintf(config.Name, sizeof config.Name, "%s", name);
    return config;
}

// The family at each size (the first is the one returned), or nullptr when it is missing.
ImFont* add_family(const char* family, const char* style, std::span<const float> sizes,
                   float scale) {
    const std::optional<std::string> path = find_font(family, style);
    if (!path) return nullptr;
    ImFont* first = nullptr;
    const std::string name = std::string(family) + " " + style;
    for (const float size : sizes) {
        ImFontConfig config = one_to_one(name.c_str(), size * scale);
        ImFont* font = ImGui::GetIO().Fonts->AddFontFromFileTTF(path->c_str(), size * scale,
                                                                &config, kGlyphRanges);
        if (!first) first = font;
    }
    return first;
}

// The toolkit's own font, for a machine without DejaVu, at the given pixel size.
ImFont* add_default_font(float size) {
    ImFontConfig config = one_to_one("default", size);
    return ImGui::GetIO().Fonts->AddFontDefault(&config);
}

} // namespace

AppFonts load_fonts(float scale, int mono_size) {
    ImGuiIO& io = ImGui::GetIO();
    AppFonts f;
    f.ui = add_family("DejaVu Sans", "Book", kUiSizes, scale);
    if (!f.ui) f.ui = add_default_font(13.0f * scale); // its own size
    f.bold = add_family("DejaVu Sans", "Bold", kBoldSizes, scale);
    if (!f.bold) f.bold = f.ui;
    const float mono_sizes[] = {static_cast<float>(mono_size)};
    f.mono = add_family("DejaVu Sans Mono", "Book", mono_sizes, scale);
    if (!f.mono) f.mono = f.ui;
    f.mono_size = mono_size;
    io.FontDefault = f.ui;
    // Widgets size themselves from the font: they must see the logical size.
    io.FontGlobalScale = 1.0f / scale;
    io.Fonts->Build();
    FcFini(); // the fonts are in the atlas now; give fontconfig's caches back
    return f;
}

int mono_text_size(float chosen_size) {
    return static_cast<int>(std::lround(chosen_size));
}

ImFont* font_at(ImFont* font, float size) {
    if (!font || !font->ConfigData) return font;
    const float pixels = size / ImGui::GetIO().FontGlobalScale;
    for (ImFont* candidate : ImGui::GetIO().Fonts->Fonts)
        if (candidate->ConfigData &&
            std::strcmp(candidate->ConfigData->Name, font->ConfigData->Name) == 0 &&
            std::fabs(candidate->FontSize - pixels) < 0.01f)
            return candidate;
    return font;
}

} // namespace velkor

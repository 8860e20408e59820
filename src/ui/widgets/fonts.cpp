// Loading the window's fonts through fontconfig into the toolkit's atlas.
#include "ui/widgets/fonts.h"

#include <optional>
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

ImFont* add_font(const char* family, const char* style, float size) {
    ImGuiIO& io = ImGui::GetIO();
    const std::optional<std::string> path = find_font(family, style);
    if (!path) return nullptr;
    return io.Fonts->AddFontFromFileTTF(path->c_str(), size, nullptr, kGlyphRanges);
}

// The toolkit's own font, for a machine without DejaVu, at the given pixel size.
ImFont* add_default_font(float size) {
    ImFontConfig config;
    config.SizePixels = size;
    return ImGui::GetIO().Fonts->AddFontDefault(&config);
}

} // namespace

AppFonts load_fonts(float scale) {
    ImGuiIO& io = ImGui::GetIO();
    AppFonts f;
    f.ui = add_font("DejaVu Sans", "Book", 15.0f * scale);
    if (!f.ui) f.ui = add_default_font(13.0f * scale); // its own size
    f.bold = add_font("DejaVu Sans", "Bold", 22.0f * scale);
    if (!f.bold) f.bold = f.ui;
    f.mono = add_font("DejaVu Sans Mono", "Book", 36.0f * scale);
    if (!f.mono) f.mono = f.ui;
    io.FontDefault = f.ui;
    // Widgets size themselves from the font: they must see the logical size.
    io.FontGlobalScale = 1.0f / scale;
    io.Fonts->Build();
    FcFini(); // the fonts are in the atlas now; give fontconfig's caches back
    return f;
}

} // namespace velkor

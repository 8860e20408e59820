// The decision signal against its threshold, with the key-down periods, over six seconds.
#include <algorithm>
#include <imgui.h>
#include <vector>

#include "app/strings.h"
#include "ui/views/views.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/opaque_fill.h"
#include "ui/widgets/widgets.h"

namespace velkor {

namespace {

// Plots the newest keying decisions as level and threshold lines with bars for key-down, and turns
// a left click into a level on the same vertical scale. That scale lives in OscillogramState and
// eases towards the loudest value shown, so the drawing does not jump between frames. The click is
// converted with the scale used for this frame's drawing, so it matches what the user sees.
constexpr size_t kPointsShown = 600;
constexpr float kMargin = 6.0f;

} // namespace

std::optional<float> show_oscillogram(const OscillogramInput& input, OscillogramState& state,
                                      const AppFonts& fonts) {
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    ImGui::InvisibleButton("oscillogram", ImVec2(width, kOscillogramHeight));
    const ImVec2 bottom_right(top_left.x + width, top_left.y + kOscillogramHeight);
    ImDrawList* list = ImGui::GetWindowDrawList();
    fill_opaque_rect(list, top_left, bottom_right, rgb(0x080C16), 8.0f);

    // last() requires a count no larger than the span, hence the min for a short history.
    const std::span<const KeyingDecision> shown =
        input.points.last(std::min(input.points.size(), kPointsShown));
    const size_t count = shown.size();
    float largest = 1e-6f;
    for (const KeyingDecision& point : shown)
        largest = std::max({largest, point.level, point.threshold});
    // Covers 8% of the remaining distance each frame, aiming 15% above the peak: from 1.0 with a
    // peak of 2.0 it goes to 1.104.
    state.scale += (1.15f * largest - state.scale) * 0.08f;
    // Keeps the divisions below away from zero.
    const float scale = std::max(state.scale, 1e-6f);

    // Divides by the full capacity, not by count, so a short history fills from the right at an
    // unchanged time scale.
    const float step = (width - 2.0f * kMargin) / static_cast<float>(kPointsShown);
    const float base = bottom_right.y - kMargin;
    const auto x_of = [&](size_t k) {
        return bottom_right.x - kMargin - static_cast<float>(count - k) * step;
    };
    // Full scale ends 12 pixels below the box's top: 18 less the 6 of bottom margin.
    const auto y_of = [&](float v) {
        return base - std::clamp(v / scale, 0.0f, 1.0f) * (kOscillogramHeight - 18.0f);
    };

    std::vector<ImVec2> levels, thresholds, key_marks;
    levels.reserve(count);
    thresholds.reserve(count);
    key_marks.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        const KeyingDecision& point = shown[k];
        const float x = x_of(k);
        if (point.key) key_marks.emplace_back(x, base - 4.0f);
        levels.emplace_back(x, y_of(point.level));
        thresholds.emplace_back(x, y_of(point.threshold));
    }
    draw_bars(list, key_marks, base, std::max(step, 1.0f), rgb(0x4ADE80));
    list->AddPolyline(levels.data(), static_cast<int>(levels.size()), rgb(0x38BDF8), 0, 1.5f);
    list->AddPolyline(thresholds.data(), static_cast<int>(thresholds.size()), rgb(0xF87171), 0,
                      1.0f);
    if (input.noise_limit_on) {
        const float y = y_of(input.noise_limit);
        list->AddLine(ImVec2(top_left.x + kMargin, y), ImVec2(bottom_right.x - kMargin, y),
                      rgb(0xF87171, 90), 1.0f);
    }
    draw_text(list, fonts.ui, 11.0f, ImVec2(top_left.x + 8.0f, top_left.y + 4.0f), rgb(0x8C98AC),
              text(Text::OscillogramCaption, input.english));

    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", text(Text::OscillogramTooltip, input.english));
    if (!ImGui::IsItemClicked(ImGuiMouseButton_Left)) return std::nullopt;
    // The inverse of y_of: halfway up the plot at a scale of 2 gives 1. A click in the bottom
    // margin gives 0, while one above the plot may exceed the scale.
    return std::max(scale * (base - ImGui::GetIO().MousePos.y) / (kOscillogramHeight - 18.0f),
                    0.0f);
}

} // namespace velkor

// The decision signal against its threshold, with the key-down periods, over six seconds.
#include <algorithm>
#include <imgui.h>

#include "app/app_state.h"
#include "ui/views/views.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/opaque_fill.h"
#include "ui/widgets/widgets.h"

namespace velkor {

namespace {

constexpr size_t kPointsShown = 600;
constexpr float kMargin = 6.0f;

} // namespace

void show_oscillogram(AppState& app, const AppFonts& fonts) {
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    ImGui::InvisibleButton("oscillogram", ImVec2(width, kOscillogramHeight));
    const ImVec2 bottom_right(top_left.x + width, top_left.y + kOscillogramHeight);
    ImDrawList* list = ImGui::GetWindowDrawList();
    fill_opaque_rect(list, top_left, bottom_right, rgb(0x080C16), 8.0f);

    const ScopeTrace& trace = app.scope_trace;
    const size_t count = std::min(trace.size(), kPointsShown);
    const size_t first = trace.size() - count;
    float largest = 1e-6f;
    for (size_t i = first; i < trace.size(); ++i)
        largest = std::max({largest, trace[i].level, trace[i].threshold});
    app.scope_scale += (1.15f * largest - app.scope_scale) * 0.08f;
    const float scale = std::max(app.scope_scale, 1e-6f);

    const float step = (width - 2.0f * kMargin) / static_cast<float>(kPointsShown);
    const float base = bottom_right.y - kMargin;
    const auto x_of = [&](size_t k) {
        return bottom_right.x - kMargin - static_cast<float>(count - k) * step;
    };
    const auto y_of = [&](float v) {
        return base - std::clamp(v / scale, 0.0f, 1.0f) * (kOscillogramHeight - 18.0f);
    };

    std::vector<ImVec2> levels, thresholds, key_marks;
    levels.reserve(count);
    thresholds.reserve(count);
    key_marks.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        const ScopePoint& point = trace[first + k];
        const float x = x_of(k);
        if (point.key) key_marks.emplace_back(x, base - 4.0f);
        levels.emplace_back(x, y_of(point.level));
        thresholds.emplace_back(x, y_of(point.threshold));
    }
    draw_bars(list, key_marks, base, std::max(step, 1.0f), rgb(0x4ADE80));
    list->AddPolyline(levels.data(), static_cast<int>(levels.size()), rgb(0x38BDF8), 0, 1.5f);
    list->AddPolyline(thresholds.data(), static_cast<int>(thresholds.size()), rgb(0xF87171), 0,
                      1.0f);
    if (app.settings.noise_limit_on) {
        const float y = y_of(app.settings.noise_limit);
        list->AddLine(ImVec2(top_left.x + kMargin, y), ImVec2(bottom_right.x - kMargin, y),
                      rgb(0xF87171, 90), 1.0f);
    }
    draw_text(list, fonts.ui, 11.0f, ImVec2(top_left.x + 8.0f, top_left.y + 4.0f), rgb(0x8C98AC),
              tr(app, Text::OscillogramCaption));

    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr(app, Text::OscillogramTooltip));
    if (!ImGui::IsItemClicked(ImGuiMouseButton_Left)) return;
    const float level =
        std::max(scale * (base - ImGui::GetIO().MousePos.y) / (kOscillogramHeight - 18.0f), 0.0f);
    if (app.settings.auto_threshold) {
        app.settings.noise_limit_on = true;
        app.settings.noise_limit = level;
    } else {
        app.settings.manual_threshold = level;
    }
    sync_settings(app);
}

} // namespace velkor

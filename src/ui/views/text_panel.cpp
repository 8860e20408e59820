// The received text: callsigns in amber, search hits highlighted, words picked by clicks.
#include <algorithm>
#include <vector>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "app/app_state.h"
#include "app/commands.h"
#include "base/utf8.h"
#include "morse/callsign.h"
#include "ui/views/text_layout.h"
#include "ui/views/views.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/opaque_fill.h"
#include "ui/widgets/widgets.h"

namespace velkor {

namespace {

struct PickAction {
    const char* key;
    Text label;
};

// The received text keeps at least this many lines in view however short the window.
constexpr float kMinimumTextLines = 3.0f;
constexpr float kTextPadding = 8.0f;

constexpr PickAction kPickActions[] = {
    {"call", Text::PickCallsign}, {"rst", Text::PickReportReceived}, {"name", Text::PickName},
    {"qth", Text::PickQth},       {"note", Text::PickNote},          {"copy", Text::PickCopy},
};

std::string_view trim_pick(std::string_view word) {
    const auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!word.empty() && is_space(word.front())) word.remove_prefix(1);
    while (!word.empty() && is_space(word.back())) word.remove_suffix(1);
    while (!word.empty() && (word.front() == '[' || word.front() == ']')) word.remove_prefix(1);
    while (!word.empty() && (word.back() == '[' || word.back() == ']')) word.remove_suffix(1);
    return word;
}

void show_header(AppState& app, bool& clear_requested, bool& save_requested,
                 const AppFonts& fonts) {
    ImGui::PushFont(font_at(fonts.bold, 15.0f));
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0xDCDCDC)), "%s",
                       tr(app, Text::ReceivedText));
    ImGui::PopFont();
    // In a narrow window the controls wrap onto a second row rather than leave it.
    ImGui::SameLine(0.0f, 12.0f);
    wrap_before(150.0f);
    ImGui::SetNextItemWidth(150.0f);
    ImGui::InputTextWithHint("##search", tr(app, Text::SearchHint), &app.search_text);
    ImGui::SameLine();
    const char* font_label = tr(app, Text::FontSize);
    wrap_before(140.0f + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(font_label).x);
    ImGui::SetNextItemWidth(140.0f);
    ImGui::SliderFloat(font_label, &app.settings.font_size_pt, 12.0f, 36.0f, "%.0f");
    ImGui::SameLine();
    wrap_before(button_width(tr(app, Text::CopyAll)));
    if (ImGui::Button(tr(app, Text::CopyAll))) ImGui::SetClipboardText(app.engine->text().c_str());
    ImGui::SameLine();
    wrap_before(button_width(tr(app, Text::Clear)));
    if (ImGui::Button(tr(app, Text::Clear))) clear_requested = true;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Alt+D");
    ImGui::SameLine();
    wrap_before(button_width(tr(app, Text::SaveEllipsis)));
    if (ImGui::Button(tr(app, Text::SaveEllipsis))) save_requested = true;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Ctrl+S");
}

ImU32 word_colour(WordKind kind) {
    switch (kind) {
    case WordKind::SearchHit:
        return rgb(0x000000);
    case WordKind::Callsign:
        return rgb(0xFBBF24);
    case WordKind::Unknown:
        return rgb(0x788296);
    default:
        return rgb(0xE2E8F0);
    }
}

void draw_layout(ImDrawList* list, const TextLayout& layout, std::string_view text, ImVec2 origin,
                 float size, const AppFonts& fonts) {
    for (const LaidOutRun& run : layout.runs) {
        const ImVec2 position(origin.x + run.x, origin.y + run.y);
        if (run.kind == WordKind::SearchHit)
            list->AddRectFilled(position,
                                ImVec2(position.x + run.width, position.y + layout.line_height),
                                rgb(0x38BDF8));
        draw_text(list, fonts.mono, size, position, word_colour(run.kind),
                  text.substr(run.begin, run.end - run.begin));
    }
}

void show_context_menu(AppState& app, std::string_view picked_now, const AppFonts& fonts) {
    if (!picked_now.empty()) {
        app.context_word = std::string(picked_now);
        ImGui::OpenPopup("word_menu");
    }
    if (!ImGui::BeginPopup("word_menu")) return;
    ImGui::PushFont(font_at(fonts.bold, 15.0f));
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0xFBBF24)), "%s",
                       app.context_word.c_str());
    ImGui::PopFont();
    for (const PickAction& action : kPickActions) {
        if (ImGui::Button(tr(app, action.label))) {
            pick_word(app, app.context_word, action.key);
            ImGui::CloseCurrentPopup();
        }
    }
    ImGui::EndPopup();
}

void show_body(AppState& app, const AppFonts& fonts) {
    // The box's background is filled here rather than by the child window, which would cover
    // it with shaded triangles.
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    const ImVec2 box(ImGui::GetContentRegionAvail().x,
                     std::max(ImGui::GetContentRegionAvail().y, 20.0f));
    fill_opaque_rect(ImGui::GetWindowDrawList(), top_left,
                     ImVec2(top_left.x + box.x, top_left.y + box.y), rgb(0x0A0E18), 8.0f);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, rgb(0x0A0E18, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 8.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kTextPadding, kTextPadding));
    ImGui::BeginChild("received_text", box, false, ImGuiWindowFlags_AlwaysUseWindowPadding);

    const std::string_view tail = displayed_tail(app.engine->text());
    const float size = static_cast<float>(mono_text_size(app.settings.font_size_pt));
    const bool at_end = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.0f;
    if (tail.empty()) {
        ImGui::PushFont(font_at(fonts.ui, 16.0f));
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0x8C98AC)), "%s",
                           tr(app, Text::Listening));
        ImGui::PopFont();
    } else {
        const float wrap = std::max(ImGui::GetContentRegionAvail().x - 28.0f, 100.0f);
        const TextLayout layout =
            lay_out_text(tail, app.search_text, wrap, size, [&](std::string_view piece) {
                return text_size(fonts.mono, size, piece).x;
            });
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        ImGui::InvisibleButton(
            "text", ImVec2(ImGui::GetContentRegionAvail().x, std::max(layout.height, 20.0f)),
            ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
        draw_layout(ImGui::GetWindowDrawList(), layout, tail, origin, size, fonts);
        const ImVec2 p = ImGui::GetIO().MousePos;
        const ImVec2 local(p.x - origin.x, p.y - origin.y);
        std::string_view right_picked;
        if (ImGui::IsItemClicked(ImGuiMouseButton_Left))
            pick_word(app, word_at(layout, tail, local.x, local.y));
        else if (ImGui::IsItemClicked(ImGuiMouseButton_Right))
            right_picked = word_at(layout, tail, local.x, local.y);
        show_context_menu(app, right_picked, fonts);
        if (at_end) ImGui::SetScrollHereY(1.0f);
    }
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
}

// The header's height as last drawn (one row, or two in a narrow window), kept by the toolkit
// under the panel's window so the views above can leave room for it.
ImGuiID header_height_id() {
    return ImGui::GetID("text_header_height");
}

} // namespace

void clear_text(AppState& app) {
    app.engine->clear_text();
}

void pick_word(AppState& app, std::string_view raw_word, std::string_view action) {
    const std::string word(trim_pick(raw_word));
    if (word.empty()) return;
    if (action.empty()) action = is_callsign(word) ? "call" : is_report(word) ? "rst" : "copy";
    QsoForm& form = app.qso_form;
    if (action == "copy") {
        ImGui::SetClipboardText(word.c_str());
        set_status(app, std::string(tr(app, Text::Copied)) + " " + word);
        return;
    }
    if (action == "call")
        form.call = word;
    else if (action == "rst")
        form.rst_r = normalize_report(word);
    else if (action == "name")
        form.name = word;
    else if (action == "qth")
        form.qth = word;
    else if (action == "note")
        form.note += (form.note.empty() ? "" : " ") + word;
    if (app.settings.copy_to_clipboard) ImGui::SetClipboardText(word.c_str());
    app.settings.show_side = true;
    app.side_tab = SideTab::Log;
    set_status(app, word + " → " + tr(app, Text::ToLog));
}

float text_panel_minimum_height(const AppState& app, const AppFonts& fonts) {
    const float one_row = ImGui::GetFrameHeightWithSpacing();
    const float header = ImGui::GetStateStorage()->GetFloat(header_height_id(), one_row);
    const float size = static_cast<float>(mono_text_size(app.settings.font_size_pt));
    return header + kMinimumTextLines * text_size(fonts.mono, size, "Mg").y + 2.0f * kTextPadding;
}

void show_text_panel(AppState& app, const AppFonts& fonts) {
    bool clear_requested = false;
    bool save_requested = false;
    const float header_top = ImGui::GetCursorPosY();
    show_header(app, clear_requested, save_requested, fonts);
    ImGui::GetStateStorage()->SetFloat(header_height_id(), ImGui::GetCursorPosY() - header_top);
    if (clear_requested) clear_text(app);
    if (save_requested) save_received_text(app);
    show_body(app, fonts);
}

} // namespace velkor

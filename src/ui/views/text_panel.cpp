// The received text: callsigns in amber, search hits highlighted, words picked by clicks.
#include <algorithm>
#include <vector>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "app/strings.h"
#include "ui/views/text_layout.h"
#include "ui/views/views.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/opaque_fill.h"
#include "ui/widgets/widgets.h"

namespace velkor {

namespace {

// Draws the received-text panel and gathers the user's wishes into TextPanelActions for the caller
// to carry out. show_text_panel draws the header first, because its clear and font size already
// apply to the body drawn in the same frame. The body lays out the tail of the text, draws it and
// maps clicks back to words; a right click opens a menu whose word is kept in TextPanelState. The
// header's measured height goes into the toolkit's storage, from which text_panel_minimum_height
// reads it.
struct PickAction {
    // Handed back in the WordPick to tell which button was pressed; a plain left click leaves that
    // part empty.
    const char* key;
    Text label;
};

// The received text keeps at least this many lines in view however short the window.
constexpr float kMinimumTextLines = 3.0f;
constexpr float kTextPadding = 8.0f;

// The menu shows its buttons in this order.
constexpr PickAction kPickActions[] = {
    {"call", Text::PickCallsign}, {"rst", Text::PickReportReceived}, {"name", Text::PickName},
    {"qth", Text::PickQth},       {"note", Text::PickNote},          {"copy", Text::PickCopy},
};

// The header's controls, with what the user asked of them put into `actions`.
void show_header(const TextPanelInput& input, TextPanelState& state, TextPanelActions& actions,
                 const AppFonts& fonts) {
    const bool english = input.english;
    ImGui::PushFont(font_at(fonts.bold, 15.0f));
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0xDCDCDC)), "%s",
                       text(Text::ReceivedText, english));
    ImGui::PopFont();
    // In a narrow window the controls wrap onto a second row rather than leave it.
    ImGui::SameLine(0.0f, 12.0f);
    wrap_before(150.0f);
    ImGui::SetNextItemWidth(150.0f);
    // Edits the state directly; the body reads it later in the same frame, so hits follow each
    // keystroke.
    ImGui::InputTextWithHint("##search", text(Text::SearchHint, english), &state.search);
    ImGui::SameLine();
    const char* font_label = text(Text::FontSize, english);
    // The slider's label stands to the right of its 140-pixel bar, so the spacing and the label
    // count towards the width needed.
    wrap_before(140.0f + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(font_label).x);
    ImGui::SetNextItemWidth(140.0f);
    // The slider works on a copy, as the input is read-only; the action is set only in frames
    // where the value changes.
    float font_size_pt = input.font_size_pt;
    if (ImGui::SliderFloat(font_label, &font_size_pt, 12.0f, 36.0f, "%.0f"))
        actions.font_size_pt = font_size_pt;
    ImGui::SameLine();
    const char* copy_all = text(Text::CopyAll, english);
    wrap_before(button_width(copy_all));
    // Copies the whole text, not just the tail that the body lays out.
    if (ImGui::Button(copy_all)) ImGui::SetClipboardText(input.text.c_str());
    ImGui::SameLine();
    const char* clear = text(Text::Clear, english);
    wrap_before(button_width(clear));
    if (ImGui::Button(clear)) actions.clear = true;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Alt+D");
    ImGui::SameLine();
    const char* save = text(Text::SaveEllipsis, english);
    wrap_before(button_width(save));
    if (ImGui::Button(save)) actions.save = true;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Ctrl+S");
}

ImU32 word_colour(WordKind kind) {
    switch (kind) {
    case WordKind::SearchHit:
        // Black, because draw_layout puts a bright box behind search hits.
        return rgb(0x000000);
    case WordKind::Callsign:
        return rgb(0xFBBF24);
    case WordKind::Unknown:
        return rgb(0x788296);
    default:
        return rgb(0xE2E8F0);
    }
}

// The runs hold byte offsets, so `text` must be the very string that was laid out, here the tail
// and not the whole text.
void draw_layout(ImDrawList* list, const TextLayout& layout, std::string_view text, ImVec2 origin,
                 float size, const AppFonts& fonts) {
    for (const LaidOutRun& run : layout.runs) {
        const ImVec2 position(origin.x + run.x, origin.y + run.y);
        // The box goes into the draw list before its word, or it would cover it.
        if (run.kind == WordKind::SearchHit)
            list->AddRectFilled(position,
                                ImVec2(position.x + run.width, position.y + layout.line_height),
                                rgb(0x38BDF8));
        draw_text(list, fonts.mono, size, position, word_colour(run.kind),
                  text.substr(run.begin, run.end - run.begin));
    }
}

// Returns the action chosen in the menu for the word it was opened on.
std::optional<WordPick> show_context_menu(TextPanelState& state, std::string_view picked_now,
                                          bool english, const AppFonts& fonts) {
    // `picked_now` is filled only in the frame of the right click, but the menu stays open for
    // many. The word is copied because the view points into text that can change meanwhile. An
    // empty pick opens nothing.
    if (!picked_now.empty()) {
        state.context_word = std::string(picked_now);
        ImGui::OpenPopup("word_menu");
    }
    // While the popup is closed this returns false, and EndPopup must then not be called.
    if (!ImGui::BeginPopup("word_menu")) return std::nullopt;
    ImGui::PushFont(font_at(fonts.bold, 15.0f));
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0xFBBF24)), "%s",
                       state.context_word.c_str());
    ImGui::PopFont();
    std::optional<WordPick> chosen;
    for (const PickAction& action : kPickActions) {
        if (ImGui::Button(text(action.label, english))) {
            chosen = WordPick{state.context_word, action.key};
            ImGui::CloseCurrentPopup();
        }
    }
    ImGui::EndPopup();
    return chosen;
}

// `shown` is the received text as this frame shows it: empty when it was just cleared.
std::optional<WordPick> show_body(std::string_view shown, float font_size_pt, bool english,
                                  TextPanelState& state, const AppFonts& fonts) {
    // The box's background is filled here rather than by the child window, which would cover
    // it with shaded triangles.
    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    // At least 20 pixels high even when no room is left.
    const ImVec2 box(ImGui::GetContentRegionAvail().x,
                     std::max(ImGui::GetContentRegionAvail().y, 20.0f));
    fill_opaque_rect(ImGui::GetWindowDrawList(), top_left,
                     ImVec2(top_left.x + box.x, top_left.y + box.y), rgb(0x0A0E18), 8.0f);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, rgb(0x0A0E18, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 8.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kTextPadding, kTextPadding));
    // A child without a border ignores the window padding unless this flag is given.
    ImGui::BeginChild("received_text", box, false, ImGuiWindowFlags_AlwaysUseWindowPadding);

    std::optional<WordPick> pick;
    const std::string_view tail = displayed_tail(shown);
    const float size = static_cast<float>(mono_text_size(font_size_pt));
    // Read before this frame's text is added, so it tells whether the user was at the bottom until
    // now, within one pixel.
    const bool at_end = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.0f;
    if (tail.empty()) {
        ImGui::PushFont(font_at(fonts.ui, 16.0f));
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0x8C98AC)), "%s",
                           text(Text::Listening, english));
        ImGui::PopFont();
    } else {
        // Wraps 28 pixels short of the available width but never below 100: 400 gives 372, and 110
        // gives 100.
        const float wrap = std::max(ImGui::GetContentRegionAvail().x - 28.0f, 100.0f);
        const TextLayout layout =
            lay_out_text(tail, state.search, wrap, size, [&](std::string_view piece) {
                return text_size(fonts.mono, size, piece).x;
            });
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        // Covers the whole layout so that clicks on the drawn text are noticed. Both buttons are
        // named because the default is the left one alone.
        ImGui::InvisibleButton(
            "text", ImVec2(ImGui::GetContentRegionAvail().x, std::max(layout.height, 20.0f)),
            ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
        draw_layout(ImGui::GetWindowDrawList(), layout, tail, origin, size, fonts);
        const ImVec2 p = ImGui::GetIO().MousePos;
        // word_at expects positions from the layout's top left; the origin moves with scrolling,
        // so this holds at any scroll position.
        const ImVec2 local(p.x - origin.x, p.y - origin.y);
        std::string_view right_picked;
        if (ImGui::IsItemClicked(ImGuiMouseButton_Left))
            pick = WordPick{std::string(word_at(layout, tail, local.x, local.y)), {}};
        else if (ImGui::IsItemClicked(ImGuiMouseButton_Right))
            right_picked = word_at(layout, tail, local.x, local.y);
        // Called every frame, not only after a right click, because an open popup has to be
        // submitted again each time. A choice in it replaces a left-click pick.
        if (std::optional<WordPick> chosen = show_context_menu(state, right_picked, english, fonts))
            pick = std::move(chosen);
        // Follows new text only for a user who was at the end; one who has scrolled up to read
        // stays in place.
        if (at_end) ImGui::SetScrollHereY(1.0f);
    }
    // EndChild is due whatever BeginChild returned, and the two style variables and the colour
    // pushed before it are popped after it.
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    return pick;
}

// The header's height as last drawn (one row, or two in a narrow window), kept by the toolkit
// under the panel's window so the views above can leave room for it.
ImGuiID header_height_id() {
    // The id depends on the current window and id stack, so the reader and the writer must both
    // run in the same scope.
    return ImGui::GetID("text_header_height");
}

} // namespace

float text_panel_minimum_height(float font_size_pt, const AppFonts& fonts) {
    const float one_row = ImGui::GetFrameHeightWithSpacing();
    // Until the header has been drawn once, one row of controls is assumed.
    const float header = ImGui::GetStateStorage()->GetFloat(header_height_id(), one_row);
    const float size = static_cast<float>(mono_text_size(font_size_pt));
    return header + kMinimumTextLines * text_size(fonts.mono, size, "Mg").y + 2.0f * kTextPadding;
}

TextPanelActions show_text_panel(const TextPanelInput& input, TextPanelState& state,
                                 const AppFonts& fonts) {
    TextPanelActions actions;
    const float header_top = ImGui::GetCursorPosY();
    show_header(input, state, actions, fonts);
    // Measured before the body moves the cursor on; the difference includes the spacing under the
    // last row.
    ImGui::GetStateStorage()->SetFloat(header_height_id(), ImGui::GetCursorPosY() - header_top);
    // A clear shows at once; the caller empties the engine's text after the frame's views.
    const std::string_view shown = actions.clear ? std::string_view{} : input.text;
    // A size just chosen on the slider applies in this frame, before the caller has stored it.
    actions.pick = show_body(shown, actions.font_size_pt.value_or(input.font_size_pt),
                             input.english, state, fonts);
    return actions;
}

} // namespace velkor

// Text drawing at an explicit size, so views need not push and pop fonts, and form labels.
#include "ui/widgets/widgets.h"

#include "ui/widgets/fonts.h"

#include <algorithm>
#include <cfloat>
#include <imgui.h>

namespace velkor {

// Draws and measures text, batches bars and lays out form rows. Drawing and measuring both get
// their font from font_at, so a measured width matches what is drawn. A form is a sequence:
// begin_form_grid, then label_cell before the control of a row, then end_form_grid.
void draw_text(ImDrawList* list, ImFont* font, float size, ImVec2 position, ImU32 colour,
               std::string_view text) {
    // An empty view may have no data at all, and a null end means "up to the zero" there.
    if (text.empty()) return;
    list->AddText(font_at(font, size), size, position, colour, text.data(),
                  text.data() + text.size());
}

ImVec2 text_size(ImFont* font, float size, std::string_view text) {
    if (text.empty()) return ImVec2(0.0f, size); // what the toolkit gives an empty line
    return font_at(font, size)
        ->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

void draw_bars(ImDrawList* list, std::span<const ImVec2> tops, float base, float width,
               ImU32 colour) {
    const int count = static_cast<int>(tops.size());
    // PrimRect writes into reserved space without checking it: a rectangle takes six indices and
    // four vertices, so 100 bars need 600 and 400.
    list->PrimReserve(count * 6, count * 4);
    const float half = width / 2.0f;
    for (const ImVec2& top : tops)
        list->PrimRect(ImVec2(top.x - half, top.y), ImVec2(top.x + half, base), colour);
}

void wrap_before(float width) {
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    // The first item of a row stays put however wide it is, as a new line would give it no more
    // room; half a pixel absorbs rounding.
    const bool row_started = ImGui::GetCursorPosX() > ImGui::GetCursorStartPos().x + 0.5f;
    if (row_started && ImGui::GetCursorScreenPos().x + width > right) ImGui::NewLine();
}

float button_width(const char* label, float minimum) {
    const float text = ImGui::CalcTextSize(label, nullptr, true).x;
    return std::max(text + 2.0f * ImGui::GetStyle().FramePadding.x, minimum);
}

bool wrapping_checkbox(const char* label, bool& value) {
    ImGui::PushID(label);
    bool changed = ImGui::Checkbox("##box", &value);
    ImGui::PopID();
    ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(label);
    ImGui::PopTextWrapPos();
    // The last item is now the label text, so this sees clicks on it and not on the box, which has
    // already toggled itself.
    if (ImGui::IsItemClicked()) {
        value = !value;
        changed = true;
    }
    return changed;
}

void label_cell(const char* label) {
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label);
    ImGui::TableNextColumn();
}

bool begin_form_grid(const char* id) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5.0f, 3.0f));
    const bool open = ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit);
    if (!open) {
        // The caller skips end_form_grid after false, so the padding is popped here to keep the
        // style stack balanced.
        ImGui::PopStyleVar();
        return false;
    }
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("control", ImGuiTableColumnFlags_WidthStretch);
    return true;
}

void end_form_grid() {
    ImGui::EndTable();
    ImGui::PopStyleVar();
    ImGui::Separator();
}

void warning_text(std::string_view text) {
    ImGui::PushStyleColor(ImGuiCol_Text, rgb(0xFBBF24));
    // A view need not end in a zero, so its length goes in as the precision.
    ImGui::TextWrapped("%.*s", static_cast<int>(text.size()), text.data());
    ImGui::PopStyleColor();
}

} // namespace velkor

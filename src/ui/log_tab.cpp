// The Log tab: the QSO form, the contest switch, the export row and the table of contacts.
#include <imgui.h>
#include <imgui_stdlib.h>

#include "app/app_state.h"
#include "app/commands.h"
#include "app/radio.h"
#include "base/utc_time.h"
#include "store/logbook.h"
#include "ui/panels.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/widgets.h"

namespace velkor {

namespace {

// A width of -1 stretches the field to the right edge of its cell. The ids passed in start with
// "##", so the toolkit draws no label of its own; the label stands in the column to the left.
void text_field(const char* id, std::string& value, float width = -1.0f) {
    ImGui::SetNextItemWidth(width);
    ImGui::InputText(id, &value);
}

// A band that is not in kBands is still shown as the current value, with no entry of the list
// marked. The form changes only when an entry is clicked.
void band_combo(AppState& app) {
    std::string& band = app.qso_form.band;
    ImGui::SetNextItemWidth(-1.0f);
    if (!ImGui::BeginCombo("##band", band.empty() ? "—" : band.c_str())) return;
    for (const std::string_view choice : kBands) {
        // The toolkit needs a null-terminated string, which a string_view does not promise, hence
        // the copy.
        const std::string label(choice);
        if (ImGui::Selectable(label.c_str(), band == choice)) band = label;
    }
    ImGui::EndCombo();
}

void qso_form(AppState& app, const AppFonts& fonts) {
    QsoForm& form = app.qso_form;
    // Pushed before the table begins and popped outside the if, so the style stack stays balanced
    // even when BeginTable returns false. EndTable, in contrast, may be called only after a true
    // result.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4.0f, 2.0f));
    if (ImGui::BeginTable("qso_form", 2, ImGuiTableFlags_SizingStretchProp)) {
        ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("field", ImGuiTableColumnFlags_WidthStretch);
        label_cell(tr(app, Text::Callsign));
        ImGui::PushFont(font_at(fonts.ui, 16.0f));
        text_field("##call", form.call);
        ImGui::PopFont();
        label_cell(tr(app, Text::RstSentReceived));
        text_field("##rst_s", form.rst_s, 50.0f);
        ImGui::SameLine();
        text_field("##rst_r", form.rst_r, 50.0f);
        label_cell(tr(app, Text::Name));
        text_field("##name", form.name);
        label_cell("QTH");
        text_field("##qth", form.qth);
        label_cell(tr(app, Text::Band));
        band_combo(app);
        label_cell(tr(app, Text::Notes));
        text_field("##note", form.note);
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

// The contact in the form goes to the end of the log, which is saved at once.
void add_contact(AppState& app) {
    // The time is taken at the click, in UTC, not when the form was first filled in.
    LogEntry entry = make_log_entry(app.qso_form, utc_seconds_now());
    entry.freq = logged_frequency(app);
    app.settings.log.push_back(std::move(entry));
    save_settings_now(app);
}

void form_buttons(AppState& app, const AppFonts& fonts) {
    // Read once, before the buttons, so the greyed-out state and the check before adding rest on
    // the same answer within the frame.
    const bool can_add = can_add_contact(app.qso_form.call);
    ImGui::BeginDisabled(!can_add);
    ImGui::PushFont(font_at(fonts.bold, 15.0f));
    const bool add = ImGui::Button(tr(app, Text::AddQso));
    ImGui::PopFont();
    ImGui::EndDisabled();
    ImGui::SameLine();
    const bool clear = ImGui::Button(tr(app, Text::ClearForm));
    if (callsign_problem(app.qso_form.call) == CallsignProblem::SpaceInside)
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0xF87171)), "%s",
                           tr(app, Text::CallsignHasSpaces));
    if (add && can_add) add_contact(app);
    // The reset has to follow add_contact, which still reads the form. Clearing alone takes the
    // same path without logging anything.
    if (add || clear) reset_qso_form_to_dial(app);
}

void export_row(AppState& app, const AppFonts& fonts) {
    ImGui::PushFont(font_at(fonts.bold, 15.0f));
    ImGui::AlignTextToFramePadding();
    ImGui::Text("%zu QSO", app.settings.log.size());
    ImGui::PopFont();
    ImGui::SameLine();
    if (ImGui::Button(tr(app, Text::ExportAdif))) export_log(app, LogFormat::Adif);
    ImGui::SameLine();
    if (ImGui::Button(tr(app, Text::ExportCsv))) export_log(app, LogFormat::Csv);
}

// Newest contact first; returns the index of an entry whose delete button was clicked.
std::optional<size_t> log_table(AppState& app) {
    // The click is only noted here and the caller erases the entry after the table is closed.
    // Erasing inside the loop would shift the entries under the reference and the text still being
    // drawn.
    std::optional<size_t> delete_index;
    // The child window scrolls on its own, so a long log leaves the form above in place. EndChild
    // is called whatever BeginChild returns, as the toolkit demands.
    ImGui::BeginChild("log_table");
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4.0f, 1.5f));
    if (ImGui::BeginTable("log", 5, ImGuiTableFlags_SizingFixedFit)) {
        const std::vector<LogEntry>& log = app.settings.log;
        for (size_t row = 0; row < log.size(); ++row) {
            // With three contacts, rows 0, 1 and 2 show entries 2, 1 and 0. An empty log never
            // enters the loop, so the subtraction cannot wrap below zero.
            const size_t index = log.size() - 1 - row;
            const LogEntry& entry = log[index];
            // Every row has a button labelled "x"; the pushed index gives each its own identifier,
            // without which the toolkit could not tell the clicks apart.
            ImGui::PushID(static_cast<int>(index));
            ImGui::TableNextColumn();
            ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0x8C98AC)), "%s",
                               log_row_when(entry).c_str());
            ImGui::TableNextColumn();
            ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(rgb(0xFBBF24)), "%s",
                               entry.call.c_str());
            ImGui::TableNextColumn();
            ImGui::Text("%s/%s", entry.rst_s.c_str(), entry.rst_r.c_str());
            ImGui::TableNextColumn();
            ImGui::Text("%s %s", entry.name.c_str(), entry.qth.c_str());
            ImGui::TableNextColumn();
            if (ImGui::SmallButton("x")) delete_index = index;
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::EndChild();
    return delete_index;
}

} // namespace

// The buttons run before the export row and the table, so a contact added in this frame is already
// counted and listed in it. Nothing touches the log between drawing the table and erasing, which
// keeps the returned index valid. Both adding and deleting save at once.
void show_log_tab(AppState& app, const AppFonts& fonts) {
    qso_form(app, fonts);
    form_buttons(app, fonts);
    ImGui::Checkbox(tr(app, Text::ContestMode), &app.settings.contest_mode);
    ImGui::Separator();
    export_row(app, fonts);
    if (const std::optional<size_t> index = log_table(app)) {
        app.settings.log.erase(app.settings.log.begin() + static_cast<std::ptrdiff_t>(*index));
        save_settings_now(app);
    }
}

} // namespace velkor

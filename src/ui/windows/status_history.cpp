// The history of the status line's messages, newest first, each with its UTC time.
#include <cstdio>
#include <imgui.h>

#include "app/app_state.h"
#include "base/utc_time.h"
#include "ui/windows/windows.h"

namespace velkor {

// Lists the status messages in a scrolling table, or a dimmed line when there are none. Messages
// are read from the back of the history, so the newest comes first only while new ones are
// appended at the end.
void show_status_history(const AppState& app) {
    if (app.status_history.empty()) {
        ImGui::TextDisabled("%s", tr(app, Text::NoStatusMessages));
        return;
    }
    const ImGuiTableFlags flags = ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg |
                                  ImGuiTableFlags_ScrollY | ImGuiTableFlags_BordersInnerV;
    // EndTable may be called only when BeginTable returned true, hence the early return.
    if (!ImGui::BeginTable("history", 2, flags, ImVec2(0.0f, ImGui::GetTextLineHeight() * 16.0f)))
        return;
    // Keeps the header row in view while the messages scroll.
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("UTC");
    ImGui::TableSetupColumn(tr(app, Text::StatusMessages), ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableHeadersRow();
    for (auto message = app.status_history.rbegin(); message != app.status_history.rend();
         ++message) {
        const UtcDateTime when = utc_date_time(message->utc_seconds);
        ImGui::TableNextColumn();
        ImGui::TextDisabled("%02u:%02u:%02u", when.hour, when.minute, when.second);
        ImGui::TableNextColumn();
        ImGui::TextWrapped("%s", message->text.c_str());
    }
    ImGui::EndTable();
}

} // namespace velkor

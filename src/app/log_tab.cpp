// The Log tab: the QSO form, the contest switch, the export row and the table of contacts.
#include "app/app_state.h"
#include "app/views.h"

namespace velkor {

void show_log_tab(AppState& app) {
    ImGui::Checkbox(tr(app, "Modo contest: prendi da solo nominativo e rapporto",
                       "Contest mode: catch callsign and report automatically"),
                    &app.settings.contest_mode);
}

} // namespace velkor

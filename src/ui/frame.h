// One frame of the window: the receive step, the shortcuts, then every panel and window.
#pragma once

namespace velkor {

struct AppState;
struct UiState;

// One frame: pump samples, run the engine, handle input, draw every panel.
void update(AppState& app, UiState& ui);

} // namespace velkor

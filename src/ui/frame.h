// One frame of the window: the receive step, the shortcuts, then every panel and window.
#pragma once

namespace velkor {

struct AppState;
struct UiState;

// One frame: pump samples, run the engine, handle input, draw every panel.
void update(AppState& app, UiState& ui);

// One frame of a window that is not shown (iconified or hidden): the receive side, recording
// and capture go on at the frame pace; nothing is laid out or drawn.
void update_unseen(AppState& app);

} // namespace velkor

// All reading of keyboard and pointer input happens here, so shortcuts and gestures can be
// driven by tests and a later toolkit upgrade touches one file.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/ui_state.h"

namespace velkor {

struct AppState;

// The shortcuts pressed in this frame.
struct ShortcutKeys {
    bool toggle_afc = false;            // Alt+A
    bool toggle_auto_threshold = false; // Alt+R
    bool toggle_lock = false;           // Alt+K
    bool toggle_filtered = false;       // Ctrl+F
    bool clear_text = false;            // Alt+D
    bool go_to_strongest = false;       // Alt+G
    std::optional<uint32_t> zoom;       // Alt+1 .. Alt+5
    bool save_text = false;             // Ctrl+S
    bool toggle_capture = false;        // Alt+L
    bool toggle_recording = false;      // Alt+V
    bool open_guide = false;            // F1
    bool close_popups = false;          // Escape
};

// A key press seen by the window's own key callback: short presses can fall between two
// polls of the toolkit, so they are queued and read with the frame's shortcuts.
void note_key_press(UiState& ui, KeyPress press);

// This frame's shortcuts from the toolkit's keys and the queued presses, which it empties.
ShortcutKeys read_shortcuts(std::vector<KeyPress>& queued_presses);
// Applies the shortcuts; true when a setting changed (the caller then syncs once).
bool apply_shortcuts(AppState& app, OpenWindows& windows, const ShortcutKeys& keys);

} // namespace velkor

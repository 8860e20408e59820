// Turns key-down/key-up lengths into characters and word spaces, learning the speed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velkor {

struct SpeedLock {
    int32_t shortest_dot = 0; // samples
    int32_t longest_dot = 0;  // samples
};

struct ElementTiming {
    // The estimates start at 20 WPM.
    int32_t dot_len = 661;
    int32_t dash_len = 1983;
    int32_t intra_gap = 661;
    int32_t letter_gap = 1983;
    int32_t word_gap = 4627;
    int32_t mark_len = 0;
    int32_t space_len = 0;
    uint32_t element_bits = 1; // sentinel bit, then dash = 1, dot = 0
    uint32_t char_count = 0;
    float wpm = 0.0f; // 0 until five characters have ended
    float silence_dots = 0.0f;
    bool was_down = false;
    bool char_done = true;
    bool word_done = true;
    std::optional<SpeedLock> speed_lock;

    // One sample of key state; decoded characters and blanks are appended to `text`.
    void process(bool key, std::string& text);

private:
    void learn_gap(int32_t space, int32_t dot);
    void end_mark(int32_t dot);
    void continue_space(int32_t dot, std::string& text);
    void update_wpm();
};

} // namespace velkor

// Synthetic Morse: keyed sine stations summed with a little noise, for the demo and practice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/xorshift.h"
#include "morse/morse_table.h"

namespace velkor {

struct Station {
    std::deque<Element> elements;      // still to be keyed
    std::vector<std::string> messages; // repeated in turn; empty for practice
    std::string sending_text;          // what is being sent, for display
    uint64_t message_index = 0;        // messages taken so far
    float tone_hz = 0.0f;
    float wpm = 0.0f;
    float amplitude = 0.0f; // peak level, full scale 1.0
    uint32_t samples_left = 0;
    float envelope = 0.0f; // keying ramp, 0 silent to 1 full
    float phase = 0.0f;    // oscillator phase in radians
    bool key_down = false;
};

struct Generator {
    std::vector<Station> stations;
    float noise_level = 0.0f;
    Xorshift32 noise_random;
    bool is_practice = false;
};

// Appends n samples at `sample_rate`; calls of any size continue the audio seamlessly.
void render(Generator& generator, size_t n, float sample_rate, std::vector<float>& out);

// Queues the text followed by a word gap, and shows it in sending_text.
void enqueue_text(Station& station, std::string_view text);

bool station_is_keying(const Station& station);

// Four stations on different tones and speeds repeating fixed texts; the same audio
// at every start.
Generator make_demo_generator();

// One silent station that keys whatever is enqueued.
Generator make_practice_generator(float tone_hz, float wpm);

} // namespace velkor

// The frame cycle's sound-card step for the tests: everything the capture callback queued
// comes out of the card source at 11025 Hz and goes into the engine in slices of 2048.
#pragma once

#include <chrono>
#include <span>
#include <thread>
#include <vector>

#include "base/sample_rate.h"
#include "devices/card_source.h"
#include "engine/engine.h"

namespace velkor::test {

// Returns how many 11025 Hz samples went to the engine.
inline size_t pump_card(CardSource& card, Engine& engine) {
    std::vector<float> block;
    if (!card.read(block, kAnySamples).ok()) return 0;
    for (size_t start = 0; start < block.size(); start += 2048)
        engine.process_block(std::span<const float>(block).subspan(
            start, std::min<size_t>(2048, block.size() - start)));
    return block.size();
}

// Feeds the engine in 30 ms frames paced by the clock, as a source that delivers in real
// time does; `each_frame` runs after every frame.
template <class EachFrame>
void feed_in_real_time(Engine& engine, std::span<const float> samples, EachFrame each_frame) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    size_t fed = 0;
    while (fed < samples.size()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const size_t due = std::min(samples.size(), static_cast<size_t>(seconds * kSampleRateHz));
        while (fed < due) {
            const size_t count = std::min<size_t>(2048, due - fed);
            engine.process_block(samples.subspan(fed, count));
            fed += count;
        }
        each_frame();
    }
}

inline void feed_in_real_time(Engine& engine, std::span<const float> samples) {
    feed_in_real_time(engine, samples, [] {});
}

} // namespace velkor::test

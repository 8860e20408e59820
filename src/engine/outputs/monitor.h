// The monitor output: what the user hears of the input (nothing, the input as it is, or the
// main filter's output), with a replay of the last seconds playing over it.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "audio/output_sink.h"
#include "dsp/mixer.h"
#include "engine/outputs/sound_mode.h"

namespace velkor {

// The last seconds of input played again in place of the monitor's own sound.
class Replay {
public:
    void start(std::vector<float> samples);
    // The next replayed sample while one is left, else `monitor`.
    float play_over(float monitor);
    // What is still to play.
    std::span<const float> queue() const {
        return std::span<const float>(queue_).subspan(position_);
    }
    bool playing() const { return position_ < queue_.size(); }

private:
    std::vector<float> queue_;
    size_t position_ = 0;
};

class Monitor {
public:
    explicit Monitor(size_t max_block) { block_.reserve(max_block); }

    void set_sink(std::unique_ptr<OutputSink> sink) { sink_ = std::move(sink); }
    // Closes the output and drops what it had queued.
    void close() { sink_.reset(); }
    bool has_sink() const { return sink_ != nullptr; }
    // The sound asked for, or a replay, needs an output that is not open.
    bool wants_output(SoundMode sound) const {
        return !sink_ && (sound != SoundMode::Off || replay_.playing());
    }
    Replay& replay() { return replay_; }
    const Replay& replay() const { return replay_; }

    void begin_block() { block_.clear(); }
    // One input sample with the main decoder's baseband and its mixer's phase.
    void add(float input, ComplexSample baseband, float phase, SoundMode sound, float volume);
    // Sends the block to the output unless it is silence with the sound off.
    void end_block(SoundMode sound);

private:
    std::unique_ptr<OutputSink> sink_;
    Replay replay_;
    std::vector<float> block_;
};

} // namespace velkor

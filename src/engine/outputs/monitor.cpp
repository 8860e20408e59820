// The monitor's samples from the input or the main filter, and the replay over them.
#include "engine/outputs/monitor.h"

#include <algorithm>
#include <cmath>

namespace velkor {

void Replay::start(std::vector<float> samples) {
    queue_ = std::move(samples);
    position_ = 0;
}

float Replay::play_over(float monitor) {
    if (position_ >= queue_.size()) return monitor;
    const float y = queue_[position_++];
    if (position_ == queue_.size()) {
        queue_.clear();
        position_ = 0;
    }
    return y;
}

void Monitor::add(float input, ComplexSample baseband, float phase, SoundMode sound, float volume) {
    float y = 0.0f;
    if (sound == SoundMode::Raw) {
        y = input;
    } else if (sound == SoundMode::Filtered) {
        // Move the filtered baseband back up to the tone's audio frequency.
        y = 2.0f * (std::cos(phase) * baseband.in_phase - std::sin(phase) * baseband.quadrature);
    }
    block_.push_back(replay_.play_over(y) * volume);
}

void Monitor::end_block(SoundMode sound) {
    const bool audible = sound != SoundMode::Off || std::any_of(block_.begin(), block_.end(),
                                                                [](float y) { return y != 0.0f; });
    if (audible && sink_) sink_->push_monitor(block_);
}

} // namespace velkor

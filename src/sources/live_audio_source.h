// A running capture stream (a sound card, from the device layer) as an audio source: what
// arrived since the last read, converted to the engine rate.
#pragma once

#include <memory>

#include "audio/live_input.h"
#include "base/sample_rate.h"
#include "dsp/resampler.h"
#include "sources/sample_source.h"

namespace velkor {

class LiveAudioSource final : public AudioSource {
public:
    explicit LiveAudioSource(std::unique_ptr<LiveInput> input);

    double rate_hz() const override { return kSampleRate; }
    // Never waits; what arrived beyond `max_samples` waits for the next read.
    Result<SourceRead> read(std::vector<float>& block, size_t max_samples) override;
    uint64_t position() const override { return position_; }
    bool is_live() const override { return true; }
    void discard_arrived() override;

    const LiveInput& input() const { return *input_; }

private:
    std::unique_ptr<LiveInput> input_;
    Resampler resampler_;
    std::vector<float> device_samples_; // reused between reads
    std::vector<float> converted_;      // at the engine rate, not yet given
    uint64_t position_ = 0;
};

} // namespace velkor

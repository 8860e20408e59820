// A sound card's capture stream as an audio source: what arrived since the last read,
// converted to the engine rate. The stream runs on its own thread whether or not it is read.
#pragma once

#include <string>
#include <vector>

#include "base/sample_rate.h"
#include "devices/audio_devices.h"
#include "dsp/resampler.h"
#include "sources/sample_source.h"

namespace velkor {

class CardSource final : public AudioSource {
public:
    explicit CardSource(CardInput input);

    double rate_hz() const override { return kSampleRate; }
    // Never waits; what arrived beyond `max_samples` waits for the next read.
    Result<SourceRead> read(std::vector<float>& block, size_t max_samples) override;
    uint64_t position() const override { return position_; }
    bool is_live() const override { return true; }
    void discard_arrived() override;

    CardInput& card() { return card_; }

private:
    CardInput card_;
    Resampler resampler_;
    std::vector<float> converted_; // at the engine rate, not yet given
    uint64_t position_ = 0;
};

} // namespace velkor

// The demo and practice generators as an audio source: synthetic Morse made as it is read.
#pragma once

#include "audio/generator.h"
#include "base/sample_rate.h"
#include "sources/sample_source.h"

namespace velkor {

struct GeneratorSource final : AudioSource {
    explicit GeneratorSource(Generator generator_to_run) : generator(std::move(generator_to_run)) {}

    double rate_hz() const override { return kSampleRate; }
    // Renders exactly what is asked for, in reads of at most kGeneratorBlock: the audio runs
    // on seamlessly whatever the sizes, and never ends.
    Result<SourceRead> read(std::vector<float>& block, size_t max_samples) override;
    uint64_t position() const override { return rendered; }

    Generator generator; // its stations take new text while it runs (practice)
    uint64_t rendered = 0;
};

constexpr size_t kGeneratorBlock = 4096;

} // namespace velkor

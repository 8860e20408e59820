// libFuzzer entry: any bytes handed to the WAV parser, then converted as a file would be.
#include <cstddef>
#include <cstdint>
#include <span>

#include "audio/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const velkor::Result<velkor::WavData> wav = velkor::parse_wav(std::span(data, size));
    // Converting is part of opening a file; keep it to files of a sane rate so one input
    // cannot ask for gigabytes legitimately.
    if (wav.ok() && wav.value->sample_rate >= 1000.0f)
        (void)velkor::resample_to_engine_rate(*wav.value);
    return 0;
}

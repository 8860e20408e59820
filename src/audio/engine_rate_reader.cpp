// Reading a file's frames in blocks sized to give about one engine block each.
#include "audio/engine_rate_reader.h"

#include <algorithm>
#include <cmath>

#include "base/sample_rate.h"

namespace velkor {

uint64_t resampled_count(uint64_t input_count, double ratio) {
    // Output k lies k × ratio input samples after the (silent) sample before the first.
    if (input_count == 0) return 0;
    return static_cast<uint64_t>(std::floor(static_cast<double>(input_count) / ratio)) + 1;
}

Result<EngineRateReader> open_engine_rate_reader(const std::filesystem::path& path) {
    using ReaderResult = Result<EngineRateReader>;
    Result<WavStream> wav = open_wav_stream(path);
    if (!wav.ok()) return ReaderResult::failure(std::move(wav.error));
    const float rate = static_cast<float>(wav.value->format.sample_rate);
    Resampler resampler(rate, kSampleRate);
    const uint64_t expected = resampled_count(wav.value->format.frame_count(), resampler.ratio());
    return ReaderResult::success(EngineRateReader{std::move(*wav.value), resampler, {}, expected});
}

bool read_engine_samples(EngineRateReader& reader, std::vector<float>& out) {
    // A very low file rate gives many outputs per frame, a high one many frames per output.
    const double frames =
        std::ceil(static_cast<double>(kEngineReadBlock) * reader.resampler.ratio());
    const size_t wanted = static_cast<size_t>(std::clamp(frames, 1.0, 1.0e6));
    reader.file_samples.clear();
    if (read_wav_frames(reader.wav, wanted, reader.file_samples) == 0) return false;
    reader.resampler.process(reader.file_samples, out);
    return true;
}

} // namespace velkor

// Writing a simulation with the program's own WAV writer.
#include "simulation_files.h"

#include <cmath>
#include <string>

#include "audio/sample_guard.h"
#include "audio/wav_writer.h"
#include "platform/file_io.h"

namespace velkor::simulator {

// Converts simulated samples to the values a 16-bit or float file would give back, and writes the
// audio and its texts to disk. The two conversions work in memory and return one sample for each
// they get. The two writers take separate paths and report failure through ErrorText; write_audio
// stops before writing samples if the file cannot be created.
std::vector<float> as_pcm16(std::span<const float> samples) {
    std::vector<float> out;
    out.reserve(samples.size());
    // The reader divides by 32768, as for any 16-bit file.
    for (const float sample : samples)
        out.push_back(static_cast<float>(to_pcm16(sample)) / 32768.0f);
    return out;
}

std::vector<float> as_float32(std::span<const float> samples) {
    std::vector<float> out;
    out.reserve(samples.size());
    for (const float sample : samples) out.push_back(guard_sample(sample));
    return out;
}

ErrorText write_audio(const std::filesystem::path& wav_path, const SimulatedAudio& audio) {
    const auto rate = static_cast<uint32_t>(std::lround(audio.sample_rate));
    Result<WavWriter> writer = WavWriter::create(wav_path, rate);
    if (!writer.ok()) return writer.error;
    writer.value->write(audio.samples);
    return writer.value->finish(rate);
}

ErrorText write_references(const std::filesystem::path& text_path, const SimulatedAudio& audio) {
    std::string text;
    // Each text gets its own line end, so without stations the file content is empty.
    for (const StationReference& reference : audio.references) text += reference.text + "\n";
    return write_whole_file(text_path, text);
}

} // namespace velkor::simulator

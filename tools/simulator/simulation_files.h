// A simulation on disk: the audio as a 16-bit WAV file at its own rate, and the text each
// station sent beside it, for listening and for decoding with velkor-cli.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

#include "band.h"
#include "base/result.h"

namespace velkor::simulator {

// The samples as a 16-bit file carries them: what a decoder reading that file sees.
std::vector<float> as_pcm16(std::span<const float> samples);
// The samples as the reader reads them from a 32-bit float file of them.
std::vector<float> as_float32(std::span<const float> samples);

ErrorText write_audio(const std::filesystem::path& wav_path, const SimulatedAudio& audio);

// The reference texts, one line per station in order, LF line ends.
ErrorText write_references(const std::filesystem::path& text_path, const SimulatedAudio& audio);

} // namespace velkor::simulator

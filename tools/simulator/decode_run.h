// Decoding simulated audio exactly as `velkor-cli decode FILE.wav --freq HZ [--afc]` would
// decode the 16-bit file of it: the file's samples, the reader's conversion to the engine
// rate, an engine with the settings of a new settings file, the recording and its trailing
// silence.
#pragma once

#include <span>
#include <string>

#include "band.h"
#include "base/result.h"
#include "dsp/decoder_params.h"
#include "score.h"

namespace velkor::simulator {

struct DecodeSetup {
    DecoderKind decoder = DecoderKind::Classic;
    float rx_freq_hz = 700.0f; // the receive frequency the command line would be given
    bool afc = false;
    // Decoded as a 32-bit float file instead of a 16-bit one: the reader's guard, not the
    // 16-bit clamp, meets a sample that is not audio.
    bool float_file = false;
};

// The whole text the main decoder produced. `samples` are at `sample_rate`, as simulated.
// Fails, like the command line, only when the converted audio does not fit in memory.
Result<std::string> decode_like_cli(std::span<const float> samples, float sample_rate,
                                    const DecodeSetup& setup);

struct ScoredDecode {
    std::string text; // as decoded
    TextScore score;  // against the first station's reference
    double audio_minutes = 0.0;
};

// Decodes a simulation at its first station's setup and scores it: the one measurement
// behind the bench's table and the quality tests.
Result<ScoredDecode> decode_and_score(const SimulatedAudio& audio, const DecodeSetup& setup);

} // namespace velkor::simulator

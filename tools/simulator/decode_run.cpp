// The command-line tool's decoding steps on samples held in memory.
#include "decode_run.h"

#include <algorithm>

#include "audio/wav_reader.h"
#include "engine/engine.h"
#include "engine/offline_decode.h"
#include "simulation_files.h"

namespace velkor::simulator {

Result<std::string> decode_like_cli(std::span<const float> samples, float sample_rate,
                                    const DecodeSetup& setup) {
    const WavData wav{setup.float_file ? as_float32(samples) : as_pcm16(samples), sample_rate};
    const Result<std::vector<float>> converted = resample_to_engine_rate(wav);
    if (!converted.ok()) return Result<std::string>::failure(converted.error);
    EngineSettings settings;
    settings.afc = setup.afc;
    settings.params.decoder = setup.decoder;
    // Nobody reads the skimmer channels' text here, and the main decoder's text does not
    // depend on them; without them a file decodes several times faster.
    settings.skimmer = false;
    Engine engine(settings.params, std::clamp(setup.rx_freq_hz, kMinTuneHz, kMaxTuneHz));
    engine.apply_settings(settings);
    std::string text;
    decode_recording(engine, *converted.value,
                     [&](std::string_view new_text) { text += new_text; });
    return Result<std::string>::success(std::move(text));
}

Result<ScoredDecode> decode_and_score(const SimulatedAudio& audio, const DecodeSetup& setup) {
    Result<std::string> text = decode_like_cli(audio.samples, audio.sample_rate, setup);
    if (!text.ok()) return Result<ScoredDecode>::failure(std::move(text.error));
    const TextScore score = score_text(audio.references.front().text, *text.value);
    const double minutes =
        static_cast<double>(audio.samples.size()) / static_cast<double>(audio.sample_rate) / 60.0;
    return Result<ScoredDecode>::success({std::move(*text.value), score, minutes});
}

} // namespace velkor::simulator

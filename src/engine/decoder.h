// What every decoder of a channel is: the chain after the channel filter that turns the
// baseband into key decisions and text. The kinds there are are the lines of
// engine/decoder_kinds.h; a channel runs one of them, called directly (no virtual call a
// sample), so that the chain still inlines into the channel's loop.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/sample_rate.h"
#include "dsp/decoder_params.h"
#include "dsp/keying_detector.h"
#include "dsp/mixer.h"
#include "morse/character_builder.h"

namespace velkor {

// A text of the interface in its two languages.
struct DecoderText {
    const char* italian = nullptr;
    const char* english = nullptr;
};

// Silence that brings out what a decoder still holds: its decision delay, then the letter
// and word gaps of the slowest speed (2 s). A decoder that decides later says so in its row.
constexpr size_t kDecoderFlushSamples = 2 * kSampleRateHz;

// How the settings file, the command line and the interface name a decoder, and how long
// it holds text.
struct DecoderKindRow {
    DecoderKind kind;
    // In the settings file and after --decoder; never changes once released.
    std::string_view name;
    DecoderText menu_label;
    // Shown in the status line while the decoder is chosen; none for the default one.
    DecoderText status;
    // The silence after a signal's last mark that brings out all the text it holds.
    size_t flush_samples = kDecoderFlushSamples;
};

// A decoder: made from the settings, it decides one baseband sample at a time (the channel
// filter's output, a tone at 0 Hz), appending the text it spells; it says what it learned.
template <class T>
concept Decoder = requires(T decoder, const T& learned, const DecoderParams& params,
                           ComplexSample baseband, bool squelch_open, std::string& text) {
    { T::kRow } -> std::convertible_to<DecoderKindRow>;
    T(params);
    // Takes over the burst filter speed and the speed lock; cheap when nothing changed.
    decoder.apply_params(params);
    { decoder.process(baseband, params, squelch_open, text) } -> std::same_as<KeyingDecision>;
    // The same for a sample of the silence run through once the input has ended, to bring out
    // what the decoder holds; a decoder that learns the band's noise keeps what it learned.
    { decoder.flush(baseband, params, squelch_open, text) } -> std::same_as<KeyingDecision>;
    // Starts afresh on another signal: what was learned from the old one goes, the settings
    // taken over by apply_params stay.
    decoder.reset();
    // The speed learned, 0 until it is known.
    { learned.wpm() } -> std::same_as<float>;
    { learned.key() } -> std::same_as<bool>;
    // The level the decision signal is compared with, as the oscillogram draws it.
    { learned.threshold() } -> std::same_as<float>;
    // Dot lengths since the last mark ended, counted up to a little beyond ten. The pause
    // goes on across a reset: a jump after a long pause must not count as its end.
    { learned.silence_dots() } -> std::same_as<float>;
    decoder.continue_pause(1.0f);
    // The channel was retuned by this many hertz (the AFC, a drifting skimmer channel), behind
    // a channel filter that delays the baseband by this many samples: a decoder that follows
    // the tone inside the channel moves its estimate the other way, and its phase with it.
    decoder.retuned_by(1.0f, 1.0f);
    // A new skimmer channel starts without the lock; the next apply_params sets it.
    decoder.clear_speed_lock();
};

// The dot length, in samples, at `lpm` letters per minute.
int32_t dot_samples_at(uint32_t lpm);
// The dot lengths the speed lock of `params` allows; none while the lock is off.
std::optional<SpeedLock> speed_lock_of(const DecoderParams& params);

} // namespace velkor

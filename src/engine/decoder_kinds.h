// The decoders there are, one a line of AnyDecoder: the settings file, the Decoder menu, the
// status line and --decoder all read their rows from here. Adding a decoder is a type that
// meets the Decoder concept of engine/decoder.h (with its row: name and texts), a value of
// DecoderKind, and its line below.
#pragma once

#include <span>
#include <string_view>
#include <variant>

#include "dsp/decoder_params.h"
#include "engine/adaptive_decoder.h"
#include "engine/classic_decoder.h"
#include "engine/decoder.h"
#include "engine/weak_signal_decoder.h"

namespace velkor {

// In the order of DecoderKind; the first is the default.
using AnyDecoder = std::variant<ClassicDecoder, AdaptiveDecoder, WeakSignalDecoder>;

// Every kind's row, in the order of DecoderKind.
std::span<const DecoderKindRow> decoder_kinds();
const DecoderKindRow& decoder_kind(DecoderKind kind);
// The kind a settings file or the command line names; none for an unknown name.
const DecoderKindRow* decoder_kind_named(std::string_view name);
// The decoder `params.decoder` names, set up by `params`.
AnyDecoder make_decoder(const DecoderParams& params);
// The silence that brings out all the text held by the decoders `params` runs: the main
// channel's and the skimmer's.
size_t decoder_flush_samples(const DecoderParams& params);

} // namespace velkor

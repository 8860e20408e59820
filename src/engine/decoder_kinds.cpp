// The rows of the decoder kinds, gathered from the types of AnyDecoder.
#include "engine/decoder_kinds.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velkor {

namespace {

// Turns the type list of AnyDecoder into two compile-time tables, one of rows and one of
// constructor functions, both indexed by a type's position in the variant. The lookups and
// make_decoder cast a DecoderKind straight to an index into them. That works because the build
// fails when a type does not meet the Decoder concept or when a row's kind differs from its
// position.
template <size_t... I> constexpr bool every_type_is_a_decoder(std::index_sequence<I...>) {
    return (Decoder<std::variant_alternative_t<I, AnyDecoder>> && ...);
}

template <size_t... I>
constexpr std::array<DecoderKindRow, sizeof...(I)> rows_of(std::index_sequence<I...>) {
    return {std::variant_alternative_t<I, AnyDecoder>::kRow...};
}

// Gives every alternative's constructor the same signature, so that kMakers can hold them all as
// plain function pointers.
template <size_t I> AnyDecoder make_at(const DecoderParams& params) {
    return AnyDecoder(std::in_place_index<I>, params);
}

template <size_t... I>
constexpr std::array<AnyDecoder (*)(const DecoderParams&), sizeof...(I)>
makers_of(std::index_sequence<I...>) {
    return {make_at<I>...};
}

constexpr auto kIndices = std::make_index_sequence<std::variant_size_v<AnyDecoder>>{};
static_assert(every_type_is_a_decoder(kIndices));
constexpr std::array kRows = rows_of(kIndices);
constexpr std::array kMakers = makers_of(kIndices);

constexpr bool rows_follow_the_kinds() {
    for (size_t i = 0; i < kRows.size(); ++i)
        if (static_cast<size_t>(kRows[i].kind) != i) return false;
    return true;
}
static_assert(rows_follow_the_kinds(), "the decoders of AnyDecoder in the order of DecoderKind");

} // namespace

std::span<const DecoderKindRow> decoder_kinds() {
    return kRows;
}

// There is no range check: `kind` must be one of the values that has a row.
const DecoderKindRow& decoder_kind(DecoderKind kind) {
    return kRows[static_cast<size_t>(kind)];
}

const DecoderKindRow* decoder_kind_named(std::string_view name) {
    for (const DecoderKindRow& row : kRows)
        if (row.name == name) return &row;
    return nullptr;
}

AnyDecoder make_decoder(const DecoderParams& params) {
    return kMakers[static_cast<size_t>(params.decoder)](params);
}

// The larger of the two and not their sum, since the main channel and the skimmer hear the same
// silence side by side.
size_t decoder_flush_samples(const DecoderParams& params) {
    return std::max(decoder_kind(params.decoder).flush_samples,
                    decoder_kind(skimmer_params(params).decoder).flush_samples);
}

} // namespace velkor

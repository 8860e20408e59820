// The chosen source seen through the one interface the window reads by.
#include "app/source.h"

namespace velkor {

AudioSource* audio_source(Source& source) {
    return std::visit(
        [](auto& chosen) -> AudioSource* {
            using Chosen = std::decay_t<decltype(chosen)>;
            if constexpr (std::is_base_of_v<AudioSource, Chosen>)
                return &chosen;
            else if constexpr (std::is_same_v<Chosen, LiveSource>)
                return chosen.source.get();
            else
                return nullptr;
        },
        source);
}

namespace {

// The reception a source holds; its owner's constness does not reach through the pointer.
IqReception* held_reception(const Source& source) {
    if (const auto* file = std::get_if<IqFileInput>(&source)) return file->reception.get();
    if (const auto* sdr = std::get_if<SdrInput>(&source)) return sdr->reception.get();
    return nullptr;
}

} // namespace

IqReception* iq_reception(Source& source) {
    return held_reception(source);
}

const IqReception* iq_reception(const Source& source) {
    return held_reception(source);
}

uint64_t sdr_overruns(const SdrInput& input) {
    const bool open = input.reception && input.reception->source;
    return input.earlier_overruns + (open ? input.reception->source->overruns() : 0);
}

} // namespace velkor

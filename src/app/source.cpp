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

IqReception* iq_reception(Source& source) {
    auto* input = std::get_if<IqFileInput>(&source);
    return input ? input->reception.get() : nullptr;
}

const IqReception* iq_reception(const Source& source) {
    const auto* input = std::get_if<IqFileInput>(&source);
    return input ? input->reception.get() : nullptr;
}

} // namespace velkor

// The chosen source seen through the one interface the window reads by.
#include "app/source.h"

namespace velkor {

AudioSource* audio_source(Source& source) {
    return std::visit(
        [](auto& chosen) -> AudioSource* {
            if constexpr (std::is_base_of_v<AudioSource, std::decay_t<decltype(chosen)>>)
                return &chosen;
            else
                return nullptr;
        },
        source);
}

} // namespace velkor

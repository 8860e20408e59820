// The one rate all processing runs at, whatever the sound card or the file delivers.
#pragma once

namespace velkor {

constexpr float kSampleRate = 11025.0f;

} // namespace velkor

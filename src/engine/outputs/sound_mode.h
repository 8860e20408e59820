// The monitor output's modes: off, the raw input, or the input through the main filter.
#pragma once

namespace velkor {

// What the monitor output plays: nothing, the input as it is, or the main filter's output.
enum class SoundMode { Off, Raw, Filtered };

} // namespace velkor

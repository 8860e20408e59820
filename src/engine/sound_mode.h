#pragma once

namespace velkor {

// What the monitor output plays: nothing, the input as it is, or the main filter's output.
enum class SoundMode { Off, Raw, Filtered };

} // namespace velkor

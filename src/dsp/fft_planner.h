// The FFT library plans under one lock for the whole program.
#pragma once

#include <mutex>

namespace velkor {

// Only fftwf_execute is thread-safe: planning and destroying plans must not run in two
// threads at once, and several recordings are skimmed on threads of their own.
std::mutex& fft_planner_mutex();

} // namespace velkor

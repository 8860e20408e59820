#include "dsp/fft_planner.h"

namespace velkor {

std::mutex& fft_planner_mutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace velkor

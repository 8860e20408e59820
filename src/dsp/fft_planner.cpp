// The one lock under which every FFT plan of the program is made.
#include "dsp/fft_planner.h"

namespace velkor {

std::mutex& fft_planner_mutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace velkor

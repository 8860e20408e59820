// One complex sample of an I/Q stream: I + jQ, full scale 1.0.
#pragma once

#include <complex>

namespace velkor {

using IqSample = std::complex<float>;

} // namespace velkor

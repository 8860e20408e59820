// Envelope of a complex baseband sample, in the units of the input amplitude.
#pragma once

#include <cmath>

#include "dsp/mixer.h"

namespace velkor {

// Twice the magnitude, because mixing down keeps half of a real tone's amplitude: a steady
// sine of amplitude a at the channel frequency reads a.
inline float envelope_of(ComplexSample baseband) {
    return 2.0f * std::sqrt(baseband.in_phase * baseband.in_phase +
                            baseband.quadrature * baseband.quadrature);
}

} // namespace velkor

// The spectrum's magnitudes for tests that set up peaks no input reaches quickly.
#pragma once

#include "dsp/spectrum_analyzer.h"

namespace velkor {

struct SpectrumTestAccess {
    static SpectrumAnalyzer::Magnitudes& smoothed(SpectrumAnalyzer& spectrum) {
        return spectrum.smoothed_;
    }
    static SpectrumAnalyzer::Magnitudes& peak_hold(SpectrumAnalyzer& spectrum) {
        return spectrum.peak_hold_;
    }
};

} // namespace velkor

// The part of the settings that the engine, and the skim of an I/Q band, keep their own copy
// of.
#pragma once

#include "engine/band_skim.h"
#include "engine/engine.h"
#include "store/settings.h"

namespace velkor {

EngineSettings engine_settings_from(const Settings& settings);

// What the skim of an I/Q band (a recording or a live SDR) starts with: the decoder's settings
// and the skimmer's sensitivity.
BandSkimOptions band_skim_options(const Settings& settings);

} // namespace velkor

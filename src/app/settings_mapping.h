// The part of the settings that the engine keeps its own copy of.
#pragma once

#include "engine/engine.h"
#include "store/settings.h"

namespace velkor {

EngineSettings engine_settings_from(const Settings& settings);

} // namespace velkor

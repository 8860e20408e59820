// Copying the decoder's part of the settings into the engine's own record and a band skim's.
#include "app/settings_mapping.h"

namespace velkor {

// Builds fresh records from the settings on each call, so a later change to the settings reaches
// neither record until the mapping runs again. The band's options take their decoder parameters
// through the engine's mapping, so a parameter added there reaches both.
EngineSettings engine_settings_from(const Settings& settings) {
    EngineSettings engine;
    engine.params.decoder = settings.decoder;
    // The switch and its value become one optional: switched off, the limit is absent whatever
    // number the settings still hold.
    engine.params.noise_limit =
        settings.noise_limit_on ? std::optional(settings.noise_limit) : std::nullopt;
    engine.params.lock = settings.lock;
    engine.params.lock_min_lpm = settings.lock_min_lpm;
    engine.params.lock_max_lpm = settings.lock_max_lpm;
    engine.params.bandwidth_hz = settings.bandwidth_hz;
    engine.params.burst_lpm = settings.burst_lpm;
    engine.params.manual_threshold = settings.manual_threshold;
    engine.params.auto_threshold = settings.auto_threshold;
    engine.afc_local_hz = settings.afc_local_hz;
    engine.afc_global_hz = settings.afc_global_hz;
    engine.squelch_db = settings.squelch_db;
    engine.skim_snr_db = settings.skim_snr_db;
    engine.volume = settings.volume;
    engine.afc = settings.afc;
    engine.autogtm = settings.autogtm;
    engine.squelch_on = settings.squelch_on;
    engine.skimmer = settings.skimmer;
    engine.time_marks = settings.time_marks;
    engine.sound = settings.sound;
    return engine;
}

BandSkimOptions band_skim_options(const Settings& settings) {
    BandSkimOptions options;
    // Keeps only the parameters; squelch, AFC, volume and sound are dropped here.
    options.params = engine_settings_from(settings).params;
    // Lies outside the parameters in the engine's record, so it needs its own copy.
    options.snr_db = settings.skim_snr_db;
    return options;
}

} // namespace velkor

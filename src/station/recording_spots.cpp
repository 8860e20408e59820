// A skim's hearing as the spot rules take it, at the recording's time and the dial's frequency.
#include "station/recording_spots.h"

#include <string>

#include "base/utc_time.h"

namespace velkor {

// A hearing is put in the rules' form and judged, and a spot is built only when the rules spotted
// the call and a dial is known.
Hearing recorded_hearing(const std::optional<RigDial>& dial, const SkimHearing& hearing) {
    const double hz = dial ? rf_frequency_hz(*dial, hearing.frequency_hz) : hearing.frequency_hz;
    return {std::string(hearing.call), hz, hearing.sample / kSampleRateHz};
}

SkimVerdict judge_skim_hearing(CallCheck& check, const SpotRules& rules,
                               const std::optional<RigDial>& dial, const SkimHearing& hearing,
                               std::string_view spotter, std::optional<uint64_t> start_utc) {
    const Hearing heard = recorded_hearing(dial, hearing);
    SkimVerdict verdict{judge_hearing(check, rules, heard, hearing.words_before), std::nullopt};
    // Without a dial, heard.frequency_hz is still an audio tone, which no spot may carry, so the
    // judgement goes back alone.
    if (!verdict.judgement.spotted || !dial) return verdict;
    // A start of 1000 and a hearing 90 seconds in give 1090.
    const uint64_t utc = start_utc ? *start_utc + heard.secs : utc_seconds_now();
    // The spot's frequency is in kHz: 14025700 Hz becomes 14025.7.
    verdict.spot = Spot{std::string(spotter),
                        heard.frequency_hz / 1000.0,
                        heard.call,
                        hearing.snr_db,
                        hearing.wpm,
                        utc,
                        verdict.judgement.type};
    return verdict;
}

} // namespace velkor

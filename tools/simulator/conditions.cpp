// The condition table and how each condition dresses the common wanted station.
#include "conditions.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "qso_text.h"

namespace velkor::simulator {

namespace {

// Turns a condition and a choice of file into a reproducible case: a BandSetup for simulate_band
// plus the decoder's settings. make_case seeds one generator, draws the wanted station, lets
// apply_condition alter that station, the band or the decoding, and writes the station's text
// last, because its length depends on the final speed. The table's rows must stand in the order of
// Condition's values, since condition_info indexes it by them. The wanted station stays at the
// front of band.stations, and added stations go behind it.
constexpr std::array<ConditionInfo, 32> kConditions = {{
    {Condition::Clean, "clean", "clean (no noise)", 0.005},
    {Condition::Snr10, "snr+10", "+10 dB", 0.005},
    {Condition::Snr3, "snr+3", "+3 dB", 0.005},
    {Condition::SnrMinus3, "snr-3", "-3 dB", 0.03},
    {Condition::SnrMinus6, "snr-6", "-6 dB", 0.10},
    {Condition::HandKeying, "hand", "hand keying 15 %, +6 dB", 0.03},
    {Condition::SineFading, "fading", "fading 20 dB 0.15 Hz, +6 dB", 0.05},
    {Condition::Neighbour50, "neighbour50", "2nd station 50 Hz, -6 dB", 0.01},
    {Condition::Neighbour120, "neighbour120", "2nd station 120 Hz, +6 dB", 0.03},
    {Condition::SpeedChange, "speed-change", "speed 18 <-> 30 WPM", 0.02},
    {Condition::Farnsworth, "farnsworth", "Farnsworth 20/10 WPM", 0.03},
    {Condition::Drift, "drift", "drift 40 Hz, AFC on", 0.01},
    {Condition::Rayleigh, "rayleigh", "Rayleigh fading 0.2 Hz, +10 dB", std::nullopt},
    {Condition::BugKeying, "bug", "bug keying, +10 dB", std::nullopt},
    {Condition::SnrMinus8, "snr-8", "-8 dB", 0.05},
    {Condition::SnrMinus10, "snr-10", "-10 dB", 0.25},
    {Condition::BugFist, "bug-fist", "bug fist 3.5-4.5 / 1.5-2.5, +6 dB", 0.03},
    {Condition::DriftNoAfc, "drift-no-afc", "drift 20-60 Hz/min, AFC off", 0.01},
    {Condition::FirstSample, "start-at-once", "keying from the first sample", 0.01},
    {Condition::LateStart, "start-late", "keying after 1-10 s of noise", 0.01},
    {Condition::Rayleigh05, "rayleigh0.5", "Rayleigh 0.5 Hz spread, +10 dB", 0.08},
    {Condition::Rayleigh1, "rayleigh1", "Rayleigh 1 Hz spread, +10 dB", 0.15},
    {Condition::Flutter, "flutter", "flutter 4-10 Hz spread, +10 dB", 0.50},
    {Condition::Chirp, "chirp", "chirp 30-60 Hz, 30-50 ms", 0.01},
    {Condition::Impulses, "impulses", "clicks and static crashes, +6 dB", 0.01},
    {Condition::NoiseWhite, "noise-white", "noise alone, white", 10.0,
     Measure::CharactersPerMinute},
    {Condition::NoiseSsb, "noise-ssb", "noise alone, SSB filter, AGC, impulses", 10.0,
     Measure::CharactersPerMinute},
    {Condition::NoiseCw, "noise-cw", "noise alone, CW filter, AGC", 10.0,
     Measure::CharactersPerMinute},
    {Condition::BadSample, "bad-sample", "one huge or non-finite sample, float file", 0.01},
    {Condition::MainsHum, "hum", "mains hum 50/60 Hz, 0-20 dB over the tone", std::nullopt},
    {Condition::Crowd, "crowd300", "3-4 stations within 300 Hz", std::nullopt},
    {Condition::WideSpeeds, "speed5-50", "5-50 WPM", std::nullopt},
}};

// Static crashes and clicks: a few clicks a second, a crash every ten seconds or so.
constexpr Impulses kAtmospherics = {2.0f, 0.1f, 20.0f};
// Low edge, high edge, AGC. simulate_band filters only when the high edge is above the low one.
constexpr Receiver kSsbReceiver = {300.0f, 2700.0f, true};
constexpr Receiver kCwReceiver = {400.0f, 500.0f, true};

constexpr std::array<float, 5> kSampleRates = {8000.0f, 11025.0f, 22050.0f, 44100.0f, 48000.0f};
constexpr float kSlowestWpm = 12.0f;
constexpr float kFastestWpm = 35.0f;
constexpr float kWidestSlowestWpm = 5.0f;
constexpr float kWidestFastestWpm = 50.0f;
// What a faulty file or driver puts in one sample.
constexpr std::array<float, 5> kBadSampleValues = {50.0f, 1e30f, INFINITY, -INFINITY, NAN};
// Where the conditions do not say otherwise.
constexpr float kDefaultSnrDb = 10.0f;
// Generous text for the keying time: the keyer stops at the time limit anyway.
constexpr double kCharactersPerUnit = 6.0 / 50.0 * 1.5;

uint32_t file_seed(uint32_t seed, size_t file_index) {
    // Unsigned arithmetic wraps, and both multipliers are odd, so under one seed two different
    // 32-bit file indices never give the same result.
    return seed * 0x9E3779B1u ^ static_cast<uint32_t>(file_index) * 0x85EBCA77u;
}

// A second station on its own text and speed, keying over the whole message.
StationSetup neighbour(const StationSetup& wanted, float offset_hz, float level_db,
                       SeededRandom& random) {
    StationSetup station;
    station.keying.wpm = static_cast<float>(random.uniform(kSlowestWpm, kFastestWpm));
    station.frequency_hz = wanted.frequency_hz + (random.below(2) == 0 ? -offset_hz : offset_hz);
    station.level_db = level_db;
    // Starts anywhere from the beginning of the audio to 1 s after the wanted station. With a
    // lead-in of up to 2 s, the 2 s added to the time limit below keep that limit from falling
    // before the wanted station's.
    station.start_s = random.uniform(0.0, wanted.start_s + 1.0);
    station.max_seconds = wanted.max_seconds + 2.0;
    // A dot lasts 1.2 / WPM seconds, so this is the keying time in dots: 30 s at 24 WPM is 600
    // units, for which about 108 characters are drawn.
    const double units = station.max_seconds * station.keying.wpm / 1.2;
    station.text = qso_text(random, static_cast<size_t>(units * kCharactersPerUnit));
    station.seed = random.fork();
    return station;
}

// Needs the wanted station already in band.stations. `wanted` and `keying` refer into that vector,
// so they must not be used after a push_back, which may move its storage.
void apply_condition(Condition condition, QualityCase& quality_case, SeededRandom& random) {
    BandSetup& band = quality_case.band;
    StationSetup& wanted = band.stations.front();
    Keying& keying = wanted.keying;
    // Set before the switch, so a case that names no SNR keeps 10 dB.
    band.snr_db = kDefaultSnrDb;
    switch (condition) {
    case Condition::Clean:
        // An empty SNR makes simulate_band skip the noise altogether; 0 dB would still add it.
        band.snr_db.reset();
        break;
    case Condition::Snr10:
        break;
    case Condition::Snr3:
        band.snr_db = 3.0f;
        break;
    case Condition::SnrMinus3:
        band.snr_db = -3.0f;
        break;
    case Condition::SnrMinus6:
        band.snr_db = -6.0f;
        break;
    case Condition::HandKeying:
        band.snr_db = 6.0f;
        keying.style = KeyingStyle::Hand;
        keying.jitter = 0.15f;
        break;
    case Condition::SineFading:
        band.snr_db = 6.0f;
        // The mean power is what stays at +6 dB: a 20 dB swing puts the crests about 5.5 dB above
        // it and the troughs about 14.5 dB below. One cycle takes about 6.7 s.
        wanted.fading = {FadingKind::Sine, 20.0f, 0.15f};
        break;
    case Condition::Neighbour50:
        // Levels count against the 0 dB wanted station, so at the default 10 dB this neighbour has
        // an SNR of 4 dB.
        band.stations.push_back(neighbour(wanted, 50.0f, -6.0f, random));
        break;
    case Condition::Neighbour120:
        band.stations.push_back(neighbour(wanted, 120.0f, 6.0f, random));
        break;
    case Condition::SpeedChange:
        keying.wpm = 18.0f;
        keying.alternate_wpm = 30.0f;
        keying.words_per_speed = 6;
        break;
    case Condition::Farnsworth:
        keying.wpm = 20.0f;
        keying.farnsworth_wpm = 10.0f;
        break;
    case Condition::Drift:
        // The 40 Hz are spread over the whole keying, however long it is: 1 Hz per second over 40
        // s.
        wanted.drift_hz = random.below(2) == 0 ? -40.0f : 40.0f;
        quality_case.decode.afc = true;
        break;
    case Condition::Rayleigh:
        wanted.fading = {FadingKind::Rayleigh, 0.0f, 0.2f};
        break;
    case Condition::BugKeying:
        keying.style = KeyingStyle::Bug;
        keying.dash_dot_ratio = 3.8f;
        keying.letter_gap_units = 2.2f;
        keying.jitter = 0.12f;
        break;
    case Condition::SnrMinus8:
        band.snr_db = -8.0f;
        break;
    case Condition::SnrMinus10:
        band.snr_db = -10.0f;
        break;
    case Condition::BugFist:
        band.snr_db = 6.0f;
        keying.style = KeyingStyle::Bug;
        keying.dash_dot_ratio = static_cast<float>(random.uniform(3.5, 4.5));
        keying.letter_gap_units = static_cast<float>(random.uniform(1.5, 2.5));
        keying.jitter = 0.05f;
        break;
    case Condition::DriftNoAfc:
        // A rate rather than a total, so longer keying drifts further: 30 Hz a minute moves the
        // tone 20 Hz in 40 s.
        wanted.drift_hz_per_minute =
            static_cast<float>(random.uniform(20.0, 60.0)) * (random.below(2) == 0 ? -1.0f : 1.0f);
        break;
    case Condition::FirstSample:
        // Replaces the lead-in that make_case took from the choice.
        wanted.start_s = 0.0;
        break;
    case Condition::LateStart:
        wanted.start_s = random.uniform(1.0, 10.0);
        break;
    case Condition::Rayleigh05:
        wanted.fading = {FadingKind::FilteredRayleigh, 0.0f, 0.5f};
        break;
    case Condition::Rayleigh1:
        wanted.fading = {FadingKind::FilteredRayleigh, 0.0f, 1.0f};
        break;
    case Condition::Flutter:
        wanted.fading = {FadingKind::FilteredRayleigh, 0.0f,
                         static_cast<float>(random.uniform(4.0, 10.0))};
        break;
    case Condition::Chirp:
        // A dot at 35 WPM lasts about 34 ms, so at high speeds the tone may still be settling when
        // the dot ends.
        wanted.chirp = {static_cast<float>(random.uniform(30.0, 60.0)) *
                            (random.below(2) == 0 ? -1.0f : 1.0f),
                        static_cast<float>(random.uniform(0.03, 0.05))};
        break;
    case Condition::Impulses:
        band.snr_db = 6.0f;
        // Peaks are drawn from 20 dB over the tone's amplitude down to equal with it, that is from
        // ten times to once.
        band.impulses = kAtmospherics;
        break;
    case Condition::NoiseWhite:
        break;
    case Condition::NoiseSsb:
        band.impulses = kAtmospherics;
        band.receiver = kSsbReceiver;
        break;
    // The range for the time is in order only if max_seconds is at least 2.5.
    case Condition::BadSample: {
        // Mid-traffic: a second or more after the first mark, well before the keying ends.
        const double at_s = wanted.start_s + random.uniform(2.0, 0.8 * wanted.max_seconds);
        band.bad_sample = BadSample{
            at_s, kBadSampleValues[random.below(static_cast<uint32_t>(kBadSampleValues.size()))]};
        // A 16-bit file could not hold these values. simulate_band puts the sample in after
        // scaling, so it reaches the file as given and does not shrink the rest.
        quality_case.decode.float_file = true;
        break;
    }
    case Condition::MainsHum:
        // Between 3 and 8 harmonics, so the highest can reach 480 Hz, inside the 400-1000 Hz range
        // of the wanted tone. At 20 dB the fundamental has ten times the station's amplitude and
        // the eighth harmonic still 1.25 times.
        band.hum = {random.below(2) == 0 ? 50.0f : 60.0f,
                    static_cast<float>(random.uniform(0.0, 20.0)),
                    static_cast<uint32_t>(3 + random.below(6))};
        break;
    case Condition::Crowd: {
        // One station on each side 60-150 Hz away, so all keep within 300 Hz; a fourth on
        // either side, 45 Hz from the one already there (folded back into 60-150 Hz).
        const float above = static_cast<float>(random.uniform(60.0, 150.0));
        const float below = static_cast<float>(random.uniform(60.0, 150.0));
        // The third slot is used only if a fourth station joins; `others` counts the slots in use.
        std::array<float, 3> offsets = {above, -below, 0.0f};
        size_t others = 2;
        if (random.below(2) == 0) {
            const bool up = random.below(2) == 0;
            // 100 Hz becomes 145, while 130 would pass the edge and wraps to 85; both end up 45 Hz
            // from the station already there.
            const float beside = std::fmod((up ? above : below) - 60.0f + 45.0f, 90.0f) + 60.0f;
            offsets[others++] = up ? beside : -beside;
        }
        // Copied by value, and the front station is looked up again on each pass, because
        // push_back may move the stations.
        const float frequency = wanted.frequency_hz;
        for (size_t i = 0; i < others; ++i) {
            const float level = static_cast<float>(random.uniform(-6.0, 6.0));
            band.stations.push_back(neighbour(band.stations.front(), 0.0f, level, random));
            band.stations.back().frequency_hz = frequency + offsets[i];
        }
        break;
    }
    case Condition::WideSpeeds: {
        // The file's slice of 12-35 WPM stretched over 5-50.
        const float share = (keying.wpm - kSlowestWpm) / (kFastestWpm - kSlowestWpm);
        // Relies on keying.wpm still being make_case's draw, so the files keep their separate
        // slices: 23.5 WPM, half way, becomes 27.5.
        keying.wpm = kWidestSlowestWpm + share * (kWidestFastestWpm - kWidestSlowestWpm);
        break;
    }
    case Condition::NoiseCw:
        band.receiver = kCwReceiver;
        // The receiver's pitch sits in the middle of its CW filter.
        wanted.frequency_hz = 450.0f;
        // make_case copied the drawn pitch before this switch, so the decoder has to be given the
        // new one here.
        quality_case.decode.rx_freq_hz = wanted.frequency_hz;
        break;
    }
}

} // namespace

std::span<const ConditionInfo> all_conditions() {
    return kConditions;
}

// Exact match on the short name. The pointer leads into the static table, so it stays valid and is
// not to be freed; null means no such condition.
const ConditionInfo* find_condition(std::string_view name) {
    for (const ConditionInfo& info : kConditions)
        if (info.name == name) return &info;
    return nullptr;
}

// A row out of place would return another condition's data, and make_case could then silence the
// wrong station.
const ConditionInfo& condition_info(Condition condition) {
    return kConditions[static_cast<size_t>(condition)];
}

QualityCase make_case(Condition condition, const CaseChoice& choice) {
    SeededRandom random(file_seed(choice.seed, choice.file_index));
    QualityCase quality_case;
    BandSetup& band = quality_case.band;
    // A count of zero would otherwise divide by zero in the slice below.
    const size_t count = std::max<size_t>(choice.file_count, 1);
    band.sample_rate = choice.sample_rate > 0.0f
                           ? choice.sample_rate
                           : kSampleRates[(choice.file_index + choice.seed) % kSampleRates.size()];
    band.noise_seed = random.fork();

    StationSetup wanted;
    // Stratified: each file of the set takes its own slice of the speed range.
    const double slice = (static_cast<double>(choice.file_index % count) + random.uniform()) /
                         static_cast<double>(count);
    // With 10 files, file 3 gets a slice from 0.3 to 0.4, which is 18.9 to 21.2 WPM.
    wanted.keying.wpm = static_cast<float>(kSlowestWpm + (kFastestWpm - kSlowestWpm) * slice);
    wanted.frequency_hz = static_cast<float>(std::round(random.uniform(400.0, 1000.0)));
    wanted.start_s = choice.lead_in_s;
    wanted.max_seconds = random.uniform(choice.min_keying_s, choice.max_keying_s);
    wanted.seed = random.fork();
    // The text is drawn once the condition has set the speed, which decides its length.
    const uint32_t text_seed = random.fork();
    // Stores a copy: from here on, changes must be made to band.stations.front(), not to `wanted`.
    band.stations.push_back(wanted);
    quality_case.decode.rx_freq_hz = wanted.frequency_hz;

    // Runs after the common draws, so a file with the same choice starts from the same speed,
    // pitch, keying time and seeds under each condition.
    apply_condition(condition, quality_case, random);

    // Taken only now, as apply_condition may have added stations and moved the vector's storage.
    StationSetup& station = band.stations.front();
    // With two speeds the faster one sizes the text: 18 and 30 WPM are reckoned as 30, so the text
    // does not run short.
    const float fastest = std::max(station.keying.wpm, station.keying.alternate_wpm);
    const double units = station.max_seconds * fastest / 1.2;
    SeededRandom text_random(text_seed);
    station.text = qso_text(text_random, static_cast<size_t>(units * kCharactersPerUnit));
    if (condition_info(condition).measure == Measure::CharactersPerMinute) {
        // Nothing is sent: the noise of the keying's time alone.
        station.text.clear();
        // Set explicitly, because simulate_band would otherwise take the length from the end of
        // the keying, and there is none. A start at 1 s, 30 s of keying time and a 1 s tail give
        // 32 s.
        band.duration_s = station.start_s + station.max_seconds + band.tail_s;
    }
    return quality_case;
}

} // namespace velkor::simulator

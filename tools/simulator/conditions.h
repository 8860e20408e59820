// The receiving conditions of the decode-quality bench, and the seeded test case of each:
// one wanted station (the first of the band) whose text the decoder must copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "band.h"
#include "decode_run.h"

namespace velkor::simulator {

enum class Condition : uint8_t {
    Clean,        // no noise
    Snr10,        // +10 dB
    Snr3,         // +3 dB
    SnrMinus3,    // -3 dB
    SnrMinus6,    // -6 dB
    HandKeying,   // 15 % timing jitter on every element, +6 dB
    SineFading,   // 20 dB deep at 0.15 Hz, +6 dB
    Neighbour50,  // a second station 50 Hz away, 6 dB weaker, +10 dB
    Neighbour120, // a second station 120 Hz away, 6 dB stronger, +10 dB
    SpeedChange,  // 18 and 30 WPM in turn every six words, +10 dB
    Farnsworth,   // characters at 20 WPM, spacing for 10 WPM overall, +10 dB
    Drift,        // the tone drifts 40 Hz over the message, AFC on, +10 dB
    Rayleigh,     // Rayleigh fading with a 0.2 Hz Doppler spread, +10 dB mean
    BugKeying,    // machine dots, long uneven dashes, short letter gaps, +10 dB
    SnrMinus8,    // -8 dB
    SnrMinus10,   // -10 dB
    BugFist,      // dashes of 3.5-4.5 dots, letter gaps of 1.5-2.5 dots per file, +6 dB
    DriftNoAfc,   // 20-60 Hz a minute, up or down, AFC off, +10 dB
    FirstSample,  // keying from the first sample of the file, +10 dB
    LateStart,    // keying after 1-10 s of noise, +10 dB
    Rayleigh05,   // filtered Rayleigh fading, 0.5 Hz Doppler spread, +10 dB mean
    Rayleigh1,    // the same, 1 Hz
    Flutter,      // the same, 4-10 Hz
    Chirp,        // a 30-60 Hz jump at key-down settling in 30-50 ms, +10 dB
    Impulses,     // clicks and static crashes, +6 dB
    NoiseWhite,   // no station: white noise alone
    NoiseSsb,     // no station: noise and impulses through an SSB filter and a fast AGC
    NoiseCw,      // no station: noise through a CW filter and a fast AGC
    BadSample,    // one sample of 50, 1e30, infinity or NaN mid-traffic in a float file, +10 dB
    MainsHum,     // 50 or 60 Hz hum and its harmonics, 0-20 dB over the tone, +10 dB
    Crowd,        // three or four stations within 300 Hz, +10 dB
    WideSpeeds,   // 5-50 WPM, +10 dB
};

// What a row measures: errors against the sent text, or, where nothing is sent, the
// characters (blanks left out) the decoder printed a minute.
enum class Measure : uint8_t { CharacterErrorRate, CharactersPerMinute };

struct ConditionInfo {
    Condition condition;
    std::string_view name;  // for the command line, e.g. "snr-3"
    std::string_view label; // for the table
    // What the adaptive decoder must stay within (a character error rate, or characters a
    // minute); none for the rows that are there for information.
    std::optional<double> target;
    Measure measure = Measure::CharacterErrorRate;
};

std::span<const ConditionInfo> all_conditions();
const ConditionInfo* find_condition(std::string_view name);
const ConditionInfo& condition_info(Condition condition);

// Which file of a set is made. Files of the same seed and index share their text, speed,
// tone and sample rate in every condition; speeds are spread over 12-35 WPM across the set
// and sample rates cycle through 8000, 11025, 22050, 44100 and 48000 Hz.
struct CaseChoice {
    uint32_t seed = 1;
    size_t file_index = 0;
    size_t file_count = 1;
    double min_keying_s = 45.0; // the wanted station keys this long, give or take a word
    double max_keying_s = 60.0;
    double lead_in_s = 1.0;   // noise before the first mark
    float sample_rate = 0.0f; // 0: chosen by the file index as above
};

struct QualityCase {
    BandSetup band;     // stations[0] is the wanted one
    DecodeSetup decode; // classic decoder; receive frequency = the wanted station's tone
};

QualityCase make_case(Condition condition, const CaseChoice& choice);

} // namespace velkor::simulator

// An I/Q band received in the window, from a recording (read at its own rate by the wall
// clock) or a live SDR: skimmed whole (a channel and a decoder for every signal of the
// band), with the band's recent spectrum kept as rows for the waterfall.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "engine/band_skim.h"
#include "engine/iq_skim.h"
#include "sources/iq_wav_file_source.h"
#include "sources/pacing.h"
#include "station/rf_frequency.h"
#include "station/spot_feed.h"
#include "station/spot_rules.h"
#include "store/settings.h"

namespace velkor {

// The band's spectrum over its last seconds, in dB, a fixed number of columns across the
// whole band (its lowest frequency first), newest row last.
struct BandHistory {
    static constexpr size_t kColumns = 2048;
    static constexpr size_t kRows = 240;
    std::vector<float> db = std::vector<float>(kRows * kColumns, -140.0f);
    uint64_t row_count = 0; // rows laid down since the start
    float low_hz = 0.0f;    // offsets from the centre of the band's edges
    float high_hz = 0.0f;

    size_t rows_held() const { return static_cast<size_t>(std::min<uint64_t>(row_count, kRows)); }
    // Age 0 is the newest row.
    std::span<const float> row(size_t age) const;
};

// What a channel decoded while the window watched it.
struct ChannelText {
    std::string text;        // its last characters
    uint64_t characters = 0; // decoded in all
};

// The channel the main decoder hears: its own channel of the skim's channelizer, mixed up
// from baseband to the main decoder's frequency as receiver audio would be.
struct MainChannel {
    WidebandChannelizer::ChannelId channel = 0;
    float offset_hz = 0.0f; // from the band's centre
    float pitch_hz = 0.0f;  // where the main decoder hears it
    double phase = 0.0;     // of the mixer, in turns
};

struct IqReception {
    IqReception(std::unique_ptr<IqSource> input, const BandSkimOptions& options,
                std::optional<double> centre_hz, size_t threads);
    IqReception(const IqReception&) = delete;
    IqReception& operator=(const IqReception&) = delete;

    // None once a live device was lost: the band keeps what it showed until it is back.
    std::unique_ptr<IqSource> source;
    BandSkim band;
    IqSkim skim;
    std::optional<double> centre_hz; // where the recording does not say, offsets are shown
    BandHistory history;
    std::unordered_map<uint64_t, ChannelText> texts; // by skimmer channel id
    uint64_t frames_to_row = 0;  // input frames still to take before the next history row
    std::vector<IqSample> block; // this frame's input, reused
    std::optional<MainChannel> main;
    std::vector<float> main_audio; // this frame's audio of the main channel, reused
    CallCheck call_check;          // the spot rules' memory of the band's hearings
};

// Opens an I/Q recording for the window; the centre comes from the file or its name.
Result<std::unique_ptr<IqReception>> open_iq_reception(const std::filesystem::path& path,
                                                       const BandSkimOptions& options,
                                                       size_t threads);

// Takes the input due by `clock` (all that arrived, from a live source) and skims it. At the
// recording's end, or when the source fails, the last characters come out and `ended` is set
// or the error returned. Without a source nothing happens.
Result<SourceRead> receive_iq(IqReception& reception, PacingClock& clock, SteadyTime now);

// Puts the main channel on the signal nearest `offset_hz` (a skimmer channel within
// `within_hz`, else the frequency itself), heard at `pitch_hz`; returns where it went.
float listen_at(IqReception& reception, float offset_hz, float within_hz, float pitch_hz);

// The band's offsets as a radio's dial would give them: a signal above the centre heard as
// on an upper sideband. None while the centre is unknown.
std::optional<RigDial> band_dial(const IqReception& reception);

// Judges every call the band hears by the spot rules, with the known calls and the choices
// that `feed` and `settings` hold at that moment, at the band's radio frequencies: a row of
// the band's calls gets its type once the rules trust the call, and each spot goes to the
// feed's server. The rows are dated by `utc_now`. `feed` and `settings` outlive the reception.
void check_calls_by_spot_rules(IqReception& reception, SpotFeed& feed, const Settings& settings,
                               std::function<uint64_t()> utc_now);

// A call heard on the band lately, for the band map.
struct BandMapCall {
    const HeardStation* station = nullptr; // a row of the band's calls
    bool checked = false;
};

// The calls heard in the band over the last ten minutes of input, the most recent first.
std::vector<BandMapCall> band_map_calls(const IqReception& reception);

// The band's channels, those that decoded most first.
std::vector<const SkimmerChannel*> busiest_channels(const IqReception& reception);

// A channel's decoded text, empty while it has none.
std::string_view channel_text(const IqReception& reception, uint64_t channel_id);

} // namespace velkor

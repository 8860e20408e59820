// A keyed carrier's spectrum spreads into keying sidebands, the farther the stronger and the
// faster it is: the skimmer must not take them for signals of their own, in the window or
// in a band skim, while two real stations close together keep their two channels.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/band_skim.h"
#include "engine/engine.h"
#include "simulator/band.h"
#include "simulator/qso_text.h"

namespace velkor {
namespace {

constexpr float kSpotToleranceHz = 10.0f;

struct Station {
    float frequency_hz;
    float level_db; // against the band's SNR
    float wpm;
};

struct Band {
    simulator::SimulatedAudio audio;
    std::vector<std::string> calls; // in the order of the stations
};

Band simulate(const std::vector<Station>& stations, float snr_db, uint32_t seed) {
    simulator::SeededRandom random(seed);
    simulator::BandSetup setup;
    setup.snr_db = snr_db;
    setup.duration_s = 30.0;
    setup.noise_seed = random.fork();
    Band band;
    for (const Station& station : stations) {
        simulator::StationSetup keyed;
        keyed.frequency_hz = station.frequency_hz;
        keyed.level_db = station.level_db;
        keyed.keying.wpm = station.wpm;
        keyed.start_s = random.uniform(0.5, 2.0);
        keyed.max_seconds = 27.0;
        keyed.seed = random.fork();
        const std::string call = simulator::random_callsign(random);
        while (keyed.text.size() < 400)
            keyed.text +=
                "CQ CQ DE " + call + " " + call + " K " + simulator::qso_text(random, 80) + " ";
        band.calls.push_back(call);
        setup.stations.push_back(keyed);
    }
    band.audio = simulator::simulate_band(setup);
    return band;
}

// The frequency of every channel the window's skimmer made, by id.
std::map<uint64_t, float> window_channels(const Band& band, float rx_freq, DecoderKind decoder,
                                          Engine& engine) {
    EngineSettings settings;
    settings.params.decoder = decoder;
    engine.apply_settings(settings);
    engine.set_rx_freq(rx_freq, true);
    std::map<uint64_t, float> made;
    const std::vector<float>& samples = band.audio.samples;
    for (size_t at = 0; at < samples.size(); at += kMaxBlock) {
        engine.process_block(
            std::span<const float>(samples).subspan(at, std::min(kMaxBlock, samples.size() - at)));
        for (const SkimmerChannel& channel : engine.skimmer_channels())
            made.try_emplace(channel.id, channel.decoder.frequency_hz());
    }
    return made;
}

struct Skimmed {
    std::map<uint64_t, float> channels;
    HeardList spots;
};

Skimmed band_skim(const Band& band, DecoderKind decoder) {
    BandSkim skim;
    skim.options.params = DecoderParams{};
    skim.options.params.decoder = decoder;
    Skimmed skimmed;
    const std::vector<float>& samples = band.audio.samples;
    for (size_t at = 0; at < samples.size(); at += kMaxBlock) {
        skim_samples(skim, std::span<const float>(samples).subspan(
                               at, std::min(kMaxBlock, samples.size() - at)));
        for (const SkimmerChannel& channel : skim.channels)
            skimmed.channels.try_emplace(channel.id, channel.decoder.frequency_hz());
    }
    finish_skim(skim);
    skimmed.spots = std::move(skim.spots);
    return skimmed;
}

std::string frequencies(const std::map<uint64_t, float>& channels) {
    std::string text;
    for (const auto& [id, hz] : channels) text += std::to_string(hz) + " ";
    return text;
}

// Every channel sits on a station; every station's own call is spotted on its tone only.
void expect_channels_and_spots_on_the_stations(const std::vector<Station>& stations,
                                               const Band& band, const Skimmed& skimmed,
                                               float channel_tolerance_hz) {
    for (const auto& [id, hz] : skimmed.channels) {
        bool on_a_station = false;
        for (const Station& station : stations)
            on_a_station |= std::fabs(hz - station.frequency_hz) <= channel_tolerance_hz;
        EXPECT_TRUE(on_a_station) << "channel at " << hz << " Hz";
    }
    for (const HeardStation& spot : skimmed.spots)
        for (size_t i = 0; i < stations.size(); ++i)
            if (spot.call == band.calls[i]) {
                EXPECT_NEAR(spot.frequency_hz, stations[i].frequency_hz, kSpotToleranceHz)
                    << spot.call;
            }
}

struct StrongCase {
    float wpm;
    float snr_db;
};

class OneStrongStation : public ::testing::TestWithParam<StrongCase> {};

TEST_P(OneStrongStation, GetsOneChannelAndItsCallIsSpottedOnItsTone) {
    const std::vector<Station> stations = {{1000.0f, 0.0f, GetParam().wpm}};
    const Band band = simulate(stations, GetParam().snr_db, 7);

    Engine engine(DecoderParams{}, 1000.0f);
    const std::map<uint64_t, float> window =
        window_channels(band, 1000.0f, DecoderKind::Classic, engine);
    EXPECT_EQ(window.size(), 1u) << frequencies(window);

    const Skimmed skimmed = band_skim(band, DecoderKind::Classic);
    EXPECT_EQ(skimmed.channels.size(), 1u) << frequencies(skimmed.channels);
    expect_channels_and_spots_on_the_stations(stations, band, skimmed, kSpotToleranceHz);
    bool spotted = false;
    for (const HeardStation& spot : skimmed.spots) spotted |= spot.call == band.calls[0];
    EXPECT_TRUE(spotted);
}

// SNR in 2500 Hz: at 40 dB the carrier stands about 60 dB above the noise in its bin.
INSTANTIATE_TEST_SUITE_P(
    SpeedsAndStrengths, OneStrongStation,
    ::testing::Values(StrongCase{15, 20}, StrongCase{15, 30}, StrongCase{15, 40},
                      StrongCase{25, 20}, StrongCase{25, 30}, StrongCase{25, 40},
                      StrongCase{40, 20}, StrongCase{40, 30}, StrongCase{40, 40}),
    [](const auto& param_info) {
        return std::to_string(static_cast<int>(param_info.param.wpm)) + "wpm_" +
               std::to_string(static_cast<int>(param_info.param.snr_db)) + "dB";
    });

// Two real stations 65 to 120 Hz apart, within a few dB of each other, are two channels; the
// adaptive decoder, whose filter rejects the neighbour, spots both calls on their tones.
TEST(KeyingSidebands, SeparateStationsNearbyKeepTheirOwnChannels) {
    for (const DecoderKind decoder : {DecoderKind::Classic, DecoderKind::Adaptive}) {
        for (const float apart : {65.0f, 90.0f, 120.0f}) {
            SCOPED_TRACE(testing::Message()
                         << (decoder == DecoderKind::Classic ? "classic " : "adaptive ") << apart);
            const std::vector<Station> stations = {{900.0f, 0.0f, 32.0f},
                                                   {900.0f + apart, -3.0f, 24.0f}};
            const Band band = simulate(stations, 30.0f, 11);
            const Skimmed skimmed = band_skim(band, decoder);
            EXPECT_EQ(skimmed.channels.size(), 2u) << frequencies(skimmed.channels);
            expect_channels_and_spots_on_the_stations(stations, band, skimmed, kSpotToleranceHz);
            if (decoder != DecoderKind::Adaptive) continue;
            for (size_t i = 0; i < stations.size(); ++i) {
                bool spotted = false;
                for (const HeardStation& spot : skimmed.spots)
                    spotted |= spot.call == band.calls[i];
                EXPECT_TRUE(spotted) << band.calls[i];
            }
        }
    }
}

// Two stations 45 Hz apart share one channel; neither call turns up on a channel beside them.
TEST(KeyingSidebands, StationsCloserThanAChannelAreNotSpottedBesideThemselves) {
    for (const DecoderKind decoder : {DecoderKind::Classic, DecoderKind::Adaptive}) {
        for (const float wpm : {20.0f, 32.0f}) {
            SCOPED_TRACE(testing::Message()
                         << (decoder == DecoderKind::Classic ? "classic " : "adaptive ") << wpm);
            const std::vector<Station> stations = {{1000.0f, 0.0f, wpm},
                                                   {1045.0f, -2.0f, wpm * 0.85f}};
            const Band band = simulate(stations, 30.0f, 5);
            const Skimmed skimmed = band_skim(band, decoder);
            EXPECT_EQ(skimmed.channels.size(), 1u) << frequencies(skimmed.channels);
            expect_channels_and_spots_on_the_stations(stations, band, skimmed, 30.0f);
        }
    }
}

} // namespace
} // namespace velkor

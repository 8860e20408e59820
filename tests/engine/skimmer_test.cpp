// The skimmer: which spectrum peaks become channels, and how channels start, stay and go.
#include "engine/skimmer.h"

#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/spectrum_analyzer.h"
#include "engine/engine.h"
#include "engine_access.h"
#include "test_support.h"

namespace velkor {
namespace {

// Checks the skimmer on hand-made spectra, mostly without audio: a Band holds peak amplitudes,
// scan_of wraps it with a noise floor, search band and step number, and the scan goes either to
// the peak selection alone or through Skimmer to the channel update. Channels and the next id
// carry over from one update to the next, so the step numbers act as the clock for following and
// expiry. The last test runs the same update inside the engine, with peaks written into its
// spectrum.
constexpr float kNoiseDb = -100.0f;
constexpr int kRxBin = 186; // 1000 Hz

// Amplitude takes 20 dB per factor of ten, so -60 dB becomes 0.001 and the -100 dB floor 0.00001.
float amplitude_of_db(float db) {
    return std::pow(10.0f, db / 20.0f);
}

// A bin is about 5.38 Hz wide, so bin 200 lies near 1077 Hz. New channels are compared with this
// value exactly.
float frequency_at(int bin) {
    return static_cast<float>(bin) * kBinWidth;
}

// A peak-hold spectrum at the noise floor with single-bin peaks on it.
struct Band {
    std::array<float, 1024> peak_hold{};
    Band() { peak_hold.fill(amplitude_of_db(kNoiseDb)); }
    // Returns the band itself so that peaks can be chained, also on a temporary, which lasts until
    // the end of the full expression.
    Band& peak(int bin, float db) {
        peak_hold[bin] = amplitude_of_db(db);
        return *this;
    }
};

// The limits on peaks and channels and the squelch keep their defaults unless a test changes them.
// Callers keep the Band alive until the scan has been used, so a scan that merely views the peak
// hold stays valid.
SkimmerScan scan_of(const Band& band, uint64_t step = 1, float rx_freq = 1000.0f) {
    SkimmerScan scan;
    scan.peak_hold = band.peak_hold;
    scan.noise_floor_db = kNoiseDb;
    centre_band(scan, rx_freq);
    scan.analysis_counter = step;
    return scan;
}

// Holds what update_skimmer needs from one step to the next: the channel list and the id for the
// next new channel.
struct Skimmer {
    std::vector<SkimmerChannel> channels;
    uint64_t next_id = 1;
    DecoderParams params;

    void update(const SkimmerScan& scan) { update_skimmer(channels, next_id, scan, params); }

    std::vector<float> frequencies() const {
        std::vector<float> out;
        for (const SkimmerChannel& channel : channels)
            out.push_back(channel.decoder.frequency_hz());
        return out;
    }
    std::vector<uint64_t> ids() const {
        std::vector<uint64_t> out;
        for (const SkimmerChannel& channel : channels) out.push_back(channel.id);
        return out;
    }
};

TEST(SkimmerPeaks, SearchBandIsEightHundredHertzAroundTheReceiveFrequency) {
    struct Case {
        float rx_freq;
        int bin;
        bool found;
    };
    // The pairs of neighbouring bins pin each edge. At 2000 Hz the full window applies, bins 223
    // to 519. At 700 Hz the low edge would be negative, yet bin 33 (about 178 Hz) is the first one
    // found; at 3000 Hz the search ends at bin 556 (about 2993 Hz), far below 3800 Hz.
    const Case cases[] = {
        {700, 32, false},   {700, 33, true},    {700, 278, true},  {700, 279, false},
        {2000, 222, false}, {2000, 223, true},  {2000, 519, true}, {2000, 520, false},
        {3000, 556, true},  {3000, 557, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rx_freq << " " << c.bin);
        const std::vector<int> peaks =
            select_skimmer_peaks(scan_of(Band().peak(c.bin, -60), 1, c.rx_freq));
        EXPECT_EQ(peaks, c.found ? std::vector<int>{c.bin} : std::vector<int>{});
    }
}

// Twenty signals across the band: the window's skimmer takes five of those within ±800 Hz;
// with the band and both limits lifted, as a whole-band skim sets them, every one gets a channel.
TEST(SkimmerChannels, LiftedLimitsGiveEverySignalOfTheBandAChannel) {
    // The spacing is wide enough that no peak is thinned out, and the bins rise, so the expected
    // list is already in the channels' order. Twelve of the twenty lie below 1800 Hz, which means
    // the channel limit, not the window, holds the first skimmer to five.
    Band band;
    std::vector<float> expected;
    for (int i = 0; i < 20; ++i) {
        const int bin = 56 + i * 24; // 300 Hz to 2755 Hz, 129 Hz apart
        band.peak(bin, -60.0f - static_cast<float>(i % 3));
        expected.push_back(frequency_at(bin));
    }
    Skimmer window;
    window.update(scan_of(band));
    EXPECT_EQ(window.channels.size(), kMaxSkimmerChannels);

    Skimmer whole_band;
    SkimmerScan scan = scan_of(band);
    scan.band_low_hz = 170.0f;
    scan.band_high_hz = 3000.0f;
    // Both limits have to go: with the peak limit left in place only the strongest eight would be
    // candidates, however many channels were allowed.
    scan.max_channels = SIZE_MAX;
    scan.max_peaks = SIZE_MAX;
    whole_band.update(scan);
    EXPECT_EQ(whole_band.frequencies(), expected);
}

// Band edges far outside the spectrum stand for its own edges, and so does a low edge that is
// not a number: a caller's wild value must not overflow the conversion to a bin.
TEST(SkimmerPeaks, BandEdgesBeyondTheSpectrumMeanItsEdges) {
    // Bin 550, near 2961 Hz, is outside the window that scan_of sets around 1000 Hz, so finding it
    // shows that the new upper edge took effect.
    const Band band = Band().peak(40, -60).peak(550, -60);
    const struct {
        float low_hz;
        float high_hz;
    } cases[] = {{-2e10f, 2e10f}, {-1e38f, 1e38f}, {NAN, INFINITY}, {-INFINITY, INFINITY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low_hz << " " << c.high_hz);
        SkimmerScan scan = scan_of(band);
        scan.band_low_hz = c.low_hz;
        scan.band_high_hz = c.high_hz;
        EXPECT_EQ(select_skimmer_peaks(scan), (std::vector<int>{40, 550}));
    }
}

TEST(SkimmerPeaks, LocalMaximaAboveNoiseAndSquelch) {
    struct Case {
        const char* name;
        Band band;
        float squelch_db; // squelch on when above -200
        std::vector<int> expected;
    };
    Band plateau;
    plateau.peak(200, -60).peak(201, -60);
    // With the floor at -100 dB, the -85.9 and -86.1 dB peaks place the threshold at 14 dB above
    // noise. The squelch is a separate condition: -70 dB is 30 dB above noise and still fails a
    // squelch of -65 dB. Two equal neighbours must give one peak, not two or none.
    const Case cases[] = {
        {"plateau: its upper bin", plateau, -200, {201}},
        {"just above noise + sensitivity", Band().peak(200, -85.9f), -200, {200}},
        {"just below", Band().peak(200, -86.1f), -200, {}},
        {"below the squelch level", Band().peak(200, -70), -65, {}},
        {"just above the squelch level", Band().peak(200, -64.9f), -65, {200}},
        {"strongest first, equal ones by bin",
         Band().peak(100, -70).peak(150, -50).peak(200, -70).peak(250, -60),
         -200,
         {150, 250, 100, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkimmerScan scan = scan_of(c.band);
        scan.squelch_on = c.squelch_db > -200;
        scan.squelch_db = c.squelch_db;
        EXPECT_EQ(select_skimmer_peaks(scan), c.expected);
    }
}

TEST(SkimmerPeaks, NeighboursOfStrongerPeaksAreThinnedOut) {
    struct Case {
        const char* name;
        int offset; // bins from the stronger peak at kRxBin (-60 dB)
        float level_db;
        bool kept;
    };
    // Two rules show here. Up to 11 bins (59 Hz) a neighbour goes whatever its level; further out
    // only a much weaker one does, so at 19 bins 10 dB weaker stays and 20 dB weaker goes. By 24
    // bins (129 Hz) even 20 dB weaker stays.
    const Case cases[] = {
        {"50 Hz apart", 9, -65, false},
        {"11 bins, equal level", 11, -60, false},
        {"70 Hz apart, 5 dB weaker", 13, -65, true},
        {"100 Hz apart, 20 dB weaker", 19, -80, false},
        {"100 Hz apart, 10 dB weaker", 19, -70, true},
        {"100 Hz below, 20 dB weaker", -19, -80, false},
        {"130 Hz apart, 20 dB weaker", 24, -80, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Band band = Band().peak(kRxBin, -60).peak(kRxBin + c.offset, c.level_db);
        const std::vector<int> expected =
            c.kept ? std::vector<int>{kRxBin, kRxBin + c.offset} : std::vector<int>{kRxBin};
        EXPECT_EQ(select_skimmer_peaks(scan_of(band)), expected);
    }
}

TEST(SkimmerPeaks, AtMostEightPeaks) {
    Band band;
    // The level rises with the bin, so the two lowest bins, 60 and 85, are the weakest and drop
    // out: the limit keeps the strongest peaks, not the first ones found.
    for (int i = 0; i < 10; ++i) band.peak(60 + 25 * i, -70.0f + static_cast<float>(i));
    const std::vector<int> expected = {285, 260, 235, 210, 185, 160, 135, 110};
    EXPECT_EQ(select_skimmer_peaks(scan_of(band)), expected);
}

TEST(SkimmerChannels, NewChannelStartsFreshWithoutSpeedLock) {
    Skimmer skimmer;
    // The lock is set in the shared parameters to show that a new channel does not take it over.
    skimmer.params.lock = true;
    skimmer.update(scan_of(Band().peak(200, -62), 7));
    ASSERT_EQ(skimmer.channels.size(), 1u);
    const SkimmerChannel& channel = skimmer.channels[0];
    EXPECT_EQ(channel.decoder.frequency_hz(), frequency_at(200));
    EXPECT_EQ(channel.id, 1u);
    EXPECT_EQ(skimmer.next_id, 2u);
    EXPECT_EQ(channel.last_seen, 7u);
    // The SNR is the peak over the noise floor, -62 - (-100) = 38 dB. The second update below
    // gives 30 dB at once, with no smoothing from the old value.
    EXPECT_NEAR(channel.snr_db, 38.0f, 1e-3f);
    EXPECT_TRUE(channel.text.empty());
    EXPECT_FALSE(decoder_as<ClassicDecoder>(channel.decoder).timing.speed_lock.has_value());
    EXPECT_TRUE(channel.decoder.squelch_open());
    EXPECT_EQ(channel.decoder.wpm(), 0.0f);

    skimmer.update(scan_of(Band().peak(200, -70), 8));
    EXPECT_EQ(skimmer.channels[0].last_seen, 8u);
    EXPECT_NEAR(skimmer.channels[0].snr_db, 30.0f, 1e-3f);
    EXPECT_EQ(skimmer.next_id, 2u);
}

TEST(SkimmerChannels, ListedByFrequencyWhateverTheCreationOrder) {
    Skimmer skimmer;
    skimmer.update(scan_of(Band().peak(250, -50).peak(150, -70).peak(200, -60)));
    EXPECT_EQ(skimmer.frequencies(),
              (std::vector<float>{frequency_at(150), frequency_at(200), frequency_at(250)}));
    // Ids are handed out from the strongest peak down, so bin 250 got 1 and bin 150 got 3; sorting
    // by frequency then reverses them.
    EXPECT_EQ(skimmer.ids(), (std::vector<uint64_t>{3, 2, 1}));
}

TEST(SkimmerChannels, SixthSignalWaitsUntilAChannelExpires) {
    Band six;
    const int bins[] = {120, 135, 150, 165, 180, 195}; // 80.7 Hz apart
    for (int i = 0; i < 6; ++i) six.peak(bins[i], -60.0f - static_cast<float>(i));
    Band without_third = six;
    // The third signal, which has id 3, falls back to the noise floor while the other five stay.
    without_third.peak_hold[150] = amplitude_of_db(kNoiseDb);

    Skimmer skimmer;
    skimmer.update(scan_of(six, 1));
    ASSERT_EQ(skimmer.channels.size(), 5u);
    EXPECT_EQ(skimmer.frequencies().back(), frequency_at(180));

    // The third channel was last seen in step 1, so it is 39 steps old at step 40 and reaches 40
    // at step 41, where it goes.
    for (uint64_t step = 2; step <= 41; ++step) {
        skimmer.update(scan_of(without_third, step));
        if (step < 41) {
            ASSERT_EQ(skimmer.channels.size(), 5u) << step;
        }
    }
    // Silent for 40 steps: dropped, and the sixth is not yet taken in the same step.
    EXPECT_EQ(skimmer.ids(), (std::vector<uint64_t>{1, 2, 4, 5}));
    skimmer.update(scan_of(without_third, 42));
    EXPECT_EQ(skimmer.ids(), (std::vector<uint64_t>{1, 2, 4, 5, 6}));
    EXPECT_EQ(skimmer.frequencies().back(), frequency_at(195));
}

TEST(SkimmerChannels, ChannelFollowsSmallMovesButNotJumps) {
    Skimmer skimmer;
    skimmer.update(scan_of(Band().peak(kRxBin, -60), 1));
    // Two bins (10.8 Hz): the same channel closes 30 % of the distance each step.
    const float target = frequency_at(kRxBin + 2);
    float expected = frequency_at(kRxBin);
    for (uint64_t step = 2; step <= 6; ++step) {
        skimmer.update(scan_of(Band().peak(kRxBin + 2, -60), step));
        // The first step moves the channel about 3.2 Hz, the next about 2.3 Hz. After five steps
        // it is still some 1.8 Hz short of the target.
        expected += (target - expected) * 0.3f;
        ASSERT_EQ(skimmer.channels.size(), 1u);
        EXPECT_EQ(skimmer.channels[0].id, 1u);
        EXPECT_FLOAT_EQ(skimmer.channels[0].decoder.frequency_hz(), expected);
    }

    // Four bins further (21.5 Hz): no match, and too close for a channel of its own.
    const Band jumped = Band().peak(kRxBin + 6, -60);
    for (uint64_t step = 7; step <= 45; ++step) {
        skimmer.update(scan_of(jumped, step));
        ASSERT_EQ(skimmer.ids(), std::vector<uint64_t>{1}) << step;
        // An unchanged last_seen shows that the new peak does not keep the old channel alive,
        // although it blocks no expiry: step 45 is 39 steps after step 6.
        ASSERT_EQ(skimmer.channels[0].last_seen, 6u);
    }
    skimmer.update(scan_of(jumped, 46)); // 40 steps unseen: expired
    EXPECT_TRUE(skimmer.channels.empty());
    skimmer.update(scan_of(jumped, 47));
    EXPECT_EQ(skimmer.ids(), std::vector<uint64_t>{2});
    EXPECT_EQ(skimmer.frequencies(), std::vector<float>{frequency_at(kRxBin + 6)});
}

TEST(SkimmerChannels, CrowdedChannelsKeepTheEarlierInTheList) {
    struct Case {
        float first, second;
        std::vector<float> remaining;
    };
    const Case cases[] = {
        {1040.0f, 1000.0f, {1040.0f}},          // within 40 Hz, inclusive
        {1040.5f, 1000.0f, {1000.0f, 1040.5f}}, // apart: both, sorted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        Skimmer skimmer;
        skimmer.update(scan_of(Band().peak(150, -60).peak(250, -60), 1));
        ASSERT_EQ(skimmer.channels.size(), 2u);
        // The frequencies are set by hand because peaks this close would be thinned out before
        // they could make two channels. The higher one comes first, so the case shows that list
        // position decides, not frequency.
        skimmer.channels[0].decoder.set_frequency_hz(c.first);
        skimmer.channels[1].decoder.set_frequency_hz(c.second);
        skimmer.update(scan_of(Band(), 2)); // no peaks, nothing expires
        EXPECT_EQ(skimmer.frequencies(), c.remaining);
    }
}

// The engine runs the update in every analysis step; without audio the spectrum's
// smoothed values stay 0 (noise floor -140 dB) and the peak hold written here only decays.
TEST(EngineSkimmer, SwitchingOffDropsAllChannelsAndIdsAreNeverReused) {
    Engine engine(DecoderParams{}, 1000.0f);
    const std::vector<float> silence(512, 0.0f);
    // Silence is fed until the step counter has moved on, since channels are only made or dropped
    // in an analysis step.
    auto run_step = [&] {
        const uint64_t target = engine.analysis_steps() + 1;
        while (engine.analysis_steps() < target) engine.process_block(silence);
    };
    // The stronger peak is the upper one, so it takes id 1 and the lower one id 2. They are 40
    // bins apart, too far for thinning.
    EngineTestAccess::peak_hold(engine)[kRxBin + 20] = amplitude_of_db(-60);
    EngineTestAccess::peak_hold(engine)[kRxBin - 20] = amplitude_of_db(-70);
    run_step();
    ASSERT_EQ(engine.skimmer_channels().size(), 2u);

    EngineSettings settings = engine.settings();
    settings.skimmer = false;
    engine.apply_settings(settings);
    run_step();
    EXPECT_TRUE(engine.skimmer_channels().empty());

    settings.skimmer = true;
    engine.apply_settings(settings);
    run_step();
    ASSERT_EQ(engine.skimmer_channels().size(), 2u);
    // The held peaks are still there and make two new channels. The stronger upper one is made
    // first and gets 3, but the list runs by frequency, so id 4 comes first.
    EXPECT_EQ(engine.skimmer_channels()[0].id, 4u);
    EXPECT_EQ(engine.skimmer_channels()[1].id, 3u);
    EXPECT_EQ(engine.skimmer_channels()[0].decoder.frequency_hz(), frequency_at(kRxBin - 20));
}

} // namespace
} // namespace velkor

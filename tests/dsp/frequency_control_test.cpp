// Strongest-bin search, its windows, and the engine's AFC, squelch and jump after a pause.
#include "dsp/frequency_control.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/spectrum_analyzer.h"
#include "engine/engine.h"
#include "engine_access.h"
#include "test_support.h"

namespace velkor {
namespace {

// Bins are thus about 5.4 Hz apart, which the bin counts in the tests below rest on.
constexpr int kRxBin = 130; // 700 Hz

std::array<float, 1024> flat_spectrum(float level = 1e-3f) {
    std::array<float, 1024> spectrum{};
    spectrum.fill(level);
    return spectrum;
}

// The current bin, first brought into the window, gives way only to a strictly stronger one, so a
// flat spectrum causes no drift. With 110 current and 105 and 115 both at 0.5, the answer is 105.
TEST(StrongestBin, CurrentBinWinsTiesLowestWinsAmongStronger) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> levels; // on a flat spectrum of 1e-3
        BinWindow window;
        int current;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"flat stays", {}, {100, 120}, 110, 110},
        {"current below the window", {}, {100, 120}, 90, 100},
        {"current above the window", {}, {100, 120}, 130, 120},
        {"strongest inside", {{112, 0.5f}, {118, 0.2f}}, {100, 120}, 110, 112},
        {"equal stronger bins: the lowest", {{115, 0.5f}, {105, 0.5f}}, {100, 120}, 110, 105},
        {"current as strong as the best", {{110, 0.5f}, {105, 0.5f}}, {100, 120}, 110, 110},
        {"window edges inclusive", {{100, 0.5f}, {120, 0.7f}}, {100, 120}, 110, 120},
        {"outside the window ignored", {{99, 9.0f}, {121, 9.0f}}, {100, 120}, 110, 110},
        {"single-bin window", {{111, 9.0f}}, {110, 110}, 110, 110},
        {"empty window", {{111, 9.0f}}, {121, 120}, 110, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<float, 1024> spectrum = flat_spectrum();
        for (const auto& [bin, level] : c.levels) spectrum[bin] = level;
        EXPECT_EQ(strongest_bin(spectrum, c.window, c.current), c.expected);
    }
}

// Deviations in Hz become whole bins: 30 Hz is 5.6 bins, taken as 6, so 700 Hz gives 130 ± 6 = 124
// to 136; 150 Hz gives ± 28, or 102 to 158. The AFC window is the overlap of the local range, the
// global range around the centre and the band. At 860 Hz, bin 160, the local range 154 to 166 is
// cut at 158.
TEST(SearchWindows, LocalGlobalAndBandLimits) {
    struct Case {
        const char* name;
        BinWindow window;
        int lo, hi; // hi < lo: empty
    };
    // NaN has to act as no deviation, and 1e30 has to be limited before it becomes a bin number,
    // since converting a float that does not fit an int is undefined.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"defaults", afc_window(700, 700, 30, 150), 124, 136},
        {"centre above", afc_window(700, 800, 30, 150), 124, 136},
        {"at the global edge", afc_window(860, 700, 30, 150), 154, 158},
        {"beyond the global edge", afc_window(915, 700, 30, 150), 1, 0},
        {"bottom of the band", afc_window(180, 180, 30, 150), 32, 39},
        {"top of the band", afc_window(3000, 3000, 30, 150), 551, 558},
        {"no local deviation", afc_window(700, 700, 0, 150), 130, 130},
        {"NaN local deviation", afc_window(700, 700, nan, 150), 130, 130},
        {"huge local deviation", afc_window(700, 700, 1e30f, 150), 102, 158},
        {"pause jump", pause_jump_window(700, 800, 150), 121, 158},
        {"pause jump, no overlap", pause_jump_window(700, 1000, 100), 1, 0},
        {"pause jump, huge", pause_jump_window(700, 700, 1e30f), 32, 558},
        {"whole band", whole_band(), 32, 558},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For an empty window only the order of its ends matters, not their values.
        if (c.hi < c.lo) {
            EXPECT_GT(c.window.lo, c.window.hi);
            continue;
        }
        EXPECT_EQ(c.window.lo, c.lo);
        EXPECT_EQ(c.window.hi, c.hi);
    }
}

// An engine on silence whose peak-hold spectrum the tests write; silence decays every bin
// by the same factor, so the shape written stays what the frequency control sees.
class EngineTuning : public testing::Test {
protected:
    EngineTuning() : engine(DecoderParams{}, 700.0f) {
        settings.skimmer = false;
        engine.apply_settings(settings);
        EngineTestAccess::peak_hold(engine) = flat_spectrum();
    }

    void apply() { engine.apply_settings(settings); }

    // Counts finished steps rather than blocks, because the first step needs 3584 samples, seven
    // of these blocks, before it comes.
    void run_analysis_steps(int steps) {
        static const std::vector<float> silence(512, 0.0f);
        const uint64_t target = engine.analysis_steps() + static_cast<uint64_t>(steps);
        while (engine.analysis_steps() < target) engine.process_block(silence);
    }

    // Looser than `expect_tuned_to_bin`: it also accepts a frequency beside the bin's centre, such
    // as the initial 700 Hz.
    int rx_bin() const { return bin_of_frequency(engine.rx_freq_hz()); }

    // Wants the exact centre of the bin, and the main decoder moved along with the engine.
    void expect_tuned_to_bin(int bin) const {
        EXPECT_FLOAT_EQ(engine.rx_freq_hz(), frequency_of_bin(bin));
        EXPECT_EQ(engine.main_decoder().frequency_hz(), engine.rx_freq_hz());
    }

    // A skirt rising towards `bin`, the way a signal stands out of the peak-hold spectrum.
    void put_signal(int bin, float level = 0.5f) {
        // The slope matters: AFC sees only a few bins to each side, and a lone peak farther off
        // would leave its window flat and the tuning where it is. The maximum keeps stronger
        // levels already written.
        for (int k = kFirstBin; k <= kLastBin; ++k)
            EngineTestAccess::peak_hold(engine)[k] = std::max(
                EngineTestAccess::peak_hold(engine)[k], level / (1.0f + std::abs(k - bin)));
    }

    EngineSettings settings;
    Engine engine;
};

TEST_F(EngineTuning, AfcMovesAtMostTheLocalWindowPerStep) {
    settings.afc = true;
    apply();
    put_signal(149); // 100 Hz above
    // Six bins per step: 130, 136, 142, 148; then 149 lies inside the window and holds.
    const int expected_bins[] = {136, 142, 148, 149, 149};
    for (int expected : expected_bins) {
        run_analysis_steps(1);
        EXPECT_EQ(rx_bin(), expected);
    }
    expect_tuned_to_bin(149);
    // The centre must not follow AFC, or the global window would wander along with the signal.
    EXPECT_EQ(engine.afc_center_hz(), 700.0f);
}

TEST_F(EngineTuning, AfcStaysWithinTheGlobalWindowGoToStrongestDoesNot) {
    settings.afc = true;
    apply();
    put_signal(167); // 200 Hz above the centre
    // Ten steps of six bins would cover the 37 bins to the signal, so stopping at 28 is the work
    // of the global limit.
    run_analysis_steps(10);
    EXPECT_EQ(rx_bin(), kRxBin + 28);
    engine.go_to_strongest();
    expect_tuned_to_bin(167);
    EXPECT_EQ(engine.afc_center_hz(), engine.rx_freq_hz());
}

TEST_F(EngineTuning, AfcHoldsOnAFlatSpectrumAndWithoutLocalDeviation) {
    settings.afc = true;
    apply();
    run_analysis_steps(3);
    expect_tuned_to_bin(kRxBin);

    // The window shrinks to the current bin alone, so even a much stronger neighbour goes unseen.
    settings.afc_local_hz = 0.0f;
    apply();
    put_signal(kRxBin + 1, 5.0f);
    run_analysis_steps(3);
    expect_tuned_to_bin(kRxBin);
}

TEST_F(EngineTuning, SquelchJudgesTheFrequencyAfcHasJustChosen) {
    settings.afc = true;
    settings.squelch_on = true;
    settings.squelch_db = -40.0f;
    apply();
    EngineTestAccess::peak_hold(engine)[kRxBin] = 0.001f;   // -60 dB
    EngineTestAccess::peak_hold(engine)[kRxBin + 5] = 0.1f; // -20 dB
    // Closed beforehand, so the step itself has to open it. Judged at the old bin, -60 dB against
    // the -40 dB limit, it would stay closed.
    EngineTestAccess::main_decoder(engine).set_squelch_open(false);
    run_analysis_steps(1);
    expect_tuned_to_bin(kRxBin + 5);
    EXPECT_TRUE(engine.main_decoder().squelch_open());
}

TEST_F(EngineTuning, AfcOffLeavesTheFrequencyAlone) {
    // Three bins away is within the local window, so AFC would have moved here had it been on.
    put_signal(kRxBin + 3);
    run_analysis_steps(3);
    EXPECT_EQ(engine.rx_freq_hz(), 700.0f);
}

// The decoder hears only silence, so after 8 dot lengths (5288 samples) the pause is long.
TEST_F(EngineTuning, PauseJumpOncePerPause) {
    settings.autogtm = true;
    apply();
    // Bin 150 lies within the 28 bins allowed around 130, so it wins although 170 is stronger.
    EngineTestAccess::peak_hold(engine)[150] = 0.2f;
    EngineTestAccess::peak_hold(engine)[170] = 0.9f; // beyond afc_global of the centre
    run_analysis_steps(1);
    EXPECT_EQ(rx_bin(), kRxBin); // 3584 samples: not yet 8 dots
    run_analysis_steps(1);
    expect_tuned_to_bin(150);
    EXPECT_TRUE(EngineTestAccess::pause_jump_done(engine));
    EXPECT_EQ(engine.afc_center_hz(), 700.0f);

    // Now stronger than bin 150 and inside the window, so only the rule of one jump per pause
    // keeps the tuning.
    EngineTestAccess::peak_hold(engine)[140] = 0.5f;
    run_analysis_steps(3);
    EXPECT_EQ(rx_bin(), 150); // one jump per pause

    // Switching the option off and on again allows a new jump in the same pause.
    settings.autogtm = false;
    apply();
    // A step has to run while the option is off; the flag is seen cleared after it.
    run_analysis_steps(1);
    EXPECT_FALSE(EngineTestAccess::pause_jump_done(engine));
    settings.autogtm = true;
    apply();
    // The pause is already long enough, so the new jump comes with the very next step.
    run_analysis_steps(1);
    expect_tuned_to_bin(140);

    // A key-down ends the pause; the next jump comes 8 dots into the following one.
    decoder_as<ClassicDecoder>(EngineTestAccess::main_decoder(engine)).continue_pause(0.0f);
    EngineTestAccess::peak_hold(engine)[145] = 0.8f;
    // This step falls within 8 dots of the key-down: it clears the flag but does not jump yet.
    run_analysis_steps(1);
    EXPECT_EQ(rx_bin(), 140);
    EXPECT_FALSE(EngineTestAccess::pause_jump_done(engine));
    run_analysis_steps(2);
    expect_tuned_to_bin(145);
}

TEST_F(EngineTuning, ClicksAreClampedToTheBand) {
    struct Case {
        float click;
        float tuned;
    };
    // A click inside the band is taken as it is, not moved to a bin's centre.
    const Case cases[] = {{150.0f, kMinTuneHz}, {5000.0f, kMaxTuneHz}, {1234.5f, 1234.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click);
        engine.tune_by_click(c.click, false);
        EXPECT_EQ(engine.rx_freq_hz(), c.tuned);
        EXPECT_EQ(engine.afc_center_hz(), c.tuned);
        EXPECT_EQ(engine.main_decoder().frequency_hz(), c.tuned);
    }
    // Unlike a click, this leaves the AFC centre where the last click put it.
    engine.set_rx_freq(900.0f, false);
    EXPECT_EQ(engine.rx_freq_hz(), 900.0f);
    EXPECT_EQ(engine.main_decoder().frequency_hz(), 900.0f);
    EXPECT_EQ(engine.afc_center_hz(), 1234.5f);
}

// The search reaches the local deviation or 20 Hz, whichever is larger: 5 Hz alone would be one
// bin, yet a peak four bins away is still taken. One bin beyond the reach, the clicked bin stays.
TEST_F(EngineTuning, AfcAtClickSnapsWithinAtLeastTwentyHertz) {
    struct Case {
        float afc_local;
        int peak_offset; // bins from the clicked bin
        int tuned_offset;
    };
    const Case cases[] = {
        {5.0f, 4, 4},  {5.0f, -4, -4}, {5.0f, 5, 0}, // 20 Hz: 4 bins
        {30.0f, 6, 6}, {30.0f, 7, 0},                // 30 Hz: 6 bins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.afc_local << " " << c.peak_offset);
        settings.afc_local_hz = c.afc_local;
        apply();
        // Wipes the previous case's peak, which could otherwise win this search.
        EngineTestAccess::peak_hold(engine) = flat_spectrum();
        EngineTestAccess::peak_hold(engine)[kRxBin + c.peak_offset] = 0.5f;
        engine.tune_by_click(700.0f, true);
        expect_tuned_to_bin(kRxBin + c.tuned_offset);
        EXPECT_EQ(engine.afc_center_hz(), engine.rx_freq_hz());
    }
}

TEST_F(EngineTuning, SnapToPeakStaysNearTheCentre) {
    // Tunes to bin 156 but leaves the centre at 130. The search from 149 to 163 is then cut at
    // 158, so the stronger peak at 161 is passed over for the one at 157.
    engine.set_rx_freq(frequency_of_bin(kRxBin + 26), false);
    EngineTestAccess::peak_hold(engine)[kRxBin + 31] = 0.5f;
    EngineTestAccess::peak_hold(engine)[kRxBin + 27] = 0.1f;
    engine.snap_to_peak(40.0f); // ±7 bins, but only 28 bins from the centre at 700 Hz
    expect_tuned_to_bin(kRxBin + 27);
    EXPECT_EQ(engine.afc_center_hz(), 700.0f);
}

} // namespace
} // namespace velkor

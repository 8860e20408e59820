// The keyer and generators: element lengths, ramps, queued text, and the demo stations' cycles.
#include "audio/generator.h"
#include "base/sample_rate.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace velkor {
namespace {

// The sample counts expected below follow from this rate, which is 11025 Hz.
constexpr float kRate = kSampleRate;

// Copies the queue into a vector so that it can be compared with a plain list of elements.
std::vector<Element> queued(const Station& station) {
    return {station.elements.begin(), station.elements.end()};
}

// Each element is a key state and a length in units. K is long, short, long (3, 1, 3) with
// one-unit gaps between them, then a letter gap of 3 and the closing word gap of 7. A run of
// spaces gives a single word gap before the closing one, and empty text still queues the closing
// gap.
TEST(EnqueueText, QueuesTheTextAndAWordGap) {
    struct Case {
        const char* text;
        std::vector<Element> elements;
    };
    const Case cases[] = {
        {"K", {{true, 3}, {false, 1}, {true, 1}, {false, 1}, {true, 3}, {false, 3}, {false, 7}}},
        {"   ", {{false, 7}, {false, 7}}},
        {"", {{false, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Generator practice = make_practice_generator(600.0f, 20.0f);
        Station& station = practice.stations[0];
        enqueue_text(station, c.text);
        EXPECT_EQ(queued(station), c.elements);
        EXPECT_EQ(station.sending_text, std::string(c.text) + " ");
        // Holds for the empty text too: a queue of nothing but gaps counts as keying.
        EXPECT_TRUE(station_is_keying(station));
    }
}

// The unit is 1.2 × rate / WPM samples; the product with the units is truncated.
TEST(Keying, ElementLengthsFollowTheSpeed) {
    struct Case {
        float wpm;
        uint32_t units;
        uint32_t samples;
    };
    // At 20 WPM a unit is 1.2 × 11025 / 20 = 661.5 samples, cut to 661. Three units give 1984, not
    // 3 × 661 = 1983, because the cut comes after the multiplication. Speeds below 3 WPM, even 0,
    // are treated as 3, which gives 4410 and avoids a division by zero.
    for (const Case c : {Case{20, 1, 661}, Case{20, 3, 1984}, Case{3, 1, 4410}, Case{2, 1, 4410},
                         Case{0, 1, 4410}}) {
        SCOPED_TRACE(testing::Message() << c.wpm << " WPM, " << c.units << " units");
        Generator practice = make_practice_generator(600.0f, c.wpm);
        Station& station = practice.stations[0];
        station.elements = {{true, c.units}, {false, 7}};
        std::vector<float> out;
        uint32_t key_down_samples = 0;
        for (; key_down_samples < 10000; ++key_down_samples) {
            // Rendering one sample per call lets the loop see the exact sample at which the key
            // goes up. The bound of 10000 ends the loop if it stays down.
            render(practice, 1, kRate, out);
            if (!station.key_down) break;
        }
        EXPECT_EQ(key_down_samples, c.samples);
    }
}

float peak_envelope(uint32_t key_down_samples) {
    // A speed at which one unit lasts the given number of samples, plus a half.
    const float wpm = 1.2f * kRate / (static_cast<float>(key_down_samples) + 0.5f);
    Generator practice = make_practice_generator(600.0f, wpm);
    Station& station = practice.stations[0];
    station.elements = {{true, 1}, {false, 7}};
    std::vector<float> out;
    float peak = 0.0f;
    for (int i = 0; i < 200; ++i) {
        render(practice, 1, kRate, out);
        peak = std::max(peak, station.envelope);
    }
    return peak;
}

// Five milliseconds are 55.125 samples. With equal steps, 55 samples reach about 0.998 of full
// level, and the 56th reaches 1, where the envelope is capped.
TEST(Keying, FiveMillisecondRampLimitsShortElements) {
    EXPECT_LT(peak_envelope(55), 1.0f);
    EXPECT_GT(peak_envelope(55), 0.99f);
    EXPECT_EQ(peak_envelope(56), 1.0f);
}

TEST(Render, SplitCallsContinueSeamlessly) {
    Generator whole = make_demo_generator();
    Generator split = make_demo_generator();
    std::vector<float> one_call, two_calls;
    render(whole, 300, kRate, one_call);
    render(split, 100, kRate, two_calls);
    // render appends to its output, so the two calls build one run of 300 samples. They match only
    // if tone phase, keying and noise all carry over in the Generator.
    render(split, 200, kRate, two_calls);
    EXPECT_EQ(one_call, two_calls);
}

TEST(Render, DemoRestartsIdentically) {
    Generator first = make_demo_generator();
    Generator second = make_demo_generator();
    std::vector<float> a, b;
    render(first, 20000, kRate, a);
    render(second, 20000, kRate, b);
    EXPECT_EQ(a, b);
}

// Amplitude of one frequency, from a single DFT bin.
float tone_amplitude(const std::vector<float>& samples, float frequency) {
    // Correlating with both cosine and sine makes the result independent of the tone's phase. The
    // factor 2 / N turns the sum into the peak amplitude of a steady tone; a keyed tone reads
    // lower, by the share of time the key is down.
    double re = 0, im = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double angle = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / kRate;
        re += samples[i] * std::cos(angle);
        im += samples[i] * std::sin(angle);
    }
    return static_cast<float>(2.0 * std::hypot(re, im) / static_cast<double>(samples.size()));
}

TEST(DemoGenerator, AllFourStationsStartTogether) {
    Generator demo = make_demo_generator();
    std::vector<float> first_second;
    render(demo, kSampleRateHz, kRate, first_second);
    for (const float frequency : {700.0f, 1040.0f, 1420.0f, 460.0f})
        EXPECT_GT(tone_amplitude(first_second, frequency), 0.02f) << frequency;
    EXPECT_LT(tone_amplitude(first_second, 2000.0f), 0.005f);
    for (const Station& station : demo.stations) {
        // The index already points at the next message while the first is still being sent.
        EXPECT_EQ(station.message_index, 1u);
        EXPECT_EQ(station.sending_text, station.messages[0] + " ");
    }
}

TEST(DemoGenerator, StationsCycleThroughTheirMessages) {
    Generator demo = make_demo_generator();
    demo.stations.resize(2); // 1040 Hz: two short messages at 28 WPM
    // Resizing kept the first two stations, and dropping the front one leaves the second. The
    // reference below must be taken after this, since erasing moves the elements.
    demo.stations.erase(demo.stations.begin());
    Station& station = demo.stations[0];
    std::vector<float> out;
    std::vector<std::string> sent;
    for (int second = 0; second < 60 && sent.size() < 3; ++second) {
        out.clear();
        render(demo, kSampleRateHz, kRate, out);
        // The text is looked at once per rendered second and stored only when it changes, so each
        // message has to last longer than a second to be seen. The third entry shows the wrap back
        // to the first message.
        if (sent.empty() || sent.back() != station.sending_text)
            sent.push_back(station.sending_text);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"CQ TEST F5AAA F5AAA TEST ", "TU 5NN 14 ",
                                              "CQ TEST F5AAA F5AAA TEST "}));
}

TEST(PracticeGenerator, FallsSilentWhenTheQueueRunsDry) {
    Generator practice = make_practice_generator(600.0f, 25.0f);
    Station& station = practice.stations[0];
    enqueue_text(station, "E");
    std::vector<float> out;
    render(practice, kSampleRateHz, kRate, out);
    EXPECT_FALSE(station_is_keying(station));
    EXPECT_EQ(station.envelope, 0.0f);
    EXPECT_TRUE(station.sending_text.empty());
    // At 25 WPM the single short element lasts 1.2 × 11025 / 25 = 529 samples, so this slice is
    // the keyed part alone.
    EXPECT_GT(tone_amplitude({out.begin(), out.begin() + 529}, 600.0f), 0.1f);
    const std::vector<float> tail(out.end() - 1000, out.end());
    EXPECT_LT(*std::max_element(tail.begin(), tail.end()), 0.05f); // noise only

    enqueue_text(station, "T");
    render(practice, 10, kRate, out);
    EXPECT_TRUE(station.key_down);
    EXPECT_EQ(station.sending_text, "T ");
}

} // namespace
} // namespace velkor

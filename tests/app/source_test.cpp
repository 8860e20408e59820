// Paced sources: a WAV file or a generator delivers what the wall clock says is due.
#include <gtest/gtest.h>

#include "app/options.h"
#include "app/source.h"

namespace velkor {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(TakeDueSamples, FileIsPacedByTheClockAndSpeedAndEndsOnItsLastSample) {
    const SteadyTime start{seconds(100)};
    Source source = WavFileSource{std::vector<float>(30000, 0.25f), "x.wav", 0};
    PacingClock clock;
    clock.restart(start);
    clock.speed = 2.0f;
    std::vector<float> block;

    EXPECT_FALSE(take_due_samples(source, clock, start + milliseconds(500), block));
    EXPECT_EQ(block.size(), 11025u); // half a second at twice real time
    block.clear();
    // Three seconds later the backlog beyond one second is dropped: a quarter second comes.
    EXPECT_FALSE(take_due_samples(source, clock, start + milliseconds(3500), block));
    EXPECT_EQ(block.size(), 2756u);
    block.clear();
    EXPECT_FALSE(take_due_samples(source, clock, start + milliseconds(3950), block));
    EXPECT_EQ(block.size(), 9922u);
    block.clear();
    EXPECT_TRUE(take_due_samples(source, clock, start + milliseconds(4300), block));
    EXPECT_EQ(block.size(), 30000u - 11025u - 2756u - 9922u); // only what was left
    EXPECT_EQ(std::get<WavFileSource>(source).position, 30000u);
}

TEST(TakeDueSamples, EmptyFileEndsAtOnceAndIdleDeliversNothing) {
    const SteadyTime start{seconds(5)};
    PacingClock clock;
    clock.restart(start);
    std::vector<float> block;
    Source empty = WavFileSource{};
    EXPECT_TRUE(take_due_samples(empty, clock, start + milliseconds(30), block));
    Source idle = IdleSource{};
    EXPECT_FALSE(take_due_samples(idle, clock, start + seconds(1), block));
    EXPECT_TRUE(block.empty());
}

TEST(TakeDueSamples, GeneratorRendersExactlyTheSamplesDue) {
    const SteadyTime start{seconds(5)};
    Source source = GeneratorSource{make_demo_generator()};
    PacingClock clock;
    clock.restart(start);
    std::vector<float> block;
    for (int frame = 1; frame <= 10; ++frame)
        take_due_samples(source, clock, start + milliseconds(30 * frame), block);
    EXPECT_EQ(block.size(), 3307u); // 0.3 s at 11025 Hz, truncated
    EXPECT_EQ(clock.samples_consumed, 3307u);
}

TEST(ParseOptions, FirstOccurrenceWinsAndTheFollowingArgumentIsTakenAsItIs) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> screenshot, wav;
    } cases[] = {
        {{"velkor"}, {}, {}},
        {{"velkor", "--wav"}, {}, {}},
        {{"velkor", "/w", "a.wav"}, {}, "a.wav"},
        {{"velkor", "-w", "a.wav", "--WAV", "b.wav"}, {}, {}},
        {{"velkor", "--screenshot", "s.png", "--wav", "a.wav"}, "s.png", "a.wav"},
        {{"velkor", "--wav", "--screenshot", "s.png"}, "s.png", "--screenshot"},
        {{"velkor", "--wav", "1.wav", "--wav", "2.wav"}, {}, "1.wav"},
    };
    for (const auto& c : cases) {
        const StartupOptions options = parse_options(c.arguments);
        EXPECT_EQ(options.screenshot_path, c.screenshot);
        EXPECT_EQ(options.wav_path, c.wav);
    }
}

TEST(ParseOptions, HelpAndVersionCountUnlessTakenAsAPath) {
    const struct {
        std::vector<std::string> arguments;
        bool help, version;
    } cases[] = {
        {{"velkor", "--help"}, true, false},
        {{"velkor", "--wav", "a.wav", "--version"}, false, true},
        {{"velkor", "--wav", "--help"}, false, false},
        {{"velkor", "--screenshot", "--version"}, false, false},
        {{"velkor", "-help", "--HELP", "version"}, false, false},
    };
    for (const auto& c : cases) {
        const StartupOptions options = parse_options(c.arguments);
        EXPECT_EQ(options.show_help, c.help) << c.arguments.back();
        EXPECT_EQ(options.show_version, c.version) << c.arguments.back();
    }
}

} // namespace
} // namespace velkor

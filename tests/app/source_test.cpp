// The window's choice of source, and the options it starts with.
#include <gtest/gtest.h>

#include "app/options.h"
#include "app/source.h"

namespace velkor {
namespace {

TEST(AudioSourceOf, IdleHasNoneAndEveryOtherKindIsItself) {
    Source idle = IdleSource{};
    EXPECT_EQ(audio_source(idle), nullptr);
    Source demo = GeneratorSource{make_demo_generator()};
    // Addresses are compared, so the result must point at the generator held inside the variant; a
    // copy would fail.
    EXPECT_EQ(audio_source(demo), &std::get<GeneratorSource>(demo));
}

// Spelling is matched exactly: /w counts, while -w and --WAV are passed over. A path option that
// ends the line has nothing to take and stays unset.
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
    // Each path option is looked up on its own: in "--wav --screenshot s.png" the word
    // --screenshot becomes the wav path and still takes s.png as its own.
    for (const auto& c : cases) {
        const StartupOptions options = parse_options(c.arguments);
        EXPECT_EQ(options.screenshot_path, c.screenshot);
        EXPECT_EQ(options.wav_path, c.wav);
    }
}

// Unlike --screenshot after --wav, a --help or --version taken as a path loses its own meaning, so
// "--wav --help" must not show the help.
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
        // The case's last argument labels a failure, and EXPECT lets the remaining cases run.
        EXPECT_EQ(options.show_help, c.help) << c.arguments.back();
        EXPECT_EQ(options.show_version, c.version) << c.arguments.back();
    }
}

} // namespace
} // namespace velkor

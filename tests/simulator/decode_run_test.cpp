// The bench's runner decodes a simulation to the very text velkor-cli gives for its file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "simulator/conditions.h"
#include "simulator/sim_files.h"
#include "test_support.h"

namespace velkor::sim {
namespace {

TEST(SimDecodeRun, GivesTheTextOfTheCommandLineToolOnTheWrittenFile) {
    test::TempDir dir;
    // A neighbour the skimmer would follow, and the AFC at work on a drifting tone.
    for (const Condition condition : {Condition::Neighbour120, Condition::Drift}) {
        SCOPED_TRACE(std::string(condition_info(condition).name));
        CaseChoice choice;
        choice.min_keying_s = 15.0;
        choice.max_keying_s = 20.0;
        choice.sample_rate = 44100.0f;
        const QualityCase quality_case = make_case(condition, choice);
        const SimulatedAudio audio = simulate_band(quality_case.band);
        ASSERT_EQ(write_audio(dir / "case.wav", audio), ErrorText{});

        const std::string command = std::string("'") + VELKOR_CLI_PATH + "' decode --freq " +
                                    std::to_string(quality_case.decode.rx_freq_hz) +
                                    (quality_case.decode.afc ? " --afc '" : " '") +
                                    (dir / "case.wav").string() + "' >'" +
                                    (dir / "out.txt").string() + "' 2>/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        const Result<std::string> text =
            decode_like_cli(audio.samples, audio.sample_rate, quality_case.decode);
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(test::read_text_file(dir / "out.txt"), *text.value + "\n");
        // Not trivially equal: something was decoded, and the wanted station's text.
        EXPECT_LE(score_text(audio.references.front().text, *text.value).character_errors, 5u);
    }
}

} // namespace
} // namespace velkor::sim

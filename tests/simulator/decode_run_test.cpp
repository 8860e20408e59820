// The bench's runner decodes a simulation to the very text velkor-cli gives for its file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "simulator/decode_run.h"
#include "simulator/simulation_files.h"
#include "test_support.h"

namespace velkor::simulator {
namespace {

TEST(SimulatorDecodeRun, GivesTheTextOfTheCommandLineToolOnTheWrittenFile) {
    test::TempDir dir;
    // A tone drifting far out of the filter unless the AFC follows it, beside a stronger
    // neighbour that the skimmer would follow.
    BandSetup band;
    StationSetup wanted;
    wanted.text = "CQ CQ DE DL1ABC DL1ABC K TEST IK2XYZ 5NN 001 TU";
    wanted.keying.wpm = 25.0f;
    wanted.frequency_hz = 600.0f;
    wanted.drift_hz = 150.0f;
    wanted.start_s = 1.0;
    StationSetup neighbour;
    neighbour.text = "QRL? QRL? CQ TEST F5AAA F5AAA TEST F5AAA TEST";
    neighbour.keying.wpm = 30.0f;
    neighbour.frequency_hz = 1300.0f;
    neighbour.level_db = 6.0f;
    neighbour.seed = 2;
    band.stations = {wanted, neighbour};
    band.snr_db = 10.0f;
    band.sample_rate = 44100.0f;
    const SimulatedAudio audio = simulate_band(band);
    ASSERT_EQ(write_audio(dir / "case.wav", audio), ErrorText{});

    const std::string command = std::string("'") + VELKOR_CLI_PATH + "' decode --freq 600 --afc '" +
                                (dir / "case.wav").string() + "' >'" + (dir / "out.txt").string() +
                                "' 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const Result<std::string> text =
        decode_like_cli(audio.samples, audio.sample_rate, {DecoderKind::Classic, 600.0f, true});
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(test::read_text_file(dir / "out.txt"), *text.value + "\n");
    EXPECT_LE(score_text(wanted.text, *text.value).character_errors, 3u) << *text.value;
}

} // namespace
} // namespace velkor::simulator

// velkor-simulate writes the bench's file and its reference, and refuses wrong arguments.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "audio/wav_reader.h"
#include "simulator/conditions.h"
#include "test_support.h"

namespace velkor::simulator {
namespace {

// Runs the tool in `out`'s folder, so a file it writes by mistake lands there.
int run_tool(const std::string& arguments, const std::filesystem::path& out) {
    // The tool's path is resolved after the change of folder, so a relative one would be looked up
    // from there. The arguments stay unquoted so that the shell splits them into options; callers
    // quote the file names they pass.
    const std::string command = "cd '" + out.parent_path().string() + "' && '" +
                                VELKOR_SIMULATE_PATH + "' " + arguments + " >'" + out.string() +
                                "' 2>/dev/null";
    const int status = std::system(command.c_str());
    // This is the shell's status, which passes on the tool's exit code. -1 stands for a shell that
    // did not end normally and matches neither the 0 nor the 2 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SimulatorTool, WritesTheBenchFileWithItsReference) {
    test::TempDir dir;
    ASSERT_EQ(run_tool("--condition drift --seed 4 --index 2 --files 6 --rate 8000 '" +
                           (dir / "f.wav").string() + "'",
                       dir / "stdout.txt"),
              0);
    // The same choice as on the command line above, built in this process. The two have to change
    // together, or the tool's file is compared with another case.
    CaseChoice choice;
    choice.seed = 4;
    choice.file_index = 2;
    choice.file_count = 6;
    choice.sample_rate = 8000.0f;
    const QualityCase expected = make_case(Condition::Drift, choice);
    const SimulatedAudio audio = simulate_band(expected.band);

    const Result<WavData> wav = read_wav(dir / "f.wav");
    ASSERT_TRUE(wav.ok());
    EXPECT_EQ(wav.value->sample_rate, 8000.0f);
    // Only the number of samples is compared, not their values.
    EXPECT_EQ(wav.value->samples.size(), audio.samples.size());
    EXPECT_EQ(test::read_text_file(dir / "f.txt"), audio.references.front().text + "\n");
    const std::string printed = test::read_text_file(dir / "stdout.txt");
    // The cast drops any fraction, so the tool has to print whole hertz: 712.6 must appear as 712.
    const std::string decode_line = "velkor-cli decode --freq " +
                                    std::to_string(static_cast<int>(expected.decode.rx_freq_hz)) +
                                    " --afc ";
    EXPECT_NE(printed.find(decode_line), std::string::npos) << printed;
}

TEST(SimulatorTool, RefusesWrongArguments) {
    test::TempDir dir;
    const std::string out = " '" + (dir / "f.wav").string() + "'";
    for (const std::string& arguments :
         {std::string(""), "--condition nosuch" + out, "--rate 4000" + out, "--seed x" + out,
          "--files 0" + out, "--index 1" + out + out}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(run_tool(arguments, dir / "stdout.txt"), 2);
    }
    // One look after the loop is enough, since each case that names an output names this same
    // file.
    EXPECT_FALSE(std::filesystem::exists(dir / "f.wav"));
}

// An option where the output file belongs is not taken for a file name.
TEST(SimulatorTool, HelpPrintsTheUsageAndWritesNoFile) {
    test::TempDir dir;
    EXPECT_EQ(run_tool("--help", dir / "stdout.txt"), 0);
    EXPECT_TRUE(test::read_text_file(dir / "stdout.txt").starts_with("usage: velkor-simulate"));
    EXPECT_EQ(run_tool("--seed 2 --files", dir / "stdout.txt"), 2);
    // run_tool changed into this folder, so an option mistaken for a relative file name would show
    // up here.
    EXPECT_FALSE(std::filesystem::exists(dir / "--help"));
    EXPECT_FALSE(std::filesystem::exists(dir / "--files"));
}

} // namespace
} // namespace velkor::simulator

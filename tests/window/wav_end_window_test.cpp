// The real program in a real window playing a WAV file to its end: the received text is
// saved with Ctrl+S through the real save dialog, and must hold the file's last word.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/sample_rate.h"
#include "program_window.h"
#include "test_support.h"
#include "x_session.h"

namespace velkor {
namespace {

using namespace test;

constexpr char kDialogTitle[] = "Salva il testo ricevuto";

void put_u32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The sent file pads its end with a little noise; cut it 10 ms after the last loud sample,
// the way a recording stopped right after the last element would end.
void cut_after_last_element(const fs::path& wav) {
    std::vector<uint8_t> bytes = read_bytes(wav);
    ASSERT_GT(bytes.size(), 44u);
    ASSERT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    size_t end = 44;
    for (size_t at = 44; at + 1 < bytes.size(); at += 2) {
        const auto value = static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
        if (std::abs(value) > 4000) end = at + 2;
    }
    end = std::min(bytes.size(), end + 2 * 110);
    bytes.resize(end);
    put_u32(bytes, 4, static_cast<uint32_t>(end - 8));
    put_u32(bytes, 40, static_cast<uint32_t>(end - 44));
    std::ofstream(wav, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(end));
}

struct WavEndCase {
    std::string sent;
    std::string expected_end; // of the saved text
};

class WavEndWindow : public ::testing::TestWithParam<WavEndCase> {};

TEST_P(WavEndWindow, SavedTextEndsWithTheLastWordOfTheFile) {
    ProgramWindow run;
    ASSERT_TRUE(run.session.start_desktop());
    const fs::path wav = run.dir / "t.wav";
    const CommandResult send =
        run.session.run({VELKOR_CLI_PATH, "send", GetParam().sent, wav.string()});
    ASSERT_EQ(send.status, 0) << send.output;
    cut_after_last_element(wav);

    ASSERT_TRUE(run.start({"--wav", wav.string()}));

    // The file plays in real time: its length and a margin, counted in drawn periods of 0.1 s.
    const double seconds = static_cast<double>(fs::file_size(wav) - 44) / 2.0 / kSampleRateHz;
    const size_t periods = static_cast<size_t>((seconds + 2.0) * 10.0);
    ASSERT_TRUE(run.draws(periods, 120s));

    const fs::path saved = run.session.root() / "saved" / "received.txt";
    ASSERT_TRUE(
        save_through_dialog(run.session, run.frames, run.window, "ctrl+s", kDialogTitle, saved))
        << run.log();
    ASSERT_TRUE(poll_until([&] { return fs::exists(saved) && fs::file_size(saved) > 0; }, 60s))
        << "nothing was saved\n"
        << run.log();

    const std::string text = test::read_text_file(saved);
    EXPECT_TRUE(text.ends_with(GetParam().expected_end)) << '"' << text << '"';

    const CommandResult close = run.session.run({"wmctrl", "-i", "-c", run.window});
    ASSERT_EQ(close.status, 0) << close.output;
    EXPECT_EQ(run.program->wait_for_exit(60s), 0) << run.log();
}

// The second file ends in a callsign: the blank after it is what hands it to Callsigns heard.
INSTANTIATE_TEST_SUITE_P(Window, WavEndWindow,
                         ::testing::Values(WavEndCase{"TEST", "TEST "},
                                           WavEndCase{"TEST DE IZ0XYZ", "TEST DE IZ0XYZ "}),
                         [](const auto& param_info) {
                             return param_info.index == 0 ? "Test" : "Callsign";
                         });

} // namespace
} // namespace velkor

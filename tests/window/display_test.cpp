// The real program in a real window, where the screen decides how it is drawn: a window at
// scale 2 is twice the size with the same readable labels, and an iconified window draws
// nothing while the receive side goes on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/sample_rate.h"
#include "program_window.h"
#include "store/image.h"
#include "test_support.h"
#include "x_session.h"

namespace velkor {
namespace {

using namespace test;

// ---------------------------------------------------------------------------------------
// Scale

// Labels of the menu bar, the toolbar and the side panel that OCR reads reliably in a
// picture of the demo band at scale 1.
const std::vector<std::string> kReadableLabels = {
    "File", "Sorgente", "Filtri",    "Vista",      "Impostazioni", "Aiuto",      "Pausa", "AFC",
    "GTM",  "Squelch",  "Riascolta", "Nominativi", "Registro",     "Generatore", "Burst", "Soglia"};

struct Picture {
    std::optional<RgbaImage> image;
    std::string text; // what OCR read in it
};

// A screenshot of the demo band with the scale forced to `scale`, and its OCR text.
Picture picture_at_scale(const XSession& session, const std::string& scale) {
    const fs::path png = session.root() / ("scale-" + scale + ".png");
    std::vector<std::string> env = session.env();
    env.push_back("VELKOR_SCALE=" + scale);
    const CommandResult shot =
        run_command({VELKOR_PATH, "--screenshot", png.string()}, env, session.root(), 180s);
    EXPECT_EQ(shot.status, 0) << shot.output;
    Picture picture;
    picture.image = decode_png(read_bytes(png));
    const CommandResult ocr = session.run({"tesseract", png.string(), "stdout"}, 120s);
    EXPECT_EQ(ocr.status, 0) << ocr.output;
    picture.text = ocr.output;
    return picture;
}

std::vector<std::string> labels_missing(const std::string& text) {
    std::vector<std::string> missing;
    for (const std::string& label : kReadableLabels)
        if (text.find(label) == std::string::npos) missing.push_back(label);
    return missing;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += word + " ";
    return text;
}

TEST(WindowScale, ScaleTwoDoublesTheWindowAndKeepsItsLabelsReadable) {
    test::TempDir dir;
    // The scaled window is larger than the usual test screen.
    XSession session(dir.path, "2800x1800x24");
    ASSERT_TRUE(session.ready()) << test::read_text_file(dir / "xvfb.log");

    const Picture normal = picture_at_scale(session, "1");
    ASSERT_TRUE(normal.image);
    EXPECT_EQ(normal.image->width, 1320);
    EXPECT_EQ(normal.image->height, 840);
    ASSERT_EQ(labels_missing(normal.text), std::vector<std::string>{}) << "OCR at scale 1 read:\n"
                                                                       << normal.text;

    const Picture doubled = picture_at_scale(session, "2");
    ASSERT_TRUE(doubled.image);
    EXPECT_EQ(doubled.image->width, 2640);
    EXPECT_EQ(doubled.image->height, 1680);
    EXPECT_EQ(labels_missing(doubled.text), std::vector<std::string>{})
        << "OCR at scale 2 read:\n"
        << doubled.text << "\nmissing: " << joined(labels_missing(doubled.text));
}

// ---------------------------------------------------------------------------------------
// Iconified

// CPU time (user + system) of a process in clock ticks.
long cpu_ticks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in field 2 may hold spaces: count the fields after its ')'.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stol(field);
        if (index == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

// CPU ticks a process used over `span`.
long ticks_over(pid_t pid, std::chrono::seconds span) {
    const long before = cpu_ticks(pid);
    std::this_thread::sleep_for(span);
    return cpu_ticks(pid) - before;
}

uintmax_t size_of(const fs::path& file) {
    std::error_code error;
    const uintmax_t size = fs::file_size(file, error);
    return error ? 0 : size;
}

TEST(WindowIconified, DrawsNothingWhileIconifiedButKeepsRecording) {
    ProgramWindow run;
    ASSERT_TRUE(run.session.start_desktop());
    write_demo_start_settings(run.session);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.draws(10));

    const fs::path wav = run.session.root() / "recordings" / "take.wav";
    ASSERT_TRUE(save_through_dialog(run.session, run.frames, run.window, "alt+v",
                                    "Registra l'audio ricevuto", wav))
        << run.log();
    ASSERT_TRUE(poll_until([&] { return fs::exists(wav); }, 60s)) << run.log();
    ASSERT_TRUE(run.draws(10));
    const long visible_ticks = ticks_over(run.program->pid(), 4s);

    const CommandResult iconify =
        run.session.run({"xdotool", "windowminimize", "--sync", run.window});
    ASSERT_EQ(iconify.status, 0) << iconify.output;
    std::this_thread::sleep_for(1s); // the last frame in flight, and its period in the log
    const size_t periods_before = run.frames.periods();
    const uintmax_t wav_before = size_of(wav);
    const long iconified_ticks = ticks_over(run.program->pid(), 4s);
    const size_t periods_after = run.frames.periods();
    const uintmax_t wav_after = size_of(wav);

    EXPECT_EQ(periods_after, periods_before) << "frames were drawn while iconified";
    // Two bytes a sample at 11025 Hz: at least three of the four seconds reached the file.
    EXPECT_GT(wav_after, wav_before + 3 * 2 * kSampleRateHz)
        << "the recording stalled while iconified";
    EXPECT_LT(iconified_ticks * 4, visible_ticks)
        << "CPU ticks over 4 s: " << visible_ticks << " shown, " << iconified_ticks << " iconified";

    // Restored, it draws again.
    const CommandResult restore = run.session.run({"wmctrl", "-i", "-a", run.window});
    ASSERT_EQ(restore.status, 0) << restore.output;
    EXPECT_TRUE(run.frames.wait_for_more(periods_after + 10, 60s)) << "no frames after restoring";

    const CommandResult close = run.session.run({"wmctrl", "-i", "-c", run.window});
    ASSERT_EQ(close.status, 0) << close.output;
    EXPECT_EQ(run.program->wait_for_exit(60s), 0) << run.log();
}

} // namespace
} // namespace velkor

// The real program in a real window: a private Xvfb server per test, openbox as the window
// manager where one is needed, xdotool and wmctrl for input, and files on disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/sample_rate.h"
#include "program_window.h"
#include "store/image.h"
#include "store/settings.h"
#include "store/settings_json.h"
#include "test_support.h"
#include "x_session.h"

extern char** environ;

namespace velkor {
namespace {

using namespace test;

// ---------------------------------------------------------------------------------------
// Layout of the main window at its initial 1320 × 840 size, with the side panel shown.

constexpr int kWindowWidth = 1320;
constexpr int kWindowHeight = 840;
constexpr double kSidePanelWidth = 340.0;
constexpr double kPanelMargin = 10.0;
constexpr double kBlockLeft = kPanelMargin;
constexpr double kBlockWidth = kWindowWidth - kSidePanelWidth - 2 * kPanelMargin;
constexpr double kBlockHeight = 432.0; // 0.45 × width, within 200…440
constexpr double kSpectrumHeight = 0.36 * kBlockHeight;
constexpr double kScaleHeight = 20.0;
constexpr double kWaterfallHeight = kBlockHeight - kSpectrumHeight - kScaleHeight;
constexpr double kLowestHz = 172.26563;
constexpr double kHighestHz = 3003.8818;
constexpr double kBinHz = kSampleRateHz / 2048.0;

// A row well inside the waterfall band below the menu bar and toolbar; the screenshot test
// checks that the drawn band really contains it.
constexpr int kWaterfallClickRow = 430;

double x_of_frequency(double hz) {
    return kBlockLeft + (hz - kLowestHz) / (kHighestHz - kLowestHz) * kBlockWidth;
}
double frequency_at_x(double x) {
    return kLowestHz + (x - kBlockLeft) / kBlockWidth * (kHighestHz - kLowestHz);
}

// The four stations of the demonstration band.
constexpr double kDemoTonesHz[] = {460.0, 700.0, 1040.0, 1420.0};

// ---------------------------------------------------------------------------------------
// Image helpers

struct Rgb {
    int r, g, b;
};

Rgb pixel_at(const RgbaImage& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// The upper part of the default palette, from yellow to white, where a strong tone lies.
bool is_hot(Rgb c) {
    return c.r >= 200 && c.g >= 190;
}

bool near_colour(Rgb c, Rgb target, int tolerance) {
    return std::abs(c.r - target.r) <= tolerance && std::abs(c.g - target.g) <= tolerance &&
           std::abs(c.b - target.b) <= tolerance;
}

// The rows of the frequency scale strip: rows of the block that are mostly the strip's fill.
std::optional<std::pair<int, int>> find_scale_strip(const RgbaImage& image) {
    const Rgb strip_fill{0x14, 0x1A, 0x28};
    const int left = static_cast<int>(kBlockLeft), right = left + static_cast<int>(kBlockWidth);
    std::optional<std::pair<int, int>> rows;
    for (int y = 0; y < image.height; ++y) {
        int matching = 0;
        for (int x = left; x < right; ++x)
            matching += near_colour(pixel_at(image, x, y), strip_fill, 0);
        if (matching < (right - left) / 2) continue;
        if (!rows)
            rows = {y, y};
        else if (y == rows->second + 1)
            rows->second = y;
    }
    return rows;
}

// Share of the rows in which the column shows a hot colour.
double hot_share(const RgbaImage& image, int x, const std::vector<int>& rows) {
    const auto hot_rows = std::count_if(rows.begin(), rows.end(),
                                        [&](int y) { return is_hot(pixel_at(image, x, y)); });
    return static_cast<double>(hot_rows) / static_cast<double>(rows.size());
}

// ---------------------------------------------------------------------------------------
// Settings helpers

LogEntry sample_log_entry() {
    return {"2024-03-09",    "18:42", "DL0ABC", "599",         "579",
            "Jürgen \"Jo\"", "Köln",  "40m",    "tnx\tfer QSO"};
}

fs::path write_settings_file(const fs::path& data_home, const Settings& settings) {
    const fs::path file = data_home / "VELKOR" / "settings.json";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << write_settings_json(settings);
    return file;
}

// The keys of the top-level object, in file order: lines indented by exactly two spaces.
std::vector<std::string> top_level_keys(const std::string& json) {
    std::vector<std::string> keys;
    size_t start = 0;
    while (start < json.size()) {
        size_t end = json.find('\n', start);
        if (end == std::string::npos) end = json.size();
        const std::string line = json.substr(start, end - start);
        if (line.rfind("  \"", 0) == 0) keys.push_back(line.substr(3, line.find('"', 3) - 3));
        start = end + 1;
    }
    return keys;
}

// clang-format off
const std::vector<std::string> kSettingsKeys = {
    "lang_en", "rx_freq", "bandwidth", "burst_lpm", "afc", "afc_local", "afc_global",
    "afc_at_click", "autogtm", "auto_threshold", "manual_threshold", "noise_limit_on",
    "noise_limit", "squelch_on", "squelch_db", "lock", "lock_min", "lock_max", "skimmer",
    "skim_snr", "font_size", "palette", "zoom", "wf_min_db", "wf_range_db", "input_device",
    "input_channel", "output_device", "sound", "volume", "always_on_top", "wheel_tuning",
    "time_marks", "show_side", "show_osc", "contest_mode", "copy_to_clipboard", "practice_wpm",
    "practice_tone", "start_source", "decoder", "rig", "rig_host", "rig_port", "cw_pitch",
    "spot_server", "spot_address", "spot_port", "station_call", "call_list", "spot_cq_only",
    "dial_khz", "sdr_device", "sdr_center_khz", "sdr_rate", "sdr_gain", "sdr_auto_gain", "log"};
// clang-format on

// ---------------------------------------------------------------------------------------
// Screenshot mode

// Thirty seconds of the demonstration band, written by the command-line tool.
::testing::AssertionResult write_demo_file(const XSession& session, const fs::path& wav) {
    const CommandResult demo =
        session.run({VELKOR_CLI_PATH, "demo", "--seconds", "30", wav.string()});
    if (demo.status != 0) return ::testing::AssertionFailure() << demo.output;
    return ::testing::AssertionSuccess();
}

struct ScreenshotRun {
    std::optional<int> exit_status;
    std::string output;
    fs::path png;
};

ScreenshotRun run_screenshot(const XSession& session) {
    ScreenshotRun run;
    run.png = session.root() / "shots" / "new" / "folder" / "shot.png";
    const CommandResult result = session.run({VELKOR_PATH, "--screenshot", run.png.string()}, 120s);
    run.exit_status = result.status;
    run.output = result.output;
    return run;
}

TEST(WindowScreenshot, WritesThePictureOfTheDemoBandIntoANewFolder) {
    test::TempDir dir;
    XSession session(dir.path);
    ASSERT_TRUE(session.ready()) << test::read_text_file(dir / "xvfb.log");

    const ScreenshotRun run = run_screenshot(session);
    ASSERT_EQ(run.exit_status, 0) << run.output;
    EXPECT_TRUE(fs::is_empty(session.root() / "data")) << "screenshot mode wrote settings";

    const std::vector<uint8_t> png = read_bytes(run.png);
    ASSERT_GT(png.size(), 26u) << "no PNG at " << run.png;
    EXPECT_EQ(png[24], 8) << "bit depth";
    EXPECT_EQ(png[25], 6) << "colour type RGBA";
    const std::optional<RgbaImage> image = decode_png(png);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, kWindowWidth);
    ASSERT_EQ(image->height, kWindowHeight);

    const auto strip = find_scale_strip(*image);
    ASSERT_TRUE(strip) << "no frequency scale strip in the picture";
    EXPECT_NEAR(strip->second - strip->first + 1, kScaleHeight, 2.0);
    const int waterfall_top = strip->second + 1;
    const int waterfall_bottom = waterfall_top + static_cast<int>(kWaterfallHeight);
    EXPECT_GT(kWaterfallClickRow, waterfall_top + 20);
    EXPECT_LT(kWaterfallClickRow, waterfall_bottom - 20);

    // The demo stations leave hot vertical traces a few pixels wide; between them lies
    // cooler noise. Tones are sampled two pixels to either side of their centre, clear of the
    // amber receive line at 700 Hz.
    std::vector<int> rows;
    for (int y = waterfall_top + 10; y < waterfall_bottom - 10; y += 4) rows.push_back(y);
    double hottest_gap = 0.0;
    for (double hz : {870.0, 1230.0, 1800.0, 2200.0, 2700.0}) {
        const int x = static_cast<int>(std::lround(x_of_frequency(hz)));
        hottest_gap = std::max(hottest_gap, hot_share(*image, x, rows));
    }
    EXPECT_LT(hottest_gap, 0.25);
    for (double hz : kDemoTonesHz) {
        const int x = static_cast<int>(std::lround(x_of_frequency(hz)));
        const double tone =
            std::max(hot_share(*image, x - 2, rows), hot_share(*image, x + 2, rows));
        EXPECT_GT(tone, hottest_gap + 0.35) << hz << " Hz: hot in " << tone << " of the rows";
    }

    // Below the block: decoded text with callsigns in amber, not an empty text panel.
    const Rgb amber{0xFB, 0xBF, 0x24};
    int amber_pixels = 0;
    const int block_bottom = waterfall_bottom;
    for (int y = block_bottom + 10; y < kWindowHeight - 30; ++y)
        for (int x = 0; x < static_cast<int>(kBlockLeft + kBlockWidth); ++x)
            amber_pixels += near_colour(pixel_at(*image, x, y), amber, 10);
    EXPECT_GT(amber_pixels, 40) << "no amber callsigns in the received text";
}

// Backgrounds come from clears and fill commands rather than shaded rectangles: each must land
// on its own area, and none may wipe what is drawn over it.
struct BackgroundPoint {
    const char* area;
    int x, y;
    Rgb colour;
};

TEST(WindowScreenshot, PaintsEachBackgroundOnItsOwnAreaUnderTheDrawing) {
    test::TempDir dir;
    XSession session(dir.path);
    ASSERT_TRUE(session.ready()) << test::read_text_file(dir / "xvfb.log");
    const ScreenshotRun run = run_screenshot(session);
    ASSERT_EQ(run.exit_status, 0) << run.output;
    const std::optional<RgbaImage> image = decode_png(read_bytes(run.png));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, kWindowWidth);
    ASSERT_EQ(image->height, kWindowHeight);

    const Rgb panel{0x11, 0x16, 0x20}, central{0x0C, 0x10, 0x1A}, band{0x08, 0x0C, 0x16},
        strip{0x14, 0x1A, 0x28}, text_box{0x0A, 0x0E, 0x18};
    const BackgroundPoint points[] = {
        {"menu bar, right end", 1300, 10, panel},
        {"toolbar, right end", 1300, 95, panel},
        {"toolbar past the last button", 960, 95, panel},
        {"status bar, left of the messages button", 1100, 825, panel},
        {"side panel below the cards", 1150, 780, panel},
        {"central panel, left margin", 3, 400, central},
        {"central panel, left margin at the bottom", 3, 800, central},
        {"central panel, right margin", 975, 400, central},
        {"central panel, between waterfall and oscillogram", 500, 559, central},
        {"spectrum band's rounded corner", 10, 126, central},
        {"spectrum band above the curve", 800, 135, band},
        {"frequency scale between labels", 540, 292, strip},
        {"received text box below the text", 500, 780, text_box},
    };
    for (const BackgroundPoint& point : points) {
        const Rgb seen = pixel_at(*image, point.x, point.y);
        EXPECT_TRUE(near_colour(seen, point.colour, 1))
            << point.area << " at " << point.x << "," << point.y << " is " << seen.r << ","
            << seen.g << "," << seen.b;
    }

    // The spectrum's bars reach the bottom of the band, and the scale's ticks and labels lie on
    // its strip: a background filled after them would leave only its own colour.
    const auto share_of = [&](int y, Rgb colour) {
        int matching = 0;
        for (int x = 20; x < 960; ++x) matching += near_colour(pixel_at(*image, x, y), colour, 1);
        return static_cast<double>(matching) / 940.0;
    };
    EXPECT_LT(share_of(276, band), 0.2) << "the band's background covers the spectrum bars";
    const int tick_row = 283;
    EXPECT_LT(share_of(tick_row, strip), 0.99) << "the scale's background covers its ticks";
}

TEST(WindowScreenshot, LeavesAnExistingSettingsFileUntouched) {
    test::TempDir dir;
    XSession session(dir.path);
    ASSERT_TRUE(session.ready()) << test::read_text_file(dir / "xvfb.log");
    Settings settings;
    settings.rx_freq_hz = 1234.5f;
    settings.lang_en = true;
    settings.log = {sample_log_entry()};
    const fs::path settings_file = write_settings_file(session.root() / "data", settings);
    const std::string before = test::read_text_file(settings_file);
    const auto modified = fs::last_write_time(settings_file);

    const ScreenshotRun run = run_screenshot(session);
    ASSERT_EQ(run.exit_status, 0) << run.output;
    EXPECT_TRUE(fs::exists(run.png));
    EXPECT_EQ(test::read_text_file(settings_file), before);
    EXPECT_EQ(fs::last_write_time(settings_file), modified);
    EXPECT_EQ(std::distance(fs::directory_iterator(settings_file.parent_path()),
                            fs::directory_iterator()),
              1)
        << "something else was written into the data folder";
}

// ---------------------------------------------------------------------------------------
// A real window under a window manager: click on the waterfall, close, read the file back

// At scale 2 (forced) the window is twice as large and the pointer lands on the same logical
// pixel at twice the window coordinates.
struct ClickCase {
    bool afc_at_click;
    int scale = 1;
    friend void PrintTo(const ClickCase& c, std::ostream* out) {
        *out << "afc_at_click=" << (c.afc_at_click ? "true" : "false") << " scale=" << c.scale;
    }
};

class WindowClick : public ::testing::TestWithParam<ClickCase> {};

// Slightly above the 1040 Hz station, so that snapping has somewhere to go.
constexpr double kClickHz = 1052.0;

TEST_P(WindowClick, TunesWhereClickedAndSavesEveryKeyAtClose) {
    const int scale = GetParam().scale;
    ProgramWindow run(scale == 1 ? "1600x1000x24" : "2800x1800x24");
    ASSERT_TRUE(run.session.start_desktop());
    const fs::path wav = run.dir / "demo.wav";
    ASSERT_TRUE(write_demo_file(run.session, wav));

    Settings settings;
    settings.afc_at_click = GetParam().afc_at_click;
    settings.log = {sample_log_entry()};
    const fs::path settings_file = write_settings_file(run.session.root() / "data", settings);

    std::vector<std::string> env = run.frames.environment(run.session.env());
    env.push_back("VELKOR_SCALE=" + std::to_string(scale));
    ASSERT_TRUE(run.start({"--wav", wav.string()}, env));

    const CommandResult geometry = run.session.run({"xdotool", "getwindowgeometry", run.window});
    const std::string size =
        std::to_string(kWindowWidth * scale) + "x" + std::to_string(kWindowHeight * scale);
    EXPECT_NE(geometry.output.find("Geometry: " + size), std::string::npos) << geometry.output;

    // Three seconds of drawing: the spectrum then holds the demo stations' peaks.
    ASSERT_TRUE(run.draws(30));

    const int click_x = static_cast<int>(std::lround(x_of_frequency(kClickHz)));
    const std::string x = std::to_string(click_x * scale);
    const std::string y = std::to_string(kWaterfallClickRow * scale);
    ASSERT_EQ(run.session.run({"xdotool", "mousemove", "--window", run.window, x, y}).status, 0);
    ASSERT_TRUE(run.draws(2, 30s)); // the pointer is seen
    ASSERT_EQ(run.session.run({"xdotool", "click", "1"}).status, 0);
    ASSERT_TRUE(run.draws(3, 30s)); // press and release handled

    // Closing through the window manager sends WM_DELETE_WINDOW, as the close button does.
    const CommandResult close = run.session.run({"wmctrl", "-i", "-c", run.window});
    ASSERT_EQ(close.status, 0) << close.output;
    ASSERT_EQ(run.program->wait_for_exit(60s), 0) << run.log();

    const std::string json = test::read_text_file(settings_file);
    EXPECT_EQ(top_level_keys(json), kSettingsKeys);
    const std::optional<Settings> saved = parse_settings(json);
    ASSERT_TRUE(saved) << json;
    EXPECT_EQ(write_settings_json(*saved), json);
    EXPECT_EQ(saved->log, settings.log);
    EXPECT_EQ(saved->afc_at_click, settings.afc_at_click);

    const double clicked_hz = frequency_at_x(click_x);
    const double half_pixel_hz = 0.5 * (kHighestHz - kLowestHz) / kBlockWidth;
    if (!GetParam().afc_at_click) {
        EXPECT_NEAR(saved->rx_freq_hz, clicked_hz, half_pixel_hz);
    } else {
        // Snapped to the strongest bin nearby: the centre of a bin on the 1040 Hz station.
        const double bins = saved->rx_freq_hz / kBinHz;
        EXPECT_NEAR(bins, std::round(bins), 0.001) << saved->rx_freq_hz << " Hz is no bin centre";
        EXPECT_NEAR(saved->rx_freq_hz, 1040.0, 8.0);
        EXPECT_GT(std::abs(saved->rx_freq_hz - clicked_hz), 5.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Window, WindowClick,
                         ::testing::Values(ClickCase{false}, ClickCase{true}, ClickCase{false, 2}),
                         [](const auto& test_case) {
                             const std::string name =
                                 test_case.param.afc_at_click ? "SnapsToPeak" : "TunesExactly";
                             return test_case.param.scale == 1 ? name : name + "AtScaleTwo";
                         });

// ---------------------------------------------------------------------------------------
// The window redraws only what changed: with the drawing check on, every frame is drawn again
// whole over itself and compared, while a user opens a menu, switches tabs, hovers, types and
// tunes. Any pixel the partial redraw missed makes its frame count as differing.

// "velkor: drawing check: N of M frames differ from a whole redraw" → {N, M}.
std::optional<std::pair<long, long>> drawing_check(const std::string& log) {
    const std::string prefix = "velkor: drawing check: ";
    const size_t at = log.find(prefix);
    if (at == std::string::npos) return std::nullopt;
    long differing = -1, checked = -1;
    if (std::sscanf(log.c_str() + at + prefix.size(), "%ld of %ld", &differing, &checked) != 2)
        return std::nullopt;
    return std::make_pair(differing, checked);
}

TEST(WindowDrawing, RedrawsEveryPixelThatChangesWhileTheUserWorks) {
    ProgramWindow run;
    ASSERT_TRUE(run.session.start_desktop());
    const fs::path wav = run.dir / "demo.wav";
    ASSERT_TRUE(write_demo_file(run.session, wav));

    // No frame counter here: the software renderer's counter draws its own overlay into the
    // back buffer, which a whole redraw would paint over.
    std::vector<std::string> env = run.session.env();
    env.push_back("VELKOR_CHECK_DRAWING=1");
    ASSERT_TRUE(run.start({"--wav", wav.string()}, env));
    std::this_thread::sleep_for(1s);

    // Each step, then a few frames for the window to show it.
    const auto act = [&](std::vector<std::string> command) {
        ASSERT_EQ(run.session.run(command).status, 0);
        std::this_thread::sleep_for(300ms);
    };
    const auto point = [&](int x, int y) {
        act({"xdotool", "mousemove", "--window", run.window, std::to_string(x), std::to_string(y)});
    };
    point(140, 11); // the "Filtri" menu
    act({"xdotool", "click", "1"});
    point(160, 60); // down its items
    point(160, 120);
    act({"xdotool", "key", "Escape"});
    point(1100, 132); // the callsigns tab, then the log tab, then back
    act({"xdotool", "click", "1"});
    point(1185, 132);
    act({"xdotool", "click", "1"});
    point(1020, 132);
    act({"xdotool", "click", "1"});
    point(50, 94);   // hovering over the pause button
    point(200, 655); // the search field: typed into, then left
    act({"xdotool", "click", "1"});
    act({"xdotool", "type", "CQ"});
    act({"xdotool", "key", "Escape"});
    point(static_cast<int>(std::lround(x_of_frequency(kClickHz))), kWaterfallClickRow);
    act({"xdotool", "click", "1"}); // tuned elsewhere: marker, filter band, text
    ASSERT_FALSE(HasFatalFailure());

    const CommandResult close = run.session.run({"wmctrl", "-i", "-c", run.window});
    ASSERT_EQ(close.status, 0) << close.output;
    ASSERT_EQ(run.program->wait_for_exit(60s), 0) << run.log();
    const std::string log = run.log();
    const auto check = drawing_check(log);
    ASSERT_TRUE(check) << log;
    EXPECT_EQ(check->first, 0) << check->first << " of " << check->second << " frames differ";
    EXPECT_GT(check->second, 40) << "too few frames drawn to say anything";
}

} // namespace
} // namespace velkor

// The real window with an I/Q recording opened from the Source menu: read back by OCR, the
// waterfall's scale shows the band's radio frequencies, the wheel zooms it and a drag pans it,
// the skimmer list shows the band's stations at their radio frequencies while it plays, the
// band map over the scale shows their calls at those frequencies, and a click on a station or
// on its call puts the main decoder on it, its radio frequency on the status line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "test_support.h"
#include "window_reader.h"
#include "x_session.h"

namespace velkor {
namespace {

using namespace test;

constexpr int kMenuBarHeight = 22;

// A dialog that answers at once with `path`, first on the PATH.
std::vector<std::string> with_dialog_answering(const XSession& session,
                                               std::vector<std::string> env, const fs::path& path) {
    const fs::path bin = session.root() / "bin";
    fs::create_directories(bin);
    const fs::path script = bin / "zenity";
    std::ofstream(script) << "#!/bin/sh\necho '" << path.string() << "'\n";
    chmod(script.c_str(), 0755);
    for (std::string& entry : env)
        if (entry.starts_with("PATH=")) entry = "PATH=" + bin.string() + ":" + entry.substr(5);
    return env;
}

// The scale's labels: whole kHz numbers read on the scale strip under the menu bar.
std::vector<double> scale_labels(const std::vector<OcrWord>& words, int scale_top) {
    std::vector<double> labels;
    for (const OcrWord& word : words) {
        if (word.top < scale_top || word.top > scale_top + 24) continue;
        char* end = nullptr;
        const double value = std::strtod(word.text.c_str(), &end);
        if (end != word.text.c_str() && *end == '\0' && value > 6000.0 && value < 8000.0)
            labels.push_back(value);
    }
    return labels;
}

TEST(IqWindow, ShowsTheWholeBandInKilohertzZoomsPansAndListsItsStations) {
    ProgramWindow run;
    ASSERT_TRUE(run.session.start_desktop());
    const fs::path settings_file = run.session.root() / "data" / "VELKOR" / "settings.json";
    fs::create_directories(settings_file.parent_path());
    std::ofstream(settings_file) << "{\n  \"lang_en\": true,\n  \"start_source\": 1\n}\n";
    // Eight stations over 48 kHz around 7030 kHz, the centre in the file's name; long enough
    // to be still playing while the test looks.
    const fs::path band = run.session.root() / "band_7030kHz.wav";
    const CommandResult made =
        run_command({VELKOR_SIMULATE_IQ_PATH, "--stations", "8", "--rate", "48000", "--seconds",
                     "120", "--seed", "7", band.string()},
                    run.session.env(), run.session.root(), 120s);
    ASSERT_EQ(made.status, 0) << made.output;

    // No frame counter: its figures would cover the menu bar.
    ASSERT_TRUE(run.start({}, with_dialog_answering(run.session, run.session.env(), band)));
    WindowReader reader(run, "iq");
    ASSERT_NO_FATAL_FAILURE(reader.resize(1200, 800));
    std::vector<OcrWord> words = reader.look();
    const std::optional<OcrWord> source_menu = find_word(words, "Source", 0, kMenuBarHeight);
    ASSERT_TRUE(source_menu) << all_text(words);
    reader.move_to(source_menu->centre_x(), source_menu->centre_y());
    reader.act({"xdotool", "click", "1"});
    words = reader.look();
    const std::optional<OcrWord> open_iq = find_word(words, "I/Q", kMenuBarHeight);
    ASSERT_TRUE(open_iq) << "no I/Q entry in the Source menu: " << all_text(words);
    reader.move_to(open_iq->centre_x(), open_iq->centre_y());
    reader.act({"xdotool", "click", "1"});

    // The channels need a few seconds of the band to appear and decode.
    reader.move_to(600, 790); // on the status line, where no tooltip covers anything
    std::this_thread::sleep_for(8s);
    words = reader.look();
    const std::string shown = all_text(words);
    EXPECT_NE(shown.find("band_7030kHz.wav"), std::string::npos) << shown;
    // The scale spans the band: 7006 to 7054 kHz in steps of 10 kHz.
    const std::optional<OcrWord> whole_span = find_word(words, "48.0");
    ASSERT_TRUE(whole_span) << "no span label for the whole band: " << shown;
    const int scale_top = whole_span->top - 26;
    const std::vector<double> whole = scale_labels(words, scale_top);
    EXPECT_EQ(whole, (std::vector<double>{7010, 7020, 7030, 7040, 7050})) << shown;
    // The strongest stations at their radio frequencies, to the 10 Hz the skim gives.
    for (const char* station : {"7027.3", "7048.4", "7022.0"}) {
        bool found = false;
        for (const OcrWord& word : words) found |= word.text.starts_with(station);
        EXPECT_TRUE(found) << "no channel at " << station << " kHz in: " << shown;
    }

    const std::optional<OcrWord> at_7020 = find_word(words, "7020", scale_top, scale_top + 24);
    const std::optional<OcrWord> at_7030 = find_word(words, "7030", scale_top, scale_top + 24);
    const std::optional<OcrWord> side_hint = find_word(words, "Every", kMenuBarHeight);
    ASSERT_TRUE(at_7020 && at_7030 && side_hint) << shown;
    const double pixels_per_khz = (at_7030->centre_x() - at_7020->centre_x()) / 10.0;
    const auto x_of = [&](double khz) {
        return at_7030->centre_x() + (khz - 7030.0) * pixels_per_khz;
    };

    // The band map over the scale: a call read there stands at the frequency of a station
    // (a label is centred on it; a few pixels for the reading), whose card has decoded it.
    std::vector<std::pair<double, int>> stations; // kHz, and the card's header top
    for (const OcrWord& word : words)
        if (word.left >= side_hint->left && word.text.size() == 8 && word.text.starts_with("70"))
            stations.emplace_back(std::strtod(word.text.c_str(), nullptr), word.top);
    ASSERT_GE(stations.size(), 5u) << shown;
    std::optional<OcrWord> mapped_call;
    double mapped_khz = 0.0;
    for (const OcrWord& label : words) {
        if (label.top < scale_top - 52 || label.top >= scale_top || label.text.size() < 3 ||
            label.left + label.width >= side_hint->left)
            continue;
        const auto station = std::ranges::min_element(stations, {}, [&](const auto& candidate) {
            return std::fabs(x_of(candidate.first) - label.centre_x());
        });
        EXPECT_NEAR(label.centre_x(), x_of(station->first), 8.0) << label.text << ": " << shown;
        // The card below this one's header holds its text.
        int next_card = 100000;
        for (const auto& other : stations)
            if (other.second > station->second) next_card = std::min(next_card, other.second);
        bool decoded = false;
        for (const OcrWord& word : words)
            decoded |= word.left >= side_hint->left && word.top > station->second &&
                       word.top < next_card && word.text == label.text;
        if (decoded && !mapped_call) {
            mapped_call = label;
            mapped_khz = station->first;
        }
    }
    ASSERT_TRUE(mapped_call) << "no call on the band map that its card decoded: " << shown;

    // A click on the station 2640 Hz below the centre puts the main decoder on it: the
    // waterfall names its radio frequency beside the marker, left of the side panel.
    reader.move_to(static_cast<int>(at_7030->centre_x() - 2.64 * pixels_per_khz),
                   whole_span->top + 80);
    reader.act({"xdotool", "click", "1"});
    words = reader.look();
    bool marked = false;
    for (const OcrWord& word : words)
        marked |= word.text.starts_with("7027.36") && word.left < side_hint->left;
    EXPECT_TRUE(marked) << "no marker label at 7027.36 kHz in: " << all_text(words);

    // A click on a call of the band map does the same for its station, whose radio frequency
    // the status line then shows.
    reader.move_to(mapped_call->centre_x(), mapped_call->centre_y());
    reader.act({"xdotool", "click", "1"});
    reader.move_to(600, 790);
    words = reader.look();
    char station_khz[16];
    std::snprintf(station_khz, sizeof station_khz, "%.2f", mapped_khz);
    bool call_marked = false, on_status_line = false;
    for (const OcrWord& word : words) {
        call_marked |= word.text.starts_with(station_khz) && word.left < side_hint->left &&
                       word.top > scale_top;
        on_status_line |=
            word.text.starts_with(station_khz) && word.top > 765 && word.left < side_hint->left;
    }
    EXPECT_TRUE(call_marked) << mapped_call->text << ": no marker label at " << station_khz
                             << " kHz in: " << all_text(words);
    EXPECT_TRUE(on_status_line) << "the status line names no " << station_khz
                                << " kHz: " << all_text(words);

    // Four wheel steps in at the band's centre leave 48 / 1.25^4 = 19.7 kHz in view.
    const int centre_x = whole_span->left; // the span label sits at the right edge
    const int middle_x = (centre_x + 8) / 2;
    reader.move_to(middle_x, whole_span->top + 60);
    for (int step = 0; step < 4; ++step) reader.act({"xdotool", "click", "4"});
    words = reader.look();
    const std::vector<double> zoomed = scale_labels(words, scale_top);
    ASSERT_GE(zoomed.size(), 2u) << all_text(words);
    // Twenty kHz in view, labelled every 5 kHz.
    for (size_t i = 1; i < zoomed.size(); ++i)
        EXPECT_EQ(std::fmod(zoomed[i] - zoomed[i - 1], 5.0), 0.0) << all_text(words);
    EXPECT_LT(zoomed.back() - zoomed.front(), 20.0) << all_text(words);

    // Dragging to the left brings higher frequencies into view.
    reader.act({"xdotool", "mousedown", "1"});
    reader.move_to(middle_x - 300, whole_span->top + 60);
    reader.act({"xdotool", "mouseup", "1"});
    words = reader.look();
    const std::vector<double> panned = scale_labels(words, scale_top);
    ASSERT_FALSE(panned.empty()) << all_text(words);
    EXPECT_GT(panned.front(), zoomed.front()) << all_text(words);

    const CommandResult close = run.session.run({"wmctrl", "-i", "-c", run.window});
    ASSERT_EQ(close.status, 0) << close.output;
    EXPECT_EQ(run.program->wait_for_exit(60s), 0) << run.log();
}

} // namespace
} // namespace velkor

// The side panel driven through the toolkit: the QSO form and log table, the callsigns
// heard, the skimmer cards, and the contest capture that fills the form.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <fstream>

#include "engine_access.h"
#include "store/logbook.h"
#include "ui/command_fixture.h"
#include "ui/widgets/widgets.h"

namespace velkor {
namespace {

using test::click_text;
using test::CommandTest;
using test::find_all_text;
using test::find_text;

using LogTabTest = CommandTest;

// Fills the form's fields directly and clicks the real buttons by their Italian labels, then
// checks the log in memory, the settings read back from storage and the state the form is left in.
TEST_F(LogTabTest, AddTrimsTheCallsignKeepsTheBandAndSavesAtOnce) {
    AppState& app = start_normal_run();
    // Stopped, so that the frames drawn by the clicks take no decoded words that could change the
    // form.
    app.pacing.running = false;
    ASSERT_TRUE(click_text(*headless, "Registro", "side"));
    ASSERT_EQ(headless->ui.side.tab, SideTab::Log);

    // A call of spaces alone counts as blank once trimmed. The button can still be clicked, so the
    // refusal shows only in the log staying empty.
    for (const char* blank : {"", "   "}) {
        app.qso_form.call = blank;
        ASSERT_TRUE(click_text(*headless, "+ Aggiungi QSO", "side"));
        EXPECT_TRUE(app.settings.log.empty()) << "'" << blank << "'";
    }

    // Only the call is normalised: "  qq0abc " becomes "QQ0ABC", while the name and the QTH keep
    // their stray spaces. The received report is left untouched, so the 599 expected below is the
    // form's own default.
    app.qso_form.call = "  qq0abc ";
    app.qso_form.rst_s = "579";
    app.qso_form.name = "Hans  ";
    app.qso_form.qth = " Berlin";
    app.qso_form.band = "40m";
    app.qso_form.note = "first";
    ASSERT_TRUE(click_text(*headless, "+ Aggiungi QSO", "side"));
    ASSERT_EQ(app.settings.log.size(), 1u);
    const LogEntry& entry = app.settings.log[0];
    EXPECT_EQ(entry.call, "QQ0ABC");
    EXPECT_EQ(entry.rst_s, "579");
    EXPECT_EQ(entry.rst_r, "599");
    EXPECT_EQ(entry.name, "Hans  ");
    EXPECT_EQ(entry.qth, " Berlin");
    EXPECT_EQ(entry.band, "40m");
    EXPECT_EQ(entry.note, "first");
    // Date and time are not set by the test, so only their lengths are checked: 10 as in
    // "2026-12-13" and 5 as in "08:15".
    EXPECT_EQ(entry.date.size(), 10u);
    EXPECT_EQ(entry.time.size(), 5u);
    // Adding and clearing must leave the same form: texts empty, both reports back at 599, and the
    // band kept for the next contact. The capture is by reference, so each call reads the form as
    // it is then.
    const auto expect_reset = [&app] {
        EXPECT_EQ(app.qso_form.call, "");
        EXPECT_EQ(app.qso_form.name, "");
        EXPECT_EQ(app.qso_form.qth, "");
        EXPECT_EQ(app.qso_form.note, "");
        EXPECT_EQ(app.qso_form.rst_s, "599");
        EXPECT_EQ(app.qso_form.rst_r, "599");
        EXPECT_EQ(app.qso_form.band, "40m");
    };
    expect_reset();
    // Nothing in the test asks for a save, so finding the entry here proves that the click on the
    // add button wrote it.
    const Settings saved = load_settings().settings;
    ASSERT_EQ(saved.log.size(), 1u);
    EXPECT_EQ(saved.log[0].call, "QQ0ABC");
    EXPECT_EQ(saved.log[0].name, "Hans  ");

    // The 339 differs from the default, so its return to 599 is visible. Clearing must touch only
    // the form: the log still holds its one entry afterwards.
    app.qso_form.call = "QQ9ZZZ";
    app.qso_form.rst_r = "339";
    app.qso_form.name = "Ugo";
    ASSERT_TRUE(click_text(*headless, "Pulisci modulo", "side"));
    expect_reset();
    EXPECT_EQ(app.settings.log.size(), 1u);
    EXPECT_TRUE(test::shows("1 QSO", "side"));
}

// Two words are no callsign: the form says why it does not add them, in either language.
TEST_F(LogTabTest, ACallsignWithASpaceInsideIsRefusedWithAReason) {
    AppState& app = start_normal_run();
    app.pacing.running = false;
    ASSERT_TRUE(click_text(*headless, "Registro", "side"));
    // Trimming cannot remove an inner space, so this call takes a different path from the blank
    // ones, which are refused too.
    app.qso_form.call = "IZ0 XYZ";
    ASSERT_TRUE(click_text(*headless, "+ Aggiungi QSO", "side"));
    EXPECT_TRUE(app.settings.log.empty());
    EXPECT_EQ(app.qso_form.call, "IZ0 XYZ"); // kept for the user to mend
    EXPECT_TRUE(test::shows("Il nominativo non può contenere spazi", "side"))
        << test::screen_dump("side");
    // The refused call is still in the form, so the next frame shows the same reason in English
    // without another click.
    app.settings.lang_en = true;
    headless->frame();
    EXPECT_TRUE(test::shows("A callsign cannot contain spaces", "side"))
        << test::screen_dump("side");

    // Mending the call is enough to remove the message; the button need not be pressed first.
    app.qso_form.call = "IZ0XYZ";
    headless->frame();
    EXPECT_FALSE(test::shows("A callsign cannot contain spaces", "side"));
    ASSERT_TRUE(click_text(*headless, "+ Add QSO", "side"));
    ASSERT_EQ(app.settings.log.size(), 1u);
    EXPECT_EQ(app.settings.log[0].call, "IZ0XYZ");
}

TEST_F(LogTabTest, TableListsNewestFirstAndDeletesTheRowClicked) {
    AppState& app = start_normal_run();
    app.pacing.running = false;
    headless->ui.side.tab = SideTab::Log;
    for (const char* call : {"QQ1AAA", "QQ2BBB", "QQ3CCC"})
        app.settings.log.push_back(
            LogEntry{"2026-12-13", "08:15", call, "599", "579", "Ugo", "Roma", "20m", ""});
    headless->frame();
    headless->frame(); // the table fits its columns in its first frame
    // Screen y grows downwards, so the smallest value is the top row. The entries were appended
    // oldest first, and the table must show them in reverse.
    const float first = find_text("QQ3CCC", "log_table")->Min.y;
    const float second = find_text("QQ2BBB", "log_table")->Min.y;
    const float third = find_text("QQ1AAA", "log_table")->Min.y;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // The year is dropped in the table: "2026-12-13" and "08:15" appear together as "12-13 08:15",
    // once for each of the three rows.
    EXPECT_EQ(find_all_text("12-13 08:15", "log_table").size(), 3u);
    EXPECT_TRUE(test::shows("599/579", "log_table"));
    EXPECT_TRUE(test::shows("Ugo Roma", "log_table"));

    const std::vector<ImRect> deletes = find_all_text("x", "log_table");
    ASSERT_EQ(deletes.size(), 3u) << test::screen_dump("log_table");
    // The middle button belongs to QQ2BBB. The two entries left must keep their stored order,
    // oldest first, both in memory and in the saved settings.
    headless->click(deletes[1].GetCenter());
    ASSERT_EQ(app.settings.log.size(), 2u);
    EXPECT_EQ(app.settings.log[0].call, "QQ1AAA");
    EXPECT_EQ(app.settings.log[1].call, "QQ3CCC");
    const Settings saved = load_settings().settings;
    ASSERT_EQ(saved.log.size(), 2u);
    EXPECT_EQ(saved.log[0].call, "QQ1AAA");
    EXPECT_EQ(saved.log[1].call, "QQ3CCC");
}

using HeardTest = CommandTest;

TEST_F(HeardTest, SortedByLastHeardThenCountAndAClickFillsTheFormAndTunes) {
    AppState& app = start();
    app.pacing.running = false;
    // Starts from an empty list, so the count of four and the row order depend only on the
    // stations put in below.
    app.engine->clear_heard();
    const HeardStation stations[] = {
        {"QQ1AAA", 10, 100, 1, 900.0f, 20.0f},
        {"QQ2BBB", 10, 200, 1, 1234.0f, 0.0f},
        {"QQ3CCC", 10, 200, 5, 1500.0f, 25.0f},
        {"QQ0ZZZ", 10, 100, 1, 1600.0f, 18.0f},
    };
    for (const HeardStation& station : stations) EngineTestAccess::heard(*app.engine).put(station);
    ASSERT_TRUE(click_text(*headless, "Nominativi", "side"));
    headless->frame(); // the table fits its columns in its first frame
    EXPECT_TRUE(test::shows("4 nominativi ascoltati", "side"));
    std::vector<std::pair<float, std::string>> rows;
    for (const HeardStation& station : stations) {
        const auto box = find_text(station.call, "heard_table");
        ASSERT_TRUE(box) << station.call << "\n" << test::screen_dump("side");
        rows.emplace_back(box->Min.y, station.call);
    }
    // Pairs compare by their first member, so sorting by y gives the calls from top to bottom as
    // drawn.
    std::sort(rows.begin(), rows.end());
    const std::vector<std::string> order = {rows[0].second, rows[1].second, rows[2].second,
                                            rows[3].second};
    // QQ3CCC and QQ2BBB share the latest time, 200, and the count of 5 beats 1. QQ0ZZZ and QQ1AAA
    // tie on both time and count, and QQ0ZZZ is expected first although it was put in last.
    EXPECT_EQ(order, (std::vector<std::string>{"QQ3CCC", "QQ2BBB", "QQ0ZZZ", "QQ1AAA"}));

    // The click must replace the old call yet leave the name alone.
    app.qso_form.call = "QQ9OLD";
    app.qso_form.name = "Ugo";
    ASSERT_TRUE(click_text(*headless, "QQ2BBB", "heard_table"));
    EXPECT_EQ(app.qso_form.call, "QQ2BBB");
    EXPECT_EQ(app.qso_form.name, "Ugo");
    EXPECT_FLOAT_EQ(app.engine->rx_freq_hz(), 1234.0f);
    EXPECT_FLOAT_EQ(app.engine->afc_center_hz(), 1234.0f);
    EXPECT_EQ(headless->ui.side.tab, SideTab::Log);
    headless->frame();
    EXPECT_TRUE(test::shows("+ Aggiungi QSO", "side"));
}

// Each call says whether it is on the known-calls list or was checked by its hearings (twice
// on one frequency), and the switch keeps only those; in both languages.
TEST_F(HeardTest, EachCallShowsItsCheckAndTheSwitchKeepsOnlyCheckedOnes) {
    AppState& app = start();
    app.pacing.running = false;
    app.engine->clear_heard();
    { std::ofstream(data.path / "calls.txt") << "# known\nQQ1AAA\n"; }
    // The stream above was a temporary, so the file is closed and complete before reload_call_list
    // reads it. The path has to be set before that call.
    app.settings.call_list = (data.path / "calls.txt").string();
    reload_call_list(app.spot_feed);
    ASSERT_TRUE(click_text(*headless, "Nominativi", "side"));
    const uint64_t now = 1'800'000'000;
    Engine& engine = *app.engine;
    engine.record_word("QQ1AAA", 900.0f, 20.0f, now); // listed
    for (int i = 0; i < 2; ++i)                       // "CQ DE QQ2BBB QQ2BBB": twice in one frame
        engine.record_word("QQ2BBB", 1200.0f, 20.0f, now, Hearer::MainDecoder, "CQ DE");
    engine.record_word("QQ3CCC", 1500.0f, 20.0f, now); // once
    engine.record_word("QQ4DDD", 1800.0f, 20.0f, now);
    // This frame separates the two hearings of QQ4DDD, whereas both of QQ2BBB's fall between the
    // same two frames. Either way the call must count as checked.
    headless->frame();
    engine.record_word("QQ4DDD", 1810.0f, 20.0f, now + 30); // twice within 50 Hz
    headless->frame();
    headless->frame(); // the table fits its columns in its first frame
    // Finds the row by the call's text, then returns the check word whose centre lies within 2
    // pixels of the same height. A call filtered out gives "(not shown)", which differs from a
    // visible row without a check word, "(none)".
    const auto check_of = [&](const char* call) -> std::string {
        const auto row = find_text(call, "heard_table");
        if (!row) return "(not shown)";
        // Holds the words of both languages; "no" is the same in each and so is listed once.
        for (const char* word : {"lista", "sì", "no", "list", "yes"})
            for (const ImRect& box : find_all_text(word, "heard_table"))
                if (std::abs(box.GetCenter().y - row->GetCenter().y) < 2.0f) return word;
        return "(none)";
    };
    EXPECT_TRUE(test::shows("Verifica", "heard_table")) << test::screen_dump("side");
    EXPECT_EQ(check_of("QQ1AAA"), "lista") << test::screen_dump("side");
    EXPECT_EQ(check_of("QQ2BBB"), "sì");
    EXPECT_EQ(check_of("QQ3CCC"), "no");
    EXPECT_EQ(check_of("QQ4DDD"), "sì");
    EXPECT_TRUE(test::shows("4 nominativi ascoltati", "side"));

    ASSERT_TRUE(click_text(*headless, "Solo i verificati", "side"));
    EXPECT_TRUE(headless->ui.side.heard_checked_only);
    headless->frame();
    EXPECT_EQ(check_of("QQ3CCC"), "(not shown)") << test::screen_dump("side");
    EXPECT_EQ(check_of("QQ1AAA"), "lista");
    // The count follows the switch: of the four calls only QQ3CCC is unchecked, which leaves
    // three.
    EXPECT_TRUE(test::shows("3 nominativi ascoltati", "side"));

    app.settings.lang_en = true;
    headless->frame();
    EXPECT_TRUE(test::shows("Only checked calls", "side")) << test::screen_dump("side");
    EXPECT_TRUE(test::shows("Check", "heard_table"));
    EXPECT_EQ(check_of("QQ1AAA"), "list");
    EXPECT_EQ(check_of("QQ2BBB"), "yes");
    // The switch stayed on through the change of language, so this click turns it off and QQ3CCC
    // comes back.
    ASSERT_TRUE(click_text(*headless, "Only checked calls", "side"));
    headless->frame();
    EXPECT_EQ(check_of("QQ3CCC"), "no");
}

// The bounding box of the vertices drawn in exactly one colour.
std::optional<ImRect> colour_box(ImU32 colour, std::string_view window) {
    // Stays empty when no vertex has the colour, so a caller can tell a colour that was not drawn
    // from a real box.
    std::optional<ImRect> box;
    // The toolkit's draw data belongs to the last frame rendered, so a frame must be drawn before
    // this is called.
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        // A child window's full name also holds its parent's name and an id, hence the search for
        // a part of it. A list may have no owner name at all.
        if (!list->_OwnerName ||
            std::string_view(list->_OwnerName).find(window) == std::string_view::npos)
            continue;
        for (const ImDrawVert& vertex : list->VtxBuffer) {
            if (vertex.col != colour) continue;
            // Starts from the first matching vertex; growing a default rectangle would stretch the
            // box to the screen's origin.
            if (!box) box = ImRect(vertex.pos, vertex.pos);
            box->Add(vertex.pos);
        }
    }
    return box;
}

using SkimmerTabTest = CommandTest;

TEST_F(SkimmerTabTest, CardsCloserThanTwentyHertzAreHighlightedAndAClickTunes) {
    AppState& app = start();
    app.pacing.running = false;
    Engine& engine = *app.engine;
    // With the receiver at 700 Hz, the 712 Hz card is 12 Hz away and highlighted, while the 720 Hz
    // card is exactly 20 Hz away and must stay plain.
    engine.set_rx_freq(700.0f, true);
    EngineTestAccess::skimmer_channels(engine).clear();
    for (const float hz : {712.0f, 720.0f})
        EngineTestAccess::skimmer_channels(engine).push_back(
            SkimmerChannel{ChannelDecoder(hz, engine.settings().params), "CQ QQ0QQQ",
                           EngineTestAccess::next_channel_id(engine)++, 0, 20.0f});
    headless->frame();
    const auto near = find_text("712 Hz", "skimmer_cards");
    const auto far = find_text("720 Hz", "skimmer_cards");
    ASSERT_TRUE(near && far) << test::screen_dump("side");
    // The new decoders have been given no signal, so the cards show dashes in place of a speed.
    EXPECT_TRUE(test::shows("-- WPM", "skimmer_cards"));

    const auto highlighted_fill = colour_box(rgb(0x262416), "skimmer_cards");
    const auto plain_fill = colour_box(rgb(0x181F2D), "skimmer_cards");
    ASSERT_TRUE(highlighted_fill && plain_fill);
    // Checked both ways: each fill must cover its own card's label and not reach the other's.
    EXPECT_TRUE(highlighted_fill->Contains(near->GetCenter()));
    EXPECT_FALSE(highlighted_fill->Contains(far->GetCenter()));
    EXPECT_TRUE(plain_fill->Contains(far->GetCenter()));
    EXPECT_FALSE(plain_fill->Contains(near->GetCenter()));

    // Lands 60 pixels to the right of the label, so it is the card that must react and not just
    // its text.
    headless->click(ImVec2(far->Max.x + 60.0f, far->GetCenter().y));
    EXPECT_FLOAT_EQ(engine.rx_freq_hz(), 720.0f);
    EXPECT_FLOAT_EQ(engine.afc_center_hz(), 720.0f);
}

using ContestTest = CommandTest;

// With contest mode on and the run going, "QQ0QQQ" fills the call and "5NN" becomes 599. With
// contest mode off the words are still consumed but fill nothing; with the run stopped all five
// stay queued.
TEST_F(ContestTest, DecodedWordsFillCallAndReportOnlyInContestModeWhileRunning) {
    const struct {
        bool contest, running;
        const char* call;
        const char* report;
        size_t words_left;
    } cases[] = {
        {true, true, "QQ0QQQ", "599", 0},
        {false, true, "", "", 0},
        {true, false, "", "", 5},
    };
    AppState& app = start();
    app.source = IdleSource{}; // only the words below
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.contest << c.running);
        app.settings.contest_mode = c.contest;
        app.pacing.running = c.running;
        // Emptied for each case, since the first one fills both fields and would otherwise show
        // through in the next.
        app.qso_form.call.clear();
        app.qso_form.rst_r.clear();
        // Replaces the whole queue, so every case starts with exactly these five words, and the
        // single frame below has to deal with all of them.
        EngineTestAccess::words(*app.engine) = {"CQ", "TEST", "QQ0QQQ", "5NN", "TU"};
        headless->frame();
        EXPECT_EQ(app.qso_form.call, c.call);
        EXPECT_EQ(app.qso_form.rst_r, c.report);
        EXPECT_EQ(EngineTestAccess::words(*app.engine).size(), c.words_left);
    }
}

} // namespace
} // namespace velkor

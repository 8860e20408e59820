// Turning the QSO form into log entries, resetting it, and the log table's date column.
#include <gtest/gtest.h>

#include "store/logbook.h"

namespace velkor {
namespace {

constexpr uint64_t kLastSecondOf2026 = 1798761599; // 2026-12-31 23:59:59 UTC

// Only the callsign is filled in; the other fields stay at their defaults.
LogEntry form_with_call(std::string call) {
    LogEntry form;
    form.call = std::move(call);
    return form;
}

TEST(LogbookEntry, TakesUtcDateAndMinuteOfTheInstant) {
    const LogEntry entry = make_log_entry(form_with_call("QQ1QQQ"), kLastSecondOf2026);
    EXPECT_EQ(entry.date, "2026-12-31");
    EXPECT_EQ(entry.time, "23:59");
    // One second later the minute, hour, day, month and year all roll over together.
    const LogEntry next = make_log_entry(form_with_call("QQ1QQQ"), kLastSecondOf2026 + 1);
    EXPECT_EQ(next.date, "2027-01-01");
    EXPECT_EQ(next.time, "00:00");
    // An empty form is accepted here: checking the callsign is the job of callsign_problem, not of
    // make_log_entry.
    EXPECT_EQ(make_log_entry({}, 0).date, "1970-01-01");
}

// The date and time already in the form are ignored and replaced from the instant. The other
// fields keep their spaces and their case, so " 5nn" stays as typed.
TEST(LogbookEntry, TrimsAndUpperCasesOnlyTheCallsign) {
    const LogEntry form{.date = "stale",
                        .time = "stale",
                        .call = " \t qq1qqq/p  ",
                        .rst_s = " 5nn",
                        .rst_r = "579 ",
                        .name = "Niccolò  ",
                        .qth = " roma",
                        .band = "40m",
                        .note = " tnx "};
    const LogEntry entry = make_log_entry(form, kLastSecondOf2026);
    EXPECT_EQ(entry, (LogEntry{.date = "2026-12-31",
                               .time = "23:59",
                               .call = "QQ1QQQ/P",
                               .rst_s = " 5nn",
                               .rst_r = "579 ",
                               .name = "Niccolò  ",
                               .qth = " roma",
                               .band = "40m",
                               .note = " tnx "}));
}

// Both functions run on each row, so the Add condition cannot drift from the reported problem.
// Text made only of whitespace counts as Empty, not as SpaceInside.
TEST(LogbookForm, AddNeedsOneCallsignWithoutSpacesInside) {
    struct Case {
        std::string_view call;
        CallsignProblem problem;
    };
    const Case cases[] = {
        {"", CallsignProblem::Empty},
        {"  \t\n ", CallsignProblem::Empty},
        {" q ", CallsignProblem::None}, // the ends are trimmed when the contact is added
        {"QQ9/QQ2QQ/P", CallsignProblem::None},
        {"IZ0 XYZ", CallsignProblem::SpaceInside},
        {" IZ0\tXYZ ", CallsignProblem::SpaceInside},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(callsign_problem(c.call), c.problem) << "'" << c.call << "'";
        EXPECT_EQ(can_add_contact(c.call), c.problem == CallsignProblem::None)
            << "'" << c.call << "'";
    }
}

// The two reports are set back to "599" rather than cleared, even when one was emptied by hand.
TEST(LogbookForm, ResetKeepsOnlyTheBand) {
    LogEntry form{.date = "d",
                  .time = "t",
                  .call = "QQ1QQQ",
                  .rst_s = "559",
                  .rst_r = "",
                  .name = "n",
                  .qth = "q",
                  .band = "20m",
                  .note = "x"};
    reset_qso_form(form);
    EXPECT_EQ(form, (LogEntry{"", "", "", "599", "599", "", "", "20m", ""}));
    // With no band chosen yet, the band stays empty; the reset supplies none of its own.
    LogEntry fresh;
    reset_qso_form(fresh);
    EXPECT_EQ(fresh, (LogEntry{"", "", "", "599", "599", "", "", "", ""}));
}

TEST(LogbookTable, WhenColumnDropsTheYearOfStoredDatesOnly) {
    // Each shortened date here has ten characters and loses the first five. "1 dicèmbr" has nine
    // characters but ten bytes, so counting bytes would cut it. The space before the time is there
    // even when the time is empty.
    const struct {
        const char* date;
        const char* time;
        const char* shown;
    } cases[] = {
        {"2026-12-13", "08:15", "12-13 08:15"},
        {"13/12/2026", "08:15", "/2026 08:15"}, // hand-edited, but longer than nine
        {"è-13-12-26", "08:15", "12-26 08:15"}, // characters, not bytes
        {"13 dicèmbr", "", "cèmbr "},
        {"2026-1-13", "8:15", "2026-1-13 8:15"}, // nine characters: shown whole
        {"1 dicèmbr", "", "1 dicèmbr "},
        {"", "", " "},
    };
    for (const auto& c : cases) {
        LogEntry entry;
        entry.date = c.date;
        entry.time = c.time;
        EXPECT_EQ(log_row_when(entry), c.shown) << c.date;
    }
}

} // namespace
} // namespace velkor

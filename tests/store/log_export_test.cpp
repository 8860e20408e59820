// The log exports byte for byte, and the file they are written to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "store/json_writer.h"
#include "store/log_export.h"
#include "store/saved_text.h"
#include "test_support.h"

namespace velkor {
namespace {

// The number in an ADIF tag is the length of the value after it: 5 for 3.1.4, 6 for VELKOR.
const std::string kAdifHeader = "VELKOR log export\r\n"
                                "<ADIF_VER:5>3.1.4 <PROGRAMID:6>VELKOR <EOH>\r\n";
const std::string kCsvHeader = "date;time;call;rst_sent;rst_rcvd;name;qth;band;note\r\n";

// The tests copy this entry and change single fields; freq is left unset. The accents make bytes
// and characters differ: Niccolò has 7 characters in 8 bytes, Città di Castello 17 in 18.
LogEntry full_entry() {
    return {.date = "2026-12-13",
            .time = "08:15",
            .call = "QQ1QQQ",
            .rst_s = "599",
            .rst_r = "579",
            .name = "Niccolò",
            .qth = "Città di Castello",
            .band = "40m",
            .note = "tnx; 73"};
}

// Lines without their CR LF; fails the test when a line feed lacks its carriage return or
// the text does not end with CR LF.
std::vector<std::string> crlf_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t feed = text.find('\n', start);
        EXPECT_NE(feed, std::string::npos) << "unterminated last line";
        // EXPECT_NE records a failure but does not stop the function. Without this break, npos + 1
        // would wrap to 0 and the loop would start over from the beginning.
        if (feed == std::string::npos) break;
        // Testing feed > start first keeps text[feed - 1] inside the current line, and inside the
        // text when the line feed is its first byte.
        EXPECT_TRUE(feed > start && text[feed - 1] == '\r') << "bare LF at byte " << feed;
        // The length leaves out the carriage return: with start 0 and feed 3, as for two letters
        // followed by CR LF, two bytes are taken.
        lines.push_back(text.substr(start, feed - start - 1));
        start = feed + 1;
    }
    return lines;
}

TEST(AdifExport, EmptyLogIsTheHeaderAlone) {
    const std::string adif = adif_export({});
    // The first header line has 19 bytes and the second 45, line ends included. The plain number
    // does not move when the constant is edited.
    EXPECT_EQ(adif.size(), 64u);
    EXPECT_EQ(adif, kAdifHeader);
}

TEST(AdifExport, RecordFieldsInOrderWithTheStationCallWhenSet) {
    const std::vector<LogEntry> log = {full_entry()};
    const std::string record =
        "<CALL:6>QQ1QQQ <QSO_DATE:8>20261213 <TIME_ON:4>0815 <MODE:2>CW <BAND:3>40m "
        "<RST_SENT:3>599 <RST_RCVD:3>579 <NAME:7>Niccolo <QTH:17>Citta di Castello "
        "<COMMENT:7>tnx; 73 ";
    EXPECT_EQ(adif_export(log), kAdifHeader + record + "<EOR>\r\n");
    EXPECT_EQ(adif_export(log, " iz0abc "),
              kAdifHeader + record + "<STATION_CALLSIGN:6>IZ0ABC <EOR>\r\n");
}

// ADI text fields hold ASCII only, and readers disagree on how long other text is (bytes, or
// characters of the decoded text): letters lose their accents, so that every reader takes
// back the same values; what has no ASCII form becomes "?".
TEST(AdifExport, TextIsWrittenInAsciiThatEveryReaderCountsAlike) {
    struct Case {
        std::string_view stored;
        std::string_view written;
    };
    const Case cases[] = {
        {"Niccolò", "Niccolo"}, {"Jürgen Groß", "Jurgen Gross"},
        {"Łódź", "Lodz"},       {"Ærøskøbing", "AEroskobing"},
        {"Иван", "????"},       {"‘73’ — “tnx”", "'73' - \"tnx\""},
        {"a\xFF", "a?"}, // a stray byte
    };
    for (const Case& c : cases) {
        LogEntry entry;
        entry.name = c.stored;
        const std::vector<LogEntry> log = {entry};
        const std::string expected =
            "<NAME:" + std::to_string(c.written.size()) + ">" + std::string(c.written) + " ";
        const std::string adif = adif_export(log);
        EXPECT_NE(adif.find(expected), std::string::npos) << c.stored << ": " << adif;
        EXPECT_TRUE(std::ranges::all_of(adif, [](char b) { return (b & 0x80) == 0; })) << c.stored;
    }
}

TEST(AdifExport, EmptyFieldsAreLeftOutButModeStays) {
    // The values follow the order of the members: date, time, call, the two reports, name, qth,
    // band, note. The frequency comes last and is left out here.
    const LogEntry entry{"2026-12-13", "08:15", "", "599", "599", "", "", "40m", ""};
    LogEntry bare;
    bare.date = "--"; // nothing left once the hyphens go
    bare.time = ":";
    const std::vector<LogEntry> log = {entry, bare};
    // An empty value leaves out its whole tag; no tag of length 0 is written. A date of two
    // hyphens counts as empty because the test is on what remains after they are removed.
    EXPECT_EQ(adif_export(log), kAdifHeader +
                                    "<QSO_DATE:8>20261213 <TIME_ON:4>0815 <MODE:2>CW <BAND:3>40m "
                                    "<RST_SENT:3>599 <RST_RCVD:3>599 <EOR>\r\n"
                                    "<MODE:2>CW <EOR>\r\n");
}

// A QSO logged with the radio says where on the band it was; the CSV keeps its columns.
TEST(LogExport, TheRadioFrequencyGoesBesideTheBandInAdifOnly) {
    LogEntry with_radio = full_entry();
    with_radio.freq = "7.012345";
    const std::vector<LogEntry> log = {with_radio, full_entry()};
    const std::vector<std::string> adif = crlf_lines(adif_export(log));
    // Two header lines and two records, so index 2 is the record with a frequency and index 3 the
    // one without.
    ASSERT_EQ(adif.size(), 4u);
    EXPECT_NE(adif[2].find("<BAND:3>40m <FREQ:8>7.012345 <RST_SENT:3>"), std::string::npos)
        << adif[2];
    EXPECT_EQ(adif[3].find("FREQ"), std::string::npos) << adif[3];
    const std::vector<LogEntry> without_radio = {full_entry()};
    // Index 1 is the first record below the column names; it must be the same with and without a
    // frequency.
    EXPECT_EQ(crlf_lines(csv_export(log))[1], crlf_lines(csv_export(without_radio))[1]);
}

TEST(AdifExport, ValuesAreNotEscapedAndEveryLineEndsInCrLf) {
    LogEntry entry = full_entry();
    entry.note = "<EOR> a\tb"; // written as stored
    const std::vector<LogEntry> log = {entry, full_entry(), full_entry()};
    const std::string adif = adif_export(log);
    // A reader takes as many bytes as the tag announces, 9 here, so the end-of-record mark inside
    // the comment is plain data and needs no escaping.
    EXPECT_NE(adif.find("<COMMENT:9><EOR> a\tb <EOR>\r\n"), std::string::npos);
    // Two header lines and three records; the tab and the mark in the note do not add a line.
    EXPECT_EQ(crlf_lines(adif).size(), 5u);
}

TEST(CsvExport, EmptyLogIsTheHeaderAlone) {
    const std::string csv = csv_export({});
    EXPECT_EQ(csv.size(), 53u);
    EXPECT_EQ(csv, kCsvHeader);
}

// A field holding the separator, a quotation mark or a line break is quoted with its marks
// doubled, so every line keeps its nine columns; any other field is written as it stands.
TEST(CsvExport, FieldsWithSeparatorsQuotesOrLineBreaksAreQuoted) {
    LogEntry entry = full_entry();
    entry.name = "a;b";
    entry.qth = "Bar \"Da Gino\"";
    entry.note = ";x;;";
    LogEntry broken_note = full_entry();
    broken_note.note = "riga 1\r\nriga 2";
    const std::vector<LogEntry> log = {entry, LogEntry{}, full_entry(), broken_note};
    EXPECT_EQ(csv_export(log),
              kCsvHeader +
                  "2026-12-13;08:15;QQ1QQQ;599;579;\"a;b\";\"Bar \"\"Da Gino\"\"\";40m;\";x;;\"\r\n"
                  ";;;;;;;;\r\n"
                  "2026-12-13;08:15;QQ1QQQ;599;579;Niccolò;Città di Castello;40m;\"tnx; 73\"\r\n"
                  "2026-12-13;08:15;QQ1QQQ;599;579;Niccolò;Città di Castello;40m;"
                  "\"riga 1\r\nriga 2\"\r\n");
}

TEST(SavedText, LineFeedsBecomeCrLf) {
    EXPECT_EQ(text_with_crlf(""), "");
    EXPECT_EQ(text_with_crlf("CQ CQ\nDE QQ1QQQ\n"), "CQ CQ\r\nDE QQ1QQQ\r\n");
    // Blank lines at the start are converted as well, and no line end is added to a text that
    // lacks one.
    EXPECT_EQ(text_with_crlf("\n\nà"), "\r\n\r\nà");
}

TEST(LogExportFile, ReplacesExistingContentAndReportsErrors) {
    test::TempDir dir;
    const auto path = dir / "registro.adi";
    {
        // The old 500 bytes are more than the export needs, so a writer that did not cut the file
        // would leave some of them at its end. The enclosing block closes the stream before the
        // export is written.
        std::ofstream old(path, std::ios::binary);
        old << std::string(500, 'x');
    }
    const std::vector<LogEntry> log = {full_entry()};
    const std::string adif = adif_export(log);
    EXPECT_EQ(write_whole_file(path, adif), std::nullopt);
    EXPECT_EQ(test::read_text_file(path), adif);
    // Empty content still has to create the file.
    EXPECT_EQ(write_whole_file(dir / "empty.txt", ""), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(dir / "empty.txt"));

    // The missing folder is reported and not created.
    EXPECT_EQ(write_whole_file(dir / "missing" / "registro.adi", adif),
              ErrorText(system_error(ENOENT)));
    EXPECT_EQ(write_whole_file(dir.path, adif), ErrorText(system_error(EISDIR)));
}

// With $VELKOR_ADIF_OUT set, writes an export there and, beside it with ".expected.json"
// appended, the fields an ADIF reader must find in each record, written out by hand. The test
// script reads the export back with an independent reader and compares.
TEST(AdifExport, WritesTheFileForTheClientCheck) {
    const char* out = std::getenv("VELKOR_ADIF_OUT");
    if (out == nullptr) GTEST_SKIP() << "VELKOR_ADIF_OUT is not set";
    LogEntry no_call = full_entry();
    no_call.call.clear();
    no_call.note = "senza nominativo <EOR>";
    const LogEntry sparse{"2027-01-01", "00:00", "QQ9/QQ2QQ/P", "", "", "", "", "", ""};
    LogEntry with_radio = full_entry();
    with_radio.freq = "7.012345";
    LogEntry far_letters = full_entry();
    far_letters.name = "Jürgen Groß";
    far_letters.qth = "Łódź";
    far_letters.note = "Иван ‘73’";
    const std::vector<LogEntry> log = {with_radio, no_call, sparse, far_letters};

    using Fields = std::vector<JsonMember>;
    const Fields common = {{"qso_date", json_string("20261213")},
                           {"time_on", json_string("0815")},
                           {"mode", json_string("CW")},
                           {"band", json_string("40m")},
                           {"rst_sent", json_string("599")},
                           {"rst_rcvd", json_string("579")},
                           {"station_callsign", json_string("IZ0ABC")}};
    const auto with = [](Fields fields, std::initializer_list<JsonMember> more) {
        fields.insert(fields.end(), more);
        return fields;
    };
    const Fields ascii_name_and_qth =
        with(common, {{"name", json_string("Niccolo")}, {"qth", json_string("Citta di Castello")}});
    const Fields first = with(ascii_name_and_qth, {{"call", json_string("QQ1QQQ")},
                                                   {"comment", json_string("tnx; 73")},
                                                   {"freq", json_string("7.012345")}});
    const Fields second =
        with(ascii_name_and_qth, {{"comment", json_string("senza nominativo <EOR>")}});
    const Fields third = {{"call", json_string("QQ9/QQ2QQ/P")},
                          {"qso_date", json_string("20270101")},
                          {"time_on", json_string("0000")},
                          {"mode", json_string("CW")},
                          {"station_callsign", json_string("IZ0ABC")}};
    const Fields fourth = with(common, {{"call", json_string("QQ1QQQ")},
                                        {"name", json_string("Jurgen Gross")},
                                        {"qth", json_string("Lodz")},
                                        {"comment", json_string("???? '73'")}});
    const std::vector<std::string> records = {
        json_object_lines(first, 2), json_object_lines(second, 2), json_object_lines(third, 2),
        json_object_lines(fourth, 2)};

    ASSERT_EQ(write_whole_file(out, adif_export(log, "IZ0ABC")), std::nullopt);
    ASSERT_EQ(
        write_whole_file(std::string(out) + ".expected.json", json_array_lines(records, 0) + "\n"),
        std::nullopt);
}

} // namespace
} // namespace velkor

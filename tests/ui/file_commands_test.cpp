// The commands that write files: the text capture file, the saved received text, the WAV
// recording and the last minute of audio, with their dialogs and messages in both languages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <regex>

#include "app/commands.h"
#include "audio/wav_writer.h"
#include "base/sample_rate.h"
#include "engine_access.h"
#include "platform/file_io.h"
#include "store/saved_text.h"
#include "ui/command_fixture.h"

namespace velkor {
namespace {

using test::click_text;
using test::CommandTest;
using test::open_menu;

// Reads four bytes, lowest first, starting at `at`. The bytes 11 2B 00 00 (hex) give 17 + 43 * 256
// = 11025. The caller must make sure that `at + 4` is within the string, since nothing is checked
// here.
uint32_t le32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // The inner cast to unsigned char comes first because plain char may be signed: a byte of 0x80
    // or more would otherwise widen to a negative value and set all the higher bits of the result.
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// The sample count of a complete 16-bit mono 11025 Hz file whose header matches its length.
size_t complete_wav_samples(const std::filesystem::path& path) {
    // The fixed offsets assume a 44-byte header with the data directly behind it. For 8250 samples
    // the file has 16544 bytes, the size at offset 4 is 16536 and the one at offset 40 is 16500. A
    // header whose sizes were not filled in for the final length fails here.
    const std::string bytes = test::read_text_file(path);
    EXPECT_GE(bytes.size(), 44u);
    // The function returns a value, so gtest's ASSERT macros cannot be used in it. The early
    // return keeps a short file from being read past its end; the failure is already recorded and
    // the caller sees 0 samples.
    if (bytes.size() < 44) return 0;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(bytes, 24), kSampleRateHz);
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(le32(bytes, 40), bytes.size() - 44);
    return (bytes.size() - 44) / 2;
}

// One interface language for the loops below: `english` goes into `settings.lang_en`, while `name`
// only labels failure traces and keeps file names apart.
struct Language {
    bool english;
    const char* name;
};
// Italian comes first and English last, so after a loop over this table the interface is left in
// English. Checks placed behind such a loop count on that.
constexpr Language kLanguages[] = {{false, "it"}, {true, "en"}};

using FileDialogTest = CommandTest;

// Every dialog is titled and proposes names in the interface's language; it starts in the
// home folder, then in the folder of the last file chosen.
TEST_F(FileDialogTest, TitlesNamesAndStartingFolderFollowTheUser) {
    const std::filesystem::path home = data / "home";
    AppState& app = start();
    app.pacing.running = false;
    // The commands take different arguments, so each is wrapped in a callable without any. Whether
    // `italian_name` is null decides which list of requests is examined, the saves or the opens.
    const struct {
        std::function<void()> command;
        const char* italian_title;
        const char* english_title;
        const char* italian_name; // nullptr: an open dialog
        const char* english_name;
    } cases[] = {
        {[&] { export_log(app, LogFormat::Adif); }, "Esporta il registro in ADIF",
         "Export the log as ADIF", "registro.adi", "log.adi"},
        {[&] { export_log(app, LogFormat::Csv); }, "Esporta il registro in CSV",
         "Export the log as CSV", "registro.csv", "log.csv"},
        {[&] { save_received_text(app); }, "Salva il testo ricevuto", "Save received text",
         "ricevuto.txt", "received.txt"},
        {[&] { toggle_capture(app); }, "File di cattura del testo", "Text capture file",
         "cattura.txt", "capture.txt"},
        {[&] { toggle_recording(app); }, "Registra l'audio ricevuto", "Record received audio",
         "registrazione.wav", "recording.wav"},
        {[&] { choose_wav_file(app); }, "Decodifica da file WAV", "Decode from WAV file", nullptr,
         nullptr},
    };
    for (const Language& language : kLanguages) {
        app.settings.lang_en = language.english;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.english_title) + " " + language.name);
            // Both lists are emptied before each command, so the size checks count only its own
            // request. A command that opened the wrong kind of dialog would leave the expected
            // list empty and stop the test.
            dialogs->saves.clear();
            dialogs->opens.clear();
            // Cancelling matters for the two toggles: neither capture nor recording ever starts,
            // so the English pass gets a dialog again instead of closing something. It also leaves
            // the starting folder alone, which is why all twelve requests expect `home`.
            c.command(); // cancelled
            std::string title;
            std::filesystem::path folder;
            if (c.italian_name) {
                ASSERT_EQ(dialogs->saves.size(), 1u);
                title = dialogs->saves[0].title;
                folder = dialogs->saves[0].folder;
                EXPECT_EQ(dialogs->saves[0].proposed_name,
                          language.english ? c.english_name : c.italian_name);
            } else {
                ASSERT_EQ(dialogs->opens.size(), 1u);
                title = dialogs->opens[0].title;
                folder = dialogs->opens[0].folder;
            }
            EXPECT_EQ(title, language.english ? c.english_title : c.italian_title);
            EXPECT_EQ(folder, home);
        }
    }

    // The remembered folder is shared between kinds of dialog: saving a log here moves the place
    // where the WAV open dialog starts. The folder is created first because the export has to
    // write a real file into it.
    const std::filesystem::path elsewhere = data / "logs";
    std::filesystem::create_directories(elsewhere);
    dialogs->choose(elsewhere / "field-day.adi");
    export_log(app, LogFormat::Adif);
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "field-day.adi"));
    // Back to a cancelled answer, or the WAV command would be handed the ADIF file just written.
    // Only the folder it asks for is of interest.
    dialogs->answer = {DialogOutcome::Cancelled, {}, {}};
    dialogs->opens.clear();
    choose_wav_file(app);
    ASSERT_EQ(dialogs->opens.size(), 1u);
    EXPECT_EQ(dialogs->opens[0].folder, elsewhere);
}

// While a dialog is open the frames go on; a second request is refused with a message, and the
// answer is acted on when it comes, with the text received meanwhile.
TEST_F(FileDialogTest, OneDialogAtATimeAndItsAnswerIsActedOnWhenItComes) {
    AppState& app = start();
    // With `hold` set, the request is recorded but its answer stays back until `release()`. The
    // path is chosen beforehand, so the pending answer is already a successful one.
    dialogs->hold = true;
    const std::filesystem::path path = data / "text.txt";
    dialogs->choose(path);
    // The two flags after the key are Ctrl and Alt, in that order: this is Ctrl+S, and the Alt+L
    // presses below pass false, true.
    headless->press_key('S', true, false);
    ASSERT_EQ(dialogs->saves.size(), 1u);
    const uint64_t consumed = app.pacing.samples_consumed;
    for (int i = 0; i < 100; ++i) headless->frame();
    // A 30 ms frame at 11025 Hz takes 330.75 samples, so 100 frames should consume about 33075.
    // The margin of 400 allows for a little more than one frame, and a program that stood still
    // behind the dialog would show 0.
    EXPECT_NEAR(static_cast<double>(app.pacing.samples_consumed - consumed), 100 * 330.75, 400.0);
    EXPECT_FALSE(std::filesystem::exists(path));

    for (const Language& language : kLanguages) {
        app.settings.lang_en = language.english;
        headless->press_key('L', false, true);
        EXPECT_EQ(status(), language.english ? "A file dialog is already open"
                                             : "Una finestra di dialogo per i file è già aperta");
    }
    // The refused presses must leave no trace: no further request beside the one that is pending,
    // and no capture opened.
    EXPECT_EQ(dialogs->saves.size(), 1u);
    EXPECT_FALSE(app.engine->capture());

    // The answer is let through and one frame is run before the checks, so that the program can
    // take it up. The file is then compared with the text of now, not with that of the moment when
    // Ctrl+S was pressed.
    dialogs->release();
    headless->frame();
    EXPECT_EQ(test::read_text_file(path), text_with_crlf(app.engine->text()));
    // Without this check the comparison above would also pass if nothing had been received and the
    // file were empty.
    EXPECT_FALSE(app.engine->text().empty());
    EXPECT_EQ(status(), "Saved: " + path.string());
    dialogs->hold = false;
    headless->press_key('L', false, true); // the next dialog may open
    EXPECT_EQ(dialogs->saves.size(), 2u);
}

using CaptureTest = CommandTest;

// Each pass goes through the full toggle: the first Alt+L asks for a file and opens it, the second
// closes it. A pass that left the capture open would turn the next one's opening key into a
// closing one. The chosen names have no extension, so the path check also shows that none is
// added.
TEST_F(CaptureTest, AltLOpensAndClosesTheCaptureFile) {
    AppState& app = start();
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        app.settings.lang_en = language.english;
        dialogs->saves.clear();
        const std::filesystem::path path = data / (std::string("capture-") + language.name);
        dialogs->choose(path);
        headless->press_key('L', false, true);
        ASSERT_EQ(dialogs->saves.size(), 1u);
        // A reference into the recorded requests, valid only until `saves` is cleared or grows;
        // the checks on it are therefore done before any other dialog can open.
        const SaveFileRequest& request = dialogs->saves[0];
        EXPECT_EQ(request.title,
                  language.english ? "Text capture file" : "File di cattura del testo");
        EXPECT_EQ(request.filter.name, "Text");
        EXPECT_EQ(request.filter.extensions, std::vector<std::string>{"txt"});
        EXPECT_EQ(request.proposed_name, language.english ? "capture.txt" : "cattura.txt");
        ASSERT_TRUE(app.engine->capture());
        EXPECT_EQ(app.engine->capture()->path(), path);
        EXPECT_TRUE(std::filesystem::exists(path));
        ASSERT_TRUE(open_menu(*headless, "File"));
        EXPECT_TRUE(test::shows(language.english ? "Close capture file   Alt+L"
                                                 : "Chiudi file di cattura   Alt+L",
                                "##Menu_00"));
        test::close_menus(*headless);

        headless->press_key('L', false, true);
        EXPECT_FALSE(app.engine->capture());
        EXPECT_EQ(status(), language.english ? "Capture file closed" : "File di cattura chiuso");
        EXPECT_EQ(dialogs->saves.size(), 1u); // closing asks nothing
    }
}

// A capture adds to the file it is given: the dialog must not offer to overwrite one, and the
// status line says that the text goes after what the file holds. Files that are written
// whole still have their overwrite question.
TEST_F(CaptureTest, AnExistingFileIsAppendedToWithoutAnOverwriteQuestion) {
    AppState& app = start();
    std::ofstream(data / "old.txt") << "earlier watch\n";
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        app.settings.lang_en = language.english;
        // Both names go through the same steps and differ only in whether the file exists
        // beforehand, which decides the wording of the status line.
        for (const char* name : {"old.txt", "new.txt"}) {
            dialogs->saves.clear();
            dialogs->choose(data / name);
            headless->press_key('L', false, true);
            ASSERT_EQ(dialogs->saves.size(), 1u);
            EXPECT_FALSE(dialogs->saves[0].confirm_overwrite);
            ASSERT_TRUE(app.engine->capture());
            headless->frame();
            // The name is turned into a std::string for the comparison, because `==` on two char
            // pointers would compare addresses, not characters.
            const std::string shown =
                std::string(name) == "old.txt"
                    ? (language.english ? "Capture: appending to old.txt"
                                        : "Cattura: aggiunta a old.txt")
                    : (language.english ? "Capture: new.txt" : "Cattura: new.txt");
            EXPECT_TRUE(test::shows(shown, "status")) << test::screen_dump("status");
            headless->press_key('L', false, true);
            EXPECT_FALSE(app.engine->capture());
        }
        // Opening a capture creates the file, so new.txt has to go before the next language;
        // otherwise it would count as an existing file and the message would speak of appending.
        std::filesystem::remove(data / "new.txt");
    }
    // Two captures were opened and closed on this file. Unchanged content shows that opening
    // neither empties it nor writes anything of its own.
    EXPECT_EQ(test::read_text_file(data / "old.txt"), "earlier watch\n");

    dialogs->saves.clear();
    dialogs->answer = {DialogOutcome::Cancelled, {}, {}};
    headless->press_key('S', true, false);
    ASSERT_EQ(dialogs->saves.size(), 1u);
    EXPECT_TRUE(dialogs->saves[0].confirm_overwrite);
}

// A cancelled dialog is silent: it leaves no status message at all, whereas a failed opening
// reports the system's text for the error.
TEST_F(CaptureTest, CancelDoesNothingAndAnUnopenableFileShowsTheSystemError) {
    AppState& app = start();
    headless->press_key('L', false, true); // cancelled
    EXPECT_FALSE(app.engine->capture());
    EXPECT_FALSE(app.status_message);

    // A regular file used as a folder in the path makes the opening fail with ENOTDIR. Unlike a
    // permission error, this holds for root as well.
    std::ofstream(data / "plain") << "a file, not a folder";
    dialogs->choose(data / "plain" / "cattura.txt");
    headless->press_key('L', false, true);
    EXPECT_FALSE(app.engine->capture());
    EXPECT_EQ(status(), system_error_text(ENOTDIR));
}

using SaveTextTest = CommandTest;

// The cases share one path, so each save has to replace what the one before left. The empty text
// shows it best: its 0 bytes must take the place of the 35 from the first case, and it is still
// reported as saved. In the third case each newline is converted by itself, including those at the
// start and the end.
TEST_F(SaveTextTest, WritesTheTextWithCrLfAndReportsThePath) {
    AppState& app = start();
    app.pacing.running = false; // the received text stays as set
    const struct {
        bool english;
        const char* text;
        const char* file;
        const char* label;
    } cases[] = {
        {false, "CQ CQ DE QQ0QQQ\nQQ0QQQ DE QQ1AAA K", "CQ CQ DE QQ0QQQ\r\nQQ0QQQ DE QQ1AAA K",
         "Salvato:"},
        {true, "", "", "Saved:"},
        {false, "\n\nTU\n", "\r\n\r\nTU\r\n", "Salvato:"},
    };
    const std::filesystem::path path = data / "ricevuto.txt";
    std::ofstream(path) << "an older and much longer content";
    dialogs->choose(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        app.settings.lang_en = c.english;
        // The text is set directly in the engine, so the expected file depends on no decoding.
        EngineTestAccess::text(*app.engine) = c.text;
        dialogs->saves.clear();
        headless->press_key('S', true, false);
        ASSERT_EQ(dialogs->saves.size(), 1u);
        EXPECT_EQ(dialogs->saves[0].title,
                  c.english ? "Save received text" : "Salva il testo ricevuto");
        EXPECT_EQ(dialogs->saves[0].filter.name, "Text");
        EXPECT_EQ(dialogs->saves[0].filter.extensions, std::vector<std::string>{"txt"});
        EXPECT_EQ(dialogs->saves[0].proposed_name, c.english ? "received.txt" : "ricevuto.txt");
        EXPECT_EQ(test::read_text_file(path), c.file);
        EXPECT_EQ(status(), std::string(c.label) + " " + path.string());
        // The CR LF pairs exist only in the file; the engine's own text must keep its plain
        // newlines.
        EXPECT_EQ(app.engine->text(), c.text);
    }
}

// Each language saves to a file of its own, so the content read back can only come from the click
// in that pass.
TEST_F(SaveTextTest, TheSaveButtonOfTheTextPanelSavesLikeCtrlS) {
    AppState& app = start();
    app.pacing.running = false;
    EngineTestAccess::text(*app.engine) = "CQ DE QQ0QQQ\nK";
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        app.settings.lang_en = language.english;
        const std::filesystem::path path = data / (std::string("text-") + language.name + ".txt");
        dialogs->choose(path);
        dialogs->saves.clear();
        // The panel has to be drawn once in the new language before the click, since the button is
        // found by its visible label.
        headless->frame();
        ASSERT_TRUE(click_text(*headless, language.english ? "Save…" : "Salva…", "central"));
        ASSERT_EQ(dialogs->saves.size(), 1u);
        EXPECT_EQ(dialogs->saves[0].proposed_name,
                  language.english ? "received.txt" : "ricevuto.txt");
        EXPECT_EQ(test::read_text_file(path), "CQ DE QQ0QQQ\r\nK");
        EXPECT_EQ(status(),
                  std::string(language.english ? "Saved:" : "Salvato:") + " " + path.string());
    }
}

TEST_F(SaveTextTest, FailuresShowTheSystemErrorText) {
    AppState& app = start();
    EngineTestAccess::text(*app.engine) = "CQ";
    std::ofstream(data / "plain") << "a file, not a folder";
    dialogs->choose(data / "plain" / "ricevuto.txt");
    headless->press_key('S', true, false);
    EXPECT_EQ(status(), system_error_text(ENOTDIR));

    // Root may write into a folder without write permission, so the EACCES part cannot fail as
    // expected there. The skip stands after the ENOTDIR check, which works for every user.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
    const std::filesystem::path locked = data / "locked";
    std::filesystem::create_directory(locked);
    // Read and execute without write: the folder can be entered and searched, so the error comes
    // from creating the file in it.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec);
    dialogs->choose(locked / "ricevuto.txt");
    headless->press_key('S', true, false);
    EXPECT_EQ(status(), system_error_text(EACCES));
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

using RecordingTest = CommandTest;

// Alt+V follows the same pattern as the capture key: the first press asks for a file and starts,
// the second stops without a dialog. The toolbar label changes along with it, and the menu entry
// is checked while the recording runs.
TEST_F(RecordingTest, AltVStartsAndStopsACompleteRecording) {
    AppState& app = start();
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        app.settings.lang_en = language.english;
        dialogs->saves.clear();
        const std::filesystem::path path = data / (std::string("rec-") + language.name + ".wav");
        dialogs->choose(path);
        headless->press_key('V', false, true);
        ASSERT_EQ(dialogs->saves.size(), 1u);
        EXPECT_EQ(dialogs->saves[0].title,
                  language.english ? "Record received audio" : "Registra l'audio ricevuto");
        EXPECT_EQ(dialogs->saves[0].filter.name, "WAV");
        EXPECT_EQ(dialogs->saves[0].filter.extensions, std::vector<std::string>{"wav"});
        EXPECT_EQ(dialogs->saves[0].proposed_name,
                  language.english ? "recording.wav" : "registrazione.wav");
        ASSERT_TRUE(app.engine->recording());
        EXPECT_TRUE(test::shows(language.english ? "Recording" : "REC in corso", "toolbar"));
        ASSERT_TRUE(open_menu(*headless, "File"));
        EXPECT_TRUE(test::shows(language.english ? "Stop WAV recording   Alt+V"
                                                 : "Ferma registrazione WAV   Alt+V",
                                "##Menu_00"));
        test::close_menus(*headless);
        // These 20 frames bring 20 * 330.75 = 6615 samples. The lower bound of 25 * 330 = 8250
        // below also counts frames run by the key and menu steps around them.
        for (int i = 0; i < 20; ++i) headless->frame();

        // The recording has to be stopped before the file is examined, because the check requires
        // header sizes that match the final length.
        headless->press_key('V', false, true);
        EXPECT_FALSE(app.engine->recording());
        EXPECT_EQ(status(),
                  std::string(language.english ? "Recording saved:" : "Registrazione salvata:") +
                      " " + path.string());
        // At least the 25 frames of 30 ms that ran while recording.
        EXPECT_GE(complete_wav_samples(path), 25u * 330u);
        EXPECT_TRUE(test::shows(language.english ? "Record" : "Registra", "toolbar"));
        EXPECT_EQ(dialogs->saves.size(), 1u);
    }
}

// The dialog comes first and the file is created only after the answer, so one request is recorded
// even though no recording starts. This time the command is given through the toolbar button.
TEST_F(RecordingTest, AFileThatCannotBeCreatedStartsNothing) {
    AppState& app = start();
    std::ofstream(data / "plain") << "a file, not a folder";
    dialogs->choose(data / "plain" / "registrazione.wav");
    ASSERT_TRUE(click_text(*headless, "Registra", "toolbar"));
    ASSERT_EQ(dialogs->saves.size(), 1u);
    EXPECT_FALSE(app.engine->recording());
    EXPECT_EQ(status(), system_error_text(ENOTDIR));
}

using LastMinuteTest = CommandTest;

TEST_F(LastMinuteTest, SavesTheHistoryIntoTheWavesFolder) {
    AppState& app = start_normal_run();
    // Stopping the pacing before feeding keeps the history fixed, so both saves can be compared
    // with the one count in `held`.
    app.pacing.running = false;
    test::feed(*app.engine, test::demo_audio(20.0));
    const size_t held = app.engine->last_seconds(60.0f).size();
    // 20 s at 11025 Hz are 220500 samples. Asking for 60 s returns just what is there, without
    // filling up to a full minute; the margin of 2000 is about 0.2 s.
    EXPECT_NEAR(static_cast<double>(held), 220500.0, 2000.0);
    const std::filesystem::path waves = settings_dir() / "Waves";
    // The folder must not exist yet, so that the first save proves that it creates the folder
    // itself.
    ASSERT_FALSE(std::filesystem::exists(waves));

    const struct {
        bool english;
        const char* window;
        const char* control;
        const char* label;
    } cases[] = {
        {false, "toolbar", "Salva ultimo minuto", "Ultimo minuto salvato in"},
        {true, "##Menu_00", "Save last minute of audio", "Last minute saved to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        app.settings.lang_en = c.english;
        headless->frame();
        if (std::string_view(c.window) == "##Menu_00") {
            ASSERT_TRUE(open_menu(*headless, "File"));
        }
        // The file name carries the time in whole seconds, so the click is enclosed between two
        // names made just before and just after it. The digits have a fixed width, so comparing
        // the names as text is comparing times: a name ending in 095959.wav sorts before one
        // ending in 100000.wav.
        const std::string earliest = last_minute_file_name(std::chrono::system_clock::now());
        ASSERT_TRUE(click_text(*headless, c.control, c.window));
        const std::string latest = last_minute_file_name(std::chrono::system_clock::now());
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(waves))
            files.push_back(entry.path());
        ASSERT_EQ(files.size(), 1u); // a save in the same second replaces the file
        const std::string name = files[0].filename().string();
        EXPECT_TRUE(std::regex_match(name, std::regex(R"(cw_\d{8}_\d{6}\.wav)"))) << name;
        EXPECT_GE(name, earliest);
        EXPECT_LE(name, latest);
        EXPECT_EQ(status(), std::string(c.label) + " " + files[0].string());
        EXPECT_EQ(complete_wav_samples(files[0]), held);
        // The second save usually gets another name, so the first file is removed to keep the
        // count of one valid for the next pass.
        std::filesystem::remove(files[0]);
    }
}

TEST_F(LastMinuteTest, AWavesFolderThatCannotBeMadeShowsTheSystemError) {
    start_normal_run();
    // The settings folder has to exist before the file can be put in it, as std::ofstream creates
    // no folders. The file then occupies the name that the save needs for its folder.
    std::filesystem::create_directories(settings_dir());
    std::ofstream(settings_dir() / "Waves") << "a file, not a folder";
    ASSERT_TRUE(click_text(*headless, "Salva ultimo minuto", "toolbar"));
    EXPECT_EQ(status(), system_error_text(ENOTDIR));
}

} // namespace
} // namespace velkor

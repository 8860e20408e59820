// The native dialogs and the file manager, run as stand-in programs placed on the PATH: the
// arguments they receive, the answers they give and how each outcome comes back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dialog_answer.h"
#include "platform/file_dialog.h"
#include "platform/file_io.h"
#include "test_support.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;

// A path no shell may ever see: quotes, substitutions, separators and globs.
const std::string kHostileName = "a b/$(touch pwned); `touch pwned` 'q' \"*\" & |.adi";

// The title holds a separator and a command substitution, which must reach the dialog program as
// plain text within one argument.
const SaveFileRequest kSaveRequest{
    "Salva il testo ricevuto; $(touch pwned)", {"adi", {"adi"}}, "registro.adi"};

// The text between single quotes for the shell that runs a stand-in program.
std::string single_quoted(const std::string& text) {
    // A single quote cannot be escaped inside single quotes, so each one closes the string, adds
    // an escaped quote and opens it again: a'b becomes 'a'\''b'.
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A folder of stand-in programs that is the whole PATH while the fixture lives. The stand-ins
// are shell scripts made of built-in commands only: they write their arguments one per line to
// "<name>.args", then create "<name>.done", print their answer and end.
class FakeTools : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(bin_);
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* path = std::getenv("PATH")) saved_path_ = path;
        setenv("PATH", bin_.c_str(), 1);
    }
    void TearDown() override {
        // A PATH that was unset at the start is unset again, not left as an empty string.
        if (saved_path_) {
            setenv("PATH", saved_path_->c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }

    // `answer` is printed as it is; `ending` is the shell command that ends the program.
    void install(const std::string& name, const std::string& answer,
                 const std::string& ending = "exit 0") {
        const fs::path script_path = bin_ / name;
        {
            // The inner block closes the stream, so the whole script is on disk before anything
            // runs it. Truncating lets a test install a new answer under the same name.
            std::ofstream script(script_path, std::ios::binary | std::ios::trunc);
            // The argument file is complete before the ".done" file appears, so whoever sees
            // ".done" can read every argument. The answer goes through printf's %s, which leaves
            // percent signs and backslashes alone and adds no line feed.
            script << "#!/bin/sh\n"
                   << "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > "
                   << single_quoted((dir_ / (name + ".args")).string()) << "\n"
                   << ": > " << single_quoted((dir_ / (name + ".done")).string()) << "\n"
                   << "printf '%s' " << single_quoted(answer) << "\n"
                   << ending << "\n";
        }
        chmod(script_path.c_str(), 0755);
    }

    bool has_run(const std::string& name) const { return fs::exists(dir_ / (name + ".done")); }

    // One line is one argument, so an argument containing a line feed would come back as two. A
    // program that never ran gives an empty list.
    std::vector<std::string> arguments_of(const std::string& name) const {
        std::vector<std::string> arguments;
        std::ifstream in(dir_ / (name + ".args"));
        for (std::string line; std::getline(in, line);) arguments.push_back(line);
        return arguments;
    }

    bool nothing_was_run() const {
        return !fs::exists("pwned") && !fs::exists(dir_ / "pwned") && !fs::exists(bin_ / "pwned");
    }

    // Members are initialized in the order of declaration, and dir_ and bin_ are built from temp_,
    // so temp_ has to stay first.
    test::TempDir temp_;
    fs::path dir_ = temp_.path;
    fs::path bin_ = temp_ / "bin";
    std::optional<std::string> saved_path_;
};

using FileDialogTool = FakeTools;

TEST_F(FileDialogTool, ZenityGetsAnArgumentVectorAndItsPathComesBackVerbatim) {
    const std::string chosen = (dir_ / kHostileName).string();
    install("zenity", chosen + "\n");
    const DialogResult result = test::saved_file(kSaveRequest);
    ASSERT_EQ(result.outcome, DialogOutcome::Chosen) << result.error;
    EXPECT_EQ(result.path.string(), chosen);
    EXPECT_EQ(
        arguments_of("zenity"),
        (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite",
                                  "--title=Salva il testo ricevuto; $(touch pwned)",
                                  "--filename=" + (fs::current_path() / "registro.adi").string(),
                                  "--file-filter=adi | *.adi *.ADI"}));
    EXPECT_TRUE(nothing_was_run());
}

// A file that will be appended to is no file replaced: zenity must not ask about overwriting.
TEST_F(FileDialogTool, ZenityAsksAboutOverwritingOnlyWhereAFileIsReplaced) {
    install("zenity", "/data/cattura.txt\n");
    SaveFileRequest appended{"", {"Text", {"txt"}}, "cattura.txt"};
    appended.confirm_overwrite = false;
    ASSERT_EQ(test::saved_file(appended).outcome, DialogOutcome::Chosen);
    EXPECT_EQ(
        arguments_of("zenity"),
        (std::vector<std::string>{"--file-selection", "--save",
                                  "--filename=" + (fs::current_path() / "cattura.txt").string(),
                                  "--file-filter=Text | *.txt *.TXT"}));
}

TEST_F(FileDialogTool, OpenDialogHasFilterAndOptionalTitle) {
    install("zenity", "/data/cw.WAV\n");
    const DialogResult result = test::opened_file({"", {"WAV", {"wav"}}});
    ASSERT_EQ(result.outcome, DialogOutcome::Chosen) << result.error;
    EXPECT_EQ(result.path, fs::path("/data/cw.WAV"));
    EXPECT_EQ(arguments_of("zenity"),
              (std::vector<std::string>{"--file-selection", "--file-filter=WAV | *.wav *.WAV"}));
}

TEST_F(FileDialogTool, DialogsStartInTheFolderAsked) {
    install("zenity", "");
    SaveFileRequest save = kSaveRequest;
    save.folder = "/home/op/logs";
    (void)test::saved_file(save);
    EXPECT_EQ(arguments_of("zenity")[4], "--filename=/home/op/logs/registro.adi");
    (void)test::opened_file({"", {"WAV", {"wav"}}, "/home/op"});
    EXPECT_EQ(arguments_of("zenity"),
              (std::vector<std::string>{"--file-selection", "--filename=/home/op/",
                                        "--file-filter=WAV | *.wav *.WAV"}));
}

// The dialog runs beside the program: showing it returns at once, it answers only once the
// user has closed it, and one the program gives up on is closed.
TEST_F(FileDialogTool, AnOpenDialogDoesNotHoldTheCallerUp) {
    const fs::path release = dir_ / "release";
    install("zenity", "/data/cw.wav\n",
            "while [ ! -e " + single_quoted(release.string()) + " ]; do /bin/sleep 0.05; done");
    const auto dialogs = make_native_file_dialogs();
    std::unique_ptr<ShownDialog> dialog = dialogs->show_open({"", {"WAV", {"wav"}}});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!has_run("zenity") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(has_run("zenity"));
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(dialog->answer().has_value());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ofstream(release) << "";
    const DialogResult result = test::wait_for_answer(*dialog);
    ASSERT_EQ(result.outcome, DialogOutcome::Chosen) << result.error;
    EXPECT_EQ(result.path, fs::path("/data/cw.wav"));

    // Given up on: the stand-in is ended, so it never writes the file it would at the end.
    fs::remove(release);
    const fs::path late = dir_ / "late";
    install("zenity", "/x\n",
            "while [ ! -e " + single_quoted(release.string()) +
                " ]; do /bin/sleep 0.05; done; : > " + single_quoted(late.string()));
    fs::remove(dir_ / "zenity.done");
    dialog = dialogs->show_save(kSaveRequest);
    while (!has_run("zenity") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(has_run("zenity"));
    dialog.reset();
    std::ofstream(release) << "";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(late));
}

TEST_F(FileDialogTool, OutcomeFollowsTheExitStatus) {
    const struct {
        const char* answer;
        const char* ending;
        DialogOutcome outcome;
        const char* path_or_error;
    } cases[] = {
        {"", "exit 1", DialogOutcome::Cancelled, ""},
        {"/ignored\n", "exit 1", DialogOutcome::Cancelled, ""},
        {"", "exit 0", DialogOutcome::Cancelled, ""},
        {"/x\n\n", "exit 0", DialogOutcome::Chosen, "/x\n"}, // only one line feed is stripped
        {" /y ", "exit 0", DialogOutcome::Chosen, " /y "},
        {"", "exit 5", DialogOutcome::Failed, "File dialog ended with an error (zenity, 5)"},
        {"/z\n", "kill -9 $$", DialogOutcome::Failed,
         "File dialog ended without an answer: zenity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ending) + " after \"" + c.answer + "\"");
        install("zenity", c.answer, c.ending);
        const DialogResult result = test::saved_file(kSaveRequest);
        EXPECT_EQ(result.outcome, c.outcome);
        const std::string detail = c.outcome == DialogOutcome::Failed
                                       ? error_text(result.error, true)
                                       : result.path.string();
        EXPECT_EQ(detail, c.path_or_error);
    }
}

TEST_F(FileDialogTool, KdialogServesWhenZenityIsMissing) {
    const std::string chosen = (dir_ / kHostileName).string();
    install("kdialog", chosen + "\n");
    const DialogResult result = test::saved_file(kSaveRequest);
    ASSERT_EQ(result.outcome, DialogOutcome::Chosen) << result.error;
    EXPECT_EQ(result.path.string(), chosen);
    EXPECT_EQ(arguments_of("kdialog"),
              (std::vector<std::string>{
                  "--title", "Salva il testo ricevuto; $(touch pwned)", "--getsavefilename",
                  (fs::current_path() / "registro.adi").string(), "adi (*.adi *.ADI)"}));
    EXPECT_TRUE(nothing_was_run());

    install("zenity", "/from/zenity\n");
    EXPECT_EQ(test::saved_file(kSaveRequest).path, "/from/zenity");
}

TEST_F(FileDialogTool, NoToolOnThePathIsReportedAsSuch) {
    EXPECT_EQ(test::saved_file(kSaveRequest).outcome, DialogOutcome::NoDialogTool);
    EXPECT_EQ(test::opened_file({"", {"WAV", {"wav"}}}).outcome, DialogOutcome::NoDialogTool);
}

using FileManagerLaunch = FakeTools;

TEST_F(FileManagerLaunch, XdgOpenGetsTheFolderAsOneAbsoluteArgument) {
    install("xdg-open", "");
    // The leading hyphen would read as an option if the relative name were passed on; the absolute
    // path begins with a slash instead. The folder is never created, so the launch does not depend
    // on it existing.
    const fs::path folder = "-dati $(touch pwned); x";
    EXPECT_EQ(open_folder_in_file_manager(folder), std::nullopt);
    // The file manager is not waited for: poll until the stand-in has written its arguments.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polling for ".done" rather than the argument file avoids reading a half-written list. If the
    // deadline passes, the comparison below fails instead of the test hanging.
    while (!has_run("xdg-open") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(arguments_of("xdg-open"),
              std::vector<std::string>{(fs::current_path() / folder).string()});
    EXPECT_TRUE(nothing_was_run());
}

// Nothing is installed, so the launch itself fails, and that error must come back even though a
// started file manager is not waited for.
TEST_F(FileManagerLaunch, MissingXdgOpenGivesTheSystemErrorText) {
    EXPECT_EQ(open_folder_in_file_manager(dir_), ErrorText(system_error(ENOENT)));
}

} // namespace
} // namespace velkor

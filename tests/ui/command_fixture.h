// Shared pieces of the command tests: scripted file dialogs, a normal run on a temporary
// data folder, and clicks on the texts the user sees.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <imgui.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_dialog.h"
#include "test_support.h"
#include "ui/headless.h"
#include "ui/screen_text.h"

namespace velkor::test {

// A sound card that never hears anything.
struct SilentCard : AudioSource {
    double rate_hz() const override { return kSampleRate; }
    Result<SourceRead> read(std::vector<float>&, size_t) override {
        return Result<SourceRead>::success({});
    }
    uint64_t position() const override { return 0; }
    bool is_live() const override { return true; }
};

// Answers every dialog with `answer` and keeps the requests. With `hold` set, a dialog stays
// open until `release` gives it the answer, as a user who takes their time would.
struct ScriptedDialogs : FileDialogs {
    using Reply = std::shared_ptr<std::optional<DialogResult>>;
    struct Dialog : ShownDialog {
        Reply reply;
        explicit Dialog(Reply given) : reply(std::move(given)) {}
        std::optional<DialogResult> answer() override { return *reply; }
    };

    DialogResult answer{DialogOutcome::Cancelled, {}, {}};
    bool hold = false;
    std::vector<SaveFileRequest> saves;
    std::vector<OpenFileRequest> opens;
    std::vector<Reply> held; // the replies of the dialogs shown while holding

    void choose(const std::filesystem::path& path) { answer = {DialogOutcome::Chosen, path, {}}; }
    void release() {
        for (Reply& reply : held) *reply = answer;
        held.clear();
    }
    std::unique_ptr<ShownDialog> show() {
        auto reply = std::make_shared<std::optional<DialogResult>>();
        if (hold)
            held.push_back(reply);
        else
            *reply = answer;
        return std::make_unique<Dialog>(reply);
    }
    std::unique_ptr<ShownDialog> show_save(const SaveFileRequest& request) override {
        saves.push_back(request);
        return show();
    }
    std::unique_ptr<ShownDialog> show_open(const OpenFileRequest& request) override {
        opens.push_back(request);
        return show();
    }
};

// Clicks the centre of the first place where `text` was drawn in the last frame.
inline ::testing::AssertionResult click_text(HeadlessApp& headless, std::string_view text,
                                             std::string_view window = {}, int button = 0) {
    const std::optional<ImRect> box = find_text(text, window);
    if (!box)
        return ::testing::AssertionFailure()
               << "\"" << text << "\" not drawn in " << window << ":\n"
               << screen_dump(window);
    headless.click(box->GetCenter(), button);
    return ::testing::AssertionSuccess();
}

// Closes any open menu by clicking an empty spot of the status bar.
inline void close_menus(HeadlessApp& headless) {
    const ImGuiWindow* status = ImGui::FindWindowByName("status");
    headless.click(ImVec2(status->Pos.x + status->Size.x - 4.0f, status->Pos.y + 4.0f));
}

// Whether a menu (or a submenu at `depth`) was drawn in the last frame.
inline bool menu_shown(int depth = 0) {
    char name[16];
    std::snprintf(name, sizeof name, "##Menu_%02d", depth);
    const ImGuiWindow* menu = ImGui::FindWindowByName(name);
    return menu && menu->Active;
}

// Opens a menu of the menu bar by its title; the next frames draw its items. A menu left
// open by a check box is closed first, since a click on its title would close it.
inline ::testing::AssertionResult open_menu(HeadlessApp& headless, std::string_view title) {
    if (menu_shown()) close_menus(headless);
    return click_text(headless, title, "##MainMenuBar");
}

// The application in screenshot mode (default settings, nothing saved) or in a normal run
// whose data folder is a fresh temporary folder.
struct CommandTest : ::testing::Test {
    TempDir data;
    std::unique_ptr<HeadlessApp> headless;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();

    void SetUp() override {
        ::unsetenv("APPDATA");
        ::setenv("XDG_DATA_HOME", data.path.c_str(), 1);
        ::setenv("HOME", (data / "home").c_str(), 1); // where the file dialogs start
        // A first start speaks the locale's language; these tests read the Italian texts.
        ::setenv("LC_ALL", "it_IT.UTF-8", 1);
    }
    AppState& start(StartupOptions options = {"unused-screenshot.png", std::nullopt}) {
        headless = std::make_unique<HeadlessApp>(std::move(options));
        headless->app->services.dialogs = dialogs;
        // The top panels size themselves from their content in the first frames.
        headless->frame();
        headless->frame();
        return *headless->app;
    }
    AppState& start_normal_run() { return start(StartupOptions{}); }
    AppState& start_normal_run(const std::string& wav) {
        StartupOptions options;
        options.wav_path = wav;
        return start(options);
    }
    AppState& app() { return *headless->app; }
    std::string status() const {
        const auto& message = headless->app->status_message;
        return message ? message->text : std::string();
    }
};

} // namespace velkor::test

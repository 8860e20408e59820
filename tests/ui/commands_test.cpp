// The window's commands through keys, toolbar and menus: shortcuts and the settings syncs
// they cause, the speed-lock limits, the file-speed items, the waterfall palette and the
// labels and tooltips in both languages.
#include <gtest/gtest.h>

#include <functional>
#include <imgui.h>

#include "app/commands.h"
#include "audio/wav_writer.h"
#include "base/sample_rate.h"
#include "engine_access.h"
#include "ui/command_fixture.h"

namespace velkor {
namespace {

using test::click_text;
using test::CommandTest;
using test::open_menu;
using test::shows;

// Drives the whole window without a display: keys and clicks on drawn texts go in, and the checks
// read the settings, the engine's own copy of them and the texts of the last frame. A command is
// expected to change AppState, hand the change to the engine and raise settings_syncs once. The
// services that reach outside the program are replaced by lambdas or scripted dialogs that record
// their calls. A test that writes a setting directly must draw a frame before it reads the screen.
// kBin is the tolerance, in hertz, for a jump to the 700 Hz station.
constexpr float kBin = 5.383301f;

using ShortcutsTest = CommandTest;

// Each case names the same switch twice: as a member of Settings, and as a function that reads the
// engine's copy. Some switches sit directly in the engine's settings and others under params, so
// one member pointer could not serve both.
TEST_F(ShortcutsTest, SettingTogglesSyncOnceInTheirFrame) {
    AppState& app = start();
    const struct {
        const char* name;
        int key;
        bool ctrl, alt;
        bool Settings::*setting;
        std::function<bool(const Engine&)> engine_copy;
    } cases[] = {
        {"Alt+A", 'A', false, true, &Settings::afc,
         [](const Engine& e) { return e.settings().afc; }},
        {"Alt+R", 'R', false, true, &Settings::auto_threshold,
         [](const Engine& e) { return e.settings().params.auto_threshold; }},
        {"Alt+K", 'K', false, true, &Settings::lock,
         [](const Engine& e) { return e.settings().params.lock; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are worked out before the first press: the opposite of the starting value,
        // then the starting value itself. A setting that starts true is expected false and then
        // true, so each case leaves its setting as it found it and no default is assumed.
        for (const bool expected : {!(app.settings.*c.setting), app.settings.*c.setting}) {
            const uint64_t syncs = app.settings_syncs;
            headless->press_key(c.key, c.ctrl, c.alt);
            EXPECT_EQ(app.settings.*c.setting, expected);
            EXPECT_EQ(c.engine_copy(*app.engine), expected);
            // The counter is read afresh before each press, so a toggle that synced twice would
            // fail here just like one that did not sync at all.
            EXPECT_EQ(app.settings_syncs, syncs + 1);
        }
    }

    // Ctrl+F turns any monitor output off, and an output that is off to the filtered one.
    app.settings.sound = SoundMode::Raw;
    // From Raw the presses give Off, Filtered, Off. Raw does not come back, because the key does
    // not remember which output was on before.
    for (const SoundMode expected : {SoundMode::Off, SoundMode::Filtered, SoundMode::Off}) {
        const uint64_t syncs = app.settings_syncs;
        headless->press_key('F', true, false);
        EXPECT_EQ(app.settings.sound, expected);
        EXPECT_EQ(app.engine->settings().sound, expected);
        EXPECT_EQ(app.settings_syncs, syncs + 1);
    }

    // Without its modifier a letter is no shortcut.
    const bool afc = app.settings.afc;
    // Alt+A toggles AFC in the table above, so a bare A that were taken for the shortcut would
    // show up in this setting.
    headless->press_key('A', false, false);
    EXPECT_EQ(app.settings.afc, afc);
}

TEST_F(ShortcutsTest, ZoomKeysSetTheZoomShownOnTheWaterfall) {
    AppState& app = start();
    const uint32_t zooms[] = {1, 2, 4, 6, 10};
    // Runs from key 5 down to key 1: i = 4 presses '1' + 4 = '5' and expects zoom 10, i = 0
    // presses '1' and expects zoom 1. Neighbouring values differ, so a key that did nothing would
    // leave the previous zoom and fail.
    for (int i = 4; i >= 0; --i) {
        headless->press_key('1' + i, false, true);
        EXPECT_EQ(app.settings.zoom, zooms[i]);
        const std::string label = "Zoom 1:" + std::to_string(zooms[i]);
        EXPECT_TRUE(shows(label, "central")) << label << "\n" << test::screen_dump("central");
    }
}

TEST_F(ShortcutsTest, ClearAndJumpToStrongest) {
    AppState& app = start();
    app.pacing.running = false; // no new text while checking
    headless->frame();
    // There must be text before the clear, or the check for an empty text afterwards would pass
    // without the key doing anything.
    ASSERT_FALSE(app.engine->text().empty());
    ASSERT_FALSE(app.engine->skimmer_channels().empty()); // the pre-roll found the demo stations
    // Text is written straight into every channel, so the clear has something to remove from each
    // of them, whatever the skimmer has decoded by now.
    for (SkimmerChannel& channel : EngineTestAccess::skimmer_channels(*app.engine))
        channel.text = "CQ TEST";
    headless->press_key('D', false, true);
    EXPECT_EQ(app.engine->text(), "");
    for (const SkimmerChannel& channel : app.engine->skimmer_channels())
        EXPECT_EQ(channel.text, "") << channel.decoder.frequency_hz();

    // The 700 Hz demo station is the strongest.
    app.engine->set_rx_freq(2500.0f, true);
    // The receiver was just tuned to 2500 Hz, far from the station, so ending near 700 Hz can only
    // come from this key. The AFC centre has to move along with it: it is compared with the new
    // receive frequency itself, not with 700 Hz.
    headless->press_key('G', false, true);
    EXPECT_NEAR(app.engine->rx_freq_hz(), 700.0f, kBin);
    EXPECT_FLOAT_EQ(app.engine->afc_center_hz(), app.engine->rx_freq_hz());
}

// The scripted dialogs answer Cancelled unless told otherwise, so this checks both what each key
// asks for and that a cancelled dialog changes nothing.
TEST_F(ShortcutsTest, FileKeysAskForTheirFiles) {
    AppState& app = start();
    const struct {
        int key;
        bool ctrl, alt;
        const char* title;
        const char* proposed;
    } cases[] = {
        {'S', true, false, "Salva il testo ricevuto", "ricevuto.txt"},
        {'L', false, true, "File di cattura del testo", "cattura.txt"},
        {'V', false, true, "Registra l'audio ricevuto", "registrazione.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Emptied for each case, so the size of 1 below counts only the dialog of this key and
        // index 0 is its request.
        dialogs->saves.clear();
        headless->press_key(c.key, c.ctrl, c.alt); // the dialog is cancelled
        ASSERT_EQ(dialogs->saves.size(), 1u);
        EXPECT_EQ(dialogs->saves[0].title, c.title);
        EXPECT_EQ(dialogs->saves[0].proposed_name, c.proposed);
    }
    // A cancel is not an error: it leaves no message in the status line and starts neither a
    // capture nor a recording.
    EXPECT_FALSE(app.status_message);
    EXPECT_FALSE(app.engine->capture());
    EXPECT_FALSE(app.engine->recording());
}

TEST(SpeedLock, LimitsStayApartAndCentreOnTheSpeed) {
    const struct {
        // When the limits cross, the upper one wins and the lower drops to 5 LPM below it: 150 and
        // 100 become 95 and 100. Near the bottom the upper one gives way instead: 10 and 12 become
        // 10 and 15, and 8 and 8 are first lifted to 10, then spread to 15. Limits already far
        // enough apart, such as 60 and 200, stay untouched.
        uint32_t min, max, expected_min, expected_max;
    } apart[] = {{150, 100, 95, 100}, {10, 12, 10, 15}, {60, 200, 60, 200}, {8, 8, 10, 15}};
    for (const auto& c : apart) {
        Settings settings;
        settings.lock_min_lpm = c.min;
        settings.lock_max_lpm = c.max;
        keep_lock_limits_apart(settings);
        EXPECT_EQ(settings.lock_min_lpm, c.expected_min) << c.min << " " << c.max;
        EXPECT_EQ(settings.lock_max_lpm, c.expected_max) << c.min << " " << c.max;
    }
    // The centre c is five LPM for each WPM and h is half the old width. For 18 WPM, c = 18 × 5 =
    // 90 and h = (200 - 60) / 2 = 70, which gives 20 and 160. For 24.9 WPM, 124.5 is cut to 124
    // and the width of 5 halves to 2, which gives 122 and 126.
    const struct {
        float wpm;
        uint32_t min, max, expected_min, expected_max;
    } centred[] = {
        {18.0f, 60, 200, 20, 160},   // c 90, h 70
        {2.0f, 60, 200, 10, 90},     // c at least 20; c - h below zero counts as 0, then 10
        {24.9f, 100, 105, 122, 126}, // c truncated to 124, h 2
    };
    for (const auto& c : centred) {
        Settings settings;
        settings.lock_min_lpm = c.min;
        settings.lock_max_lpm = c.max;
        center_lock_limits(settings, c.wpm);
        EXPECT_EQ(settings.lock_min_lpm, c.expected_min) << c.wpm;
        EXPECT_EQ(settings.lock_max_lpm, c.expected_max) << c.wpm;
    }
}

using ToolbarTest = CommandTest;

TEST_F(ToolbarTest, SpeedLockControlsKeepTheLimitsAndSync) {
    AppState& app = start();
    app.pacing.running = false; // the decoder's speed stays put
    // The button that centres the limits is drawn only while the lock is on, so it must be absent
    // before the click on the check box.
    EXPECT_FALSE(shows("centra", "toolbar"));
    ASSERT_TRUE(click_text(*headless, "Blocca vel.", "toolbar"));
    ASSERT_TRUE(app.settings.lock);
    EXPECT_TRUE(app.engine->settings().params.lock);

    // Limits typed into the settings are brought back in line by the next frame.
    app.settings.lock_min_lpm = 150;
    app.settings.lock_max_lpm = 100;
    headless->frame();
    EXPECT_EQ(app.settings.lock_min_lpm, 95u);
    EXPECT_EQ(app.settings.lock_max_lpm, 100u);

    // Dragging the lower limit past the upper one stops 5 LPM below it.
    app.settings.lock_min_lpm = 60;
    // Draws the value just written, since the search below looks for the text "60 LPM" in the last
    // frame.
    headless->frame();
    const std::optional<ImRect> field = test::find_text("60 LPM", "toolbar");
    ASSERT_TRUE(field) << test::screen_dump("toolbar");
    ImGuiIO& io = ImGui::GetIO();
    headless->move_to(field->GetCenter());
    // The button is held by hand, because a drag needs it down over several frames. It has to go
    // down while the pointer is over the field and be seen by a frame there: ImGui then keeps the
    // field active even when the pointer leaves it.
    io.MouseDown[0] = true;
    headless->frame();
    // Ten moves of 15 px take the pointer 150 px to the right, enough to carry the value from 60
    // past the upper limit of 100, so that the stop at 95 is what ends the drag.
    for (int step = 1; step <= 10; ++step)
        headless->move_to(ImVec2(field->GetCenter().x + 15.0f * step, field->GetCenter().y));
    io.MouseDown[0] = false;
    // ImGui must see the release in a frame of its own before the next click, or the field would
    // still hold the mouse.
    headless->frame();
    EXPECT_EQ(app.settings.lock_min_lpm, 95u);
    EXPECT_EQ(app.settings.lock_max_lpm, 100u);
    EXPECT_EQ(app.engine->settings().params.lock_min_lpm, 95u);

    // "centra" keeps the width and centres it on the decoder's current speed.
    Settings expected = app.settings;
    // The expected limits come from the same function applied to a copy, so this part tests only
    // that the button is wired to it; the arithmetic has its own test. It relies on the decoder's
    // speed standing still between this call and the click, which is why the pacing was stopped.
    center_lock_limits(expected, app.engine->main_decoder().wpm());
    const uint64_t syncs = app.settings_syncs;
    ASSERT_TRUE(click_text(*headless, "centra", "toolbar"));
    EXPECT_EQ(app.settings.lock_min_lpm, expected.lock_min_lpm);
    EXPECT_EQ(app.settings.lock_max_lpm, expected.lock_max_lpm);
    EXPECT_EQ(app.engine->settings().params.lock_max_lpm, expected.lock_max_lpm);
    EXPECT_EQ(app.settings_syncs, syncs + 1);
}

// The starting value is read rather than assumed, and each click must flip it with exactly one
// sync.
TEST_F(ToolbarTest, TogglesSwitchTheirSettingAndSync) {
    AppState& app = start();
    const struct {
        const char* label;
        bool Settings::*setting;
    } cases[] = {{"AFC", &Settings::afc},
                 {"Auto GTM", &Settings::autogtm},
                 {"Soglia auto", &Settings::auto_threshold},
                 {"Squelch", &Settings::squelch_on}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const bool before = app.settings.*c.setting;
        const uint64_t syncs = app.settings_syncs;
        // "AFC" is also part of the tooltip texts: take the toolbar's own first one.
        ASSERT_TRUE(click_text(*headless, c.label, "toolbar"));
        EXPECT_EQ(app.settings.*c.setting, !before);
        EXPECT_EQ(app.settings_syncs, syncs + 1);
    }
    // These two also look at the engine's copy. They expect true after a single click each, so
    // they depend on both settings being off by default.
    EXPECT_TRUE(app.engine->settings().autogtm);
    EXPECT_TRUE(app.engine->settings().squelch_on);

    // Pausing acts on the pacing and not on a setting, and the same button then carries the label
    // that starts it again. Clicking the new label proves that both directions work.
    ASSERT_TRUE(click_text(*headless, "|| Pausa", "toolbar"));
    EXPECT_FALSE(app.pacing.running);
    headless->frame(); // the label was drawn before the click
    EXPECT_TRUE(shows("> Avvia", "toolbar"));
    ASSERT_TRUE(click_text(*headless, "> Avvia", "toolbar"));
    EXPECT_TRUE(app.pacing.running);
}

TEST_F(ToolbarTest, ReplayQueuesTenSecondsAndAsksForAnOutput) {
    AppState& app = start(); // forty seconds of demo are in the history
    app.pacing.running = false;
    std::vector<std::string> opened;
    // Stands in for the opening of a sound output: it notes the device asked for and always fails,
    // so the test needs no sound hardware and can check the error path.
    app.services.open_output = [&opened](const std::string& device) {
        opened.push_back(device);
        return Result<std::unique_ptr<OutputSink>>::failure(ErrorKind::NoOutputDevice);
    };
    app.settings.output_device = "Cuffie";
    ASSERT_TRUE(click_text(*headless, "Riascolta 10 s", "toolbar"));
    // The ten seconds stay queued even though no output could be opened: the queue holds ten times
    // the samples of one second. The device name from the settings is passed on unchanged, and the
    // failure reaches the user as a status message.
    EXPECT_EQ(app.engine->replay_queue().size(), 10u * kSampleRateHz);
    EXPECT_EQ(opened, std::vector<std::string>{"Cuffie"});
    EXPECT_EQ(status(), "Nessuna uscita audio");

    app.engine->set_rx_freq(2500.0f, true);
    // The toolbar button must do what Alt+G does, so the receiver is again moved away to 2500 Hz
    // first.
    ASSERT_TRUE(click_text(*headless, "GTM", "toolbar"));
    EXPECT_NEAR(app.engine->rx_freq_hz(), 700.0f, kBin);
}

using MenuTest = CommandTest;

// Runs one command after another in the same window, so the order of the cases matters: each
// starts from the state its predecessors left, and its condition must still be false at that
// point.
TEST_F(MenuTest, ButtonsRunTheirCommands) {
    AppState& app = start();
    app.pacing.running = false;
    int close_requests = 0;
    // Counts the requests to close instead of passing them on, so the Exit item can be clicked in
    // the middle of the list and the later cases still run.
    app.services.request_close = [&close_requests] { ++close_requests; };
    const std::string wav = (data / "keyed.wav").string();
    // The writer's result converts to true on failure, hence ASSERT_FALSE. The file must exist
    // before the menu item is clicked, because the scripted dialog hands over its path at once.
    ASSERT_FALSE(write_wav_file(wav, test::keyed_text("TEST", 20.0f)));
    dialogs->choose(wav);
    const struct {
        const char* menu;
        const char* item;
        std::function<bool()> done;
    } cases[] = {
        {"File", "Pulisci testo   Alt+D", [&] { return app.engine->text().empty(); }},
        {"File", "Orari nel file di cattura (ogni minuto)",
         [&] { return !app.settings.time_marks && !app.engine->settings().time_marks; }},
        {"File", "Decodifica da file WAV…",
         [&] {
             // The size is tested first, so opens[0] is read only when a request was recorded. The
             // last condition shows that the chosen file really became the source and not merely
             // that a dialog was shown.
             return dialogs->opens.size() == 1 && dialogs->opens[0].filter.name == "WAV" &&
                    dialogs->opens[0].filter.extensions == std::vector<std::string>{"wav"} &&
                    std::holds_alternative<WavFileSource>(app.source);
         }},
        {"File", "Esci", [&] { return close_requests == 1; }},
        {"Sorgente", "Esercitazione (scrivi e ascolta)…",
         [&] { return headless->ui.windows.practice; }},
        {"Impostazioni", nullptr, [&] { return headless->ui.windows.settings; }},
        {"Aiuto", "Guida rapida e tasti", [&] { return headless->ui.windows.guide; }},
        {"Aiuto", "Informazioni", [&] { return headless->ui.windows.about; }},
    };
    ASSERT_FALSE(app.engine->text().empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item ? c.item : c.menu);
        // A condition that already holds would prove nothing about the click, so the case stops
        // here when its result is there beforehand.
        ASSERT_FALSE(c.done());
        ASSERT_TRUE(open_menu(*headless, c.menu));
        // "Impostazioni" has no item because it is a plain button in the menu bar: the click made
        // by open_menu is already the whole command.
        if (c.item) {
            ASSERT_TRUE(click_text(*headless, c.item, "##Menu_00"));
        }
        EXPECT_TRUE(c.done());
    }
}

TEST_F(MenuTest, CheckBoxesAndRadioItemsToggleInPlaceAndLeaveTheMenuOpen) {
    AppState& app = start();
    // A reference, not a copy: the conditions below are evaluated before and after the click and
    // must see the current settings.
    const Settings& s = app.settings;
    const struct {
        const char* menu;
        const char* submenu;
        const char* item;
        std::function<bool()> done;
    } cases[] = {
        {"File", nullptr, "Orari nel file di cattura (ogni minuto)",
         [&] { return !s.time_marks && !app.engine->settings().time_marks; }},
        {"Vista", nullptr, "Pannello laterale", [&] { return !s.show_side; }},
        {"Vista", nullptr, "Oscillogramma", [&] { return !s.show_osc; }},
        {"Vista", nullptr, "Sempre in primo piano", [&] { return s.always_on_top; }},
        {"Vista", "Zoom", "1:4", [&] { return s.zoom == 4; }},
        {"Vista", "Colori della cascata", "Verde", [&] { return s.palette == 2; }},
        {"Filtri", "Uscita audio", "Senza filtro",
         [&] {
             return s.sound == SoundMode::Raw && app.engine->settings().sound == SoundMode::Raw;
         }},
        {"Filtri", "Decodificatore", "Adattivo",
         [&] {
             return s.decoder == DecoderKind::Adaptive &&
                    app.engine->settings().params.decoder == DecoderKind::Adaptive;
         }},
        // Last: the open menu speaks English from the next frame on.
        {"Vista", nullptr, "English", [&] { return s.lang_en; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_FALSE(c.done());
        ASSERT_TRUE(open_menu(*headless, c.menu));
        // ImGui numbers menu windows by depth, so an item of the menu itself is looked for in
        // ##Menu_00 and an item of a submenu in ##Menu_01.
        const int depth = c.submenu ? 1 : 0;
        if (c.submenu) {
            ASSERT_TRUE(click_text(*headless, c.submenu, "##Menu_00"));
        }
        ASSERT_TRUE(click_text(*headless, c.item, depth ? "##Menu_01" : "##Menu_00"));
        EXPECT_TRUE(c.done());
        // The click is followed by one more frame, so that a menu closed by it would no longer
        // count as active in the checks below.
        headless->frame();
        EXPECT_TRUE(test::menu_shown(0));
        EXPECT_TRUE(test::menu_shown(depth));
        // The item must still be drawn under the same text. This also holds for the last case,
        // since "English" reads the same in both languages.
        EXPECT_TRUE(shows(c.item, depth ? "##Menu_01" : "##Menu_00"))
            << test::screen_dump("##Menu");
    }
    // The "Vista" menu was never closed after the language choice, so its first item must now read
    // in English within the same open menu.
    EXPECT_TRUE(shows("Side panel", "##Menu_00"));
}

// The counterpart of the test above: here a choice must close the submenu and its parent together.
// Both are looked up one frame after the click, when a menu that stayed open would be drawn again.
TEST_F(MenuTest, AChoiceInTheMainOrBurstFilterListClosesTheMenu) {
    AppState& app = start();
    const struct {
        const char* submenu;
        const char* item;
        std::function<bool()> done;
    } cases[] = {
        {"Filtro principale", "250 Hz", [&] { return app.settings.bandwidth_hz == 250.0f; }},
        {"Filtro impulsi (burst)", "100 LPM", [&] { return app.settings.burst_lpm == 100u; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_FALSE(c.done());
        ASSERT_TRUE(open_menu(*headless, "Filtri"));
        ASSERT_TRUE(click_text(*headless, c.submenu, "##Menu_00"));
        ASSERT_TRUE(click_text(*headless, c.item, "##Menu_01"));
        EXPECT_TRUE(c.done());
        headless->frame();
        EXPECT_FALSE(test::menu_shown(0));
        EXPECT_FALSE(test::menu_shown(1));
    }
}

using HelpWindowsTest = CommandTest;

TEST_F(HelpWindowsTest, GuideAndAboutSpeakTheChosenLanguage) {
    AppState& app = start();
    headless->ui.logo = TextureId{0}; // no decodable logo: heading and description only
    // The windows are opened through their flags rather than the menu, whose titles would change
    // with the language.
    headless->ui.windows.guide = headless->ui.windows.about = true;
    const struct {
        bool english;
        // The key and its description are drawn one after the other without a space in the text
        // that is searched, so "Alt+A" followed by "AFC acceso/spento" is written here as one
        // string.
        std::vector<const char*> guide;
        std::vector<const char*> about;
    } cases[] = {
        {false,
         {"1. Collega l'audio del ricevitore all'ingresso della scheda audio (o usa il microfono).",
          "2. Fai clic sul segnale nella cascata: la linea gialla è la frequenza decodificata.",
          "3. Il testo appare in basso. I nominativi sono in giallo: cliccali per metterli nel "
          "registro.",
          "Alt+AAFC acceso/spento", "Alt+1…5Zoom dello spettro",
          "Ctrl+FUscita audio filtrata sì/no", "Clic destro / Ctrl+clicMarcatore TX",
          "Shift+trascinaLivello squelch"},
         {"VELKOR 1.0", "Decodificatore di codice Morse dalla scheda audio, con filtro DSP, "
                        "skimmer multicanale, registro QSO ed esercitazione."}},
        {true,
         {"1. Connect the receiver's audio to the sound card input (or use the microphone).",
          "2. Click the signal on the waterfall: the yellow line is the decoded frequency.",
          "3. Text appears below. Callsigns are yellow: click them to put them in the log.",
          "Alt+AAFC on/off", "Alt+1…5Spectrum zoom", "Ctrl+FFiltered sound output on/off",
          "Right click / Ctrl+clickTX marker", "Shift+dragSquelch level"},
         {"VELKOR 1.0", "Morse code decoder from the sound card, with DSP filter, multi-channel "
                        "skimmer, QSO log and practice."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        app.settings.lang_en = c.english;
        headless->frame();
        headless->frame(); // the windows fit their content
        for (const char* text : c.guide)
            EXPECT_TRUE(shows(text, "###guide")) << text << "\n" << test::screen_dump("###guide");
        for (const char* text : c.about)
            EXPECT_TRUE(shows(text, "###about")) << text << "\n" << test::screen_dump("###about");
        // ImGui takes a window's identity from the part after ###, so the same window is found in
        // both languages while its visible title changes.
        EXPECT_TRUE(shows(c.english ? "Quick guide" : "Guida rapida", "###guide"));
    }
}

// The label names the source in the language of the moment, not in the one it started in.
TEST_F(HelpWindowsTest, TheSourceLabelFollowsALanguageSwitch) {
    AppState& app = start();
    // Switches the language and draws a frame before looking, since the status line shows the new
    // language only once it has been redrawn.
    const auto shown_in = [&](bool english, const char* label) {
        app.settings.lang_en = english;
        headless->frame();
        return shows(label, "status");
    };
    const struct {
        const char* italian;
        const char* english;
        std::function<void()> start_source;
    } cases[] = {
        {"Generatore dimostrativo", "Demo generator", [&] { start_demo(app); }},
        {"Esercitazione", "Practice", [&] { start_practice(app); }},
        {"Nessuna sorgente", "No source",
         [&] {
             const std::string wav = (data / "short.wav").string();
             // A hundred samples are so few that a single frame reads them all, after which the
             // source falls back to the idle one. An ASSERT in this lambda leaves only the lambda;
             // the loop below would go on with its checks.
             ASSERT_FALSE(write_wav_file(wav, std::vector<float>(100, 0.0f)));
             open_wav_file(app, wav);
             headless->frame(); // the file ends at once
             ASSERT_TRUE(std::holds_alternative<IdleSource>(app.source));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        // Every source is started in Italian and looked at in English first, so a label fixed at
        // the start would fail at once. Switching back then shows that the label follows in both
        // directions.
        app.settings.lang_en = false;
        c.start_source();
        EXPECT_TRUE(shown_in(true, c.english)) << test::screen_dump("status");
        EXPECT_TRUE(shown_in(false, c.italian)) << test::screen_dump("status");
    }
}

using SourceMenuTest = CommandTest;

TEST_F(SourceMenuTest, FileSpeedItemsOnlyForAFileAndTheyRestartThePacing) {
    const std::string wav = (data / "keyed.wav").string();
    // The text is long enough to keep the file playing through all the frames below; if it ended,
    // the source would change and std::get would throw.
    ASSERT_FALSE(write_wav_file(wav, test::keyed_text("CQ CQ CQ DE QQ0QQQ QQ0QQQ K", 18.0f)));
    AppState& app = start_normal_run(wav);
    ASSERT_TRUE(std::holds_alternative<WavFileSource>(app.source));
    // This elapsed time is what makes the test meaningful: if the new speed were applied from the
    // start of the file, the position would leap ahead to make up for these thirty frames.
    for (int i = 0; i < 30; ++i) headless->frame(); // a while at normal speed

    ASSERT_TRUE(open_menu(*headless, "Sorgente"));
    for (const char* item : {"Velocità del file", "×1", "×2", "×4", "×8"})
        EXPECT_TRUE(shows(item, "##Menu_00")) << item;
    ASSERT_TRUE(click_text(*headless, "×4", "##Menu_00"));
    EXPECT_FLOAT_EQ(app.pacing.speed, 4.0f);
    // From here on the file runs at four times real time without catching up.
    const size_t position = std::get<WavFileSource>(app.source).position();
    for (int i = 0; i < 10; ++i) headless->frame();
    // A frame is expected to advance 1323 samples at this speed, so ten frames give 13230, with
    // two samples of tolerance either way.
    EXPECT_NEAR(static_cast<double>(std::get<WavFileSource>(app.source).position() - position),
                10 * 1323.0, 2.0);
    test::close_menus(*headless);

    ASSERT_TRUE(open_menu(*headless, "Sorgente"));
    ASSERT_TRUE(click_text(*headless, "Generatore dimostrativo", "##Menu_00"));
    EXPECT_TRUE(std::holds_alternative<GeneratorSource>(app.source));
    ASSERT_TRUE(open_menu(*headless, "Sorgente"));
    // This item is checked first to show that the menu is really drawn; only then does the absence
    // of the speed items mean something.
    EXPECT_TRUE(shows("Esercitazione (scrivi e ascolta)…", "##Menu_00"));
    EXPECT_FALSE(shows("Velocità del file", "##Menu_00"));
    EXPECT_FALSE(shows("×4", "##Menu_00"));
}

using ViewMenuTest = CommandTest;

TEST_F(ViewMenuTest, PaletteChoiceRedrawsThePausedWaterfall) {
    AppState& app = start();
    int uploads = 0;
    // Counts every upload made through this service, whatever the texture. An id of 0 asks for a
    // new texture and gets 7; a known id is handed back, as for an update in place.
    app.services.textures.upload = [&uploads](TextureId id, const RgbaImage&) {
        ++uploads;
        return id == 0 ? TextureId{7} : id;
    };
    app.pacing.running = false;
    // Lets the paused window settle, so that the pixels copied next are final and the counter can
    // start again from zero.
    for (int i = 0; i < 3; ++i) headless->frame();
    const std::vector<uint8_t> ocean = headless->ui.waterfall.image.pixels;
    uploads = 0;
    ASSERT_TRUE(open_menu(*headless, "Vista"));
    ASSERT_TRUE(click_text(*headless, "Colori della cascata", "##Menu_00"));
    EXPECT_EQ(uploads, 0); // paused: nothing new to draw
    ASSERT_TRUE(click_text(*headless, "Fuoco", "##Menu_01"));
    headless->frame();
    // Palettes are numbered from 0 in menu order: "Oceano" is 0, "Fuoco" 1 and "Verde" 2.
    EXPECT_EQ(app.settings.palette, 1u);
    EXPECT_EQ(uploads, 1);
    EXPECT_NE(headless->ui.waterfall.image.pixels, ocean);
    // With the palette unchanged and the waterfall paused, further frames must not upload the
    // image again. The counter is not reset after this, so the next redraw brings it to 2.
    for (int i = 0; i < 3; ++i) headless->frame();
    EXPECT_EQ(uploads, 1);
    // So does a new black level from the settings window.
    app.settings.wf_min_db = -80.0f;
    headless->frame();
    EXPECT_EQ(uploads, 2);
}

TEST_F(ViewMenuTest, AlwaysOnTopIsSentAtOnceBothWays) {
    AppState& app = start();
    std::vector<bool> levels;
    // Records each call in order. Comparing the whole list below also catches a call repeated in
    // every frame, which a check of the last value alone would miss.
    app.services.set_always_on_top = [&levels](bool on) { levels.push_back(on); };
    for (int i = 0; i < 2; ++i) {
        // The check box leaves its menu open, so in the second round open_menu first closes it and
        // then opens it anew.
        ASSERT_TRUE(open_menu(*headless, "Vista"));
        ASSERT_TRUE(click_text(*headless, "Sempre in primo piano", "##Menu_00"));
    }
    EXPECT_EQ(levels, (std::vector<bool>{true, false}));
    EXPECT_FALSE(app.settings.always_on_top);
}

// Every label of the menus and the toolbar in one language.
struct Labels {
    std::vector<std::pair<const char*, std::vector<const char*>>> menus; // title, items
    std::vector<const char*> toolbar;
    std::vector<std::pair<const char*, const char*>> tooltips; // control, tooltip
};

// The texts must match the drawn ones exactly, including the three spaces before a shortcut.
// "Impostazioni" is left out because it opens a window and has no items to list.
const Labels kItalian = {
    {{"File",
      {"Decodifica da file WAV…", "Apri file di cattura…   Alt+L",
       "Orari nel file di cattura (ogni minuto)", "Registra audio WAV…   Alt+V",
       "Salva ultimo minuto di audio", "Salva testo…   Ctrl+S", "Pulisci testo   Alt+D",
       "Apri cartella dati", "Esci"}},
     {"Sorgente",
      {"Scheda audio / microfono", "Generatore dimostrativo", "Esercitazione (scrivi e ascolta)…"}},
     {"Filtri", {"Filtro principale", "Filtro impulsi (burst)", "Decodificatore", "Uscita audio"}},
     {"Vista",
      {"Pannello laterale", "Oscillogramma", "Zoom", "Colori della cascata",
       "Sempre in primo piano", "Italiano", "English"}},
     {"Aiuto", {"Guida rapida e tasti", "Informazioni"}}},
    {"|| Pausa", "AFC", "GTM", "Auto GTM", "Soglia auto", "Squelch", "Blocca vel.",
     "Riascolta 10 s", "Salva ultimo minuto", "Registra"},
    {{"GTM", "Vai al segnale più forte (Alt+G)"},
     {"Auto GTM", "Dopo una pausa lunga salta al segnale più forte"},
     {"Soglia auto", "Soglia del rivelatore automatica (Alt+R)"},
     {"Squelch", "Decodifica solo sopra la linea gialla (Shift+trascina sullo spettro)"},
     {"Blocca vel.", "Limita la velocità tra minimo e massimo (Alt+K)"},
     {"Salva ultimo minuto", "Salva gli ultimi 60 secondi in un file WAV"},
     {"Registra", "Alt+V"}},
};

// "Italiano" and "English" stay untranslated, so that a user can find their own language from
// either one.
const Labels kEnglish = {
    {{"File",
      {"Decode from WAV file…", "Open capture file…   Alt+L",
       "Time marks in capture file (every minute)", "Record WAV audio…   Alt+V",
       "Save last minute of audio", "Save text…   Ctrl+S", "Clear text   Alt+D", "Open data folder",
       "Exit"}},
     {"Source", {"Sound card / microphone", "Demo generator", "Practice (type and listen)…"}},
     {"Filters", {"Main filter", "Burst filter", "Decoder", "Sound output"}},
     {"View",
      {"Side panel", "Oscillogram", "Zoom", "Waterfall colours", "Always on top", "Italiano",
       "English"}},
     {"Help", {"Quick guide and keys", "About"}}},
    {"|| Pause", "AFC", "GTM", "Auto GTM", "Auto threshold", "Squelch", "Speed lock", "Replay 10 s",
     "Save last minute", "Record"},
    {{"GTM", "Go to the strongest signal (Alt+G)"},
     {"Auto GTM", "After a long pause jump to the strongest signal"},
     {"Auto threshold", "Automatic detector threshold (Alt+R)"},
     {"Squelch", "Decode only above the yellow line (Shift+drag on the spectrum)"},
     {"Speed lock", "Keep speed between min and max (Alt+K)"},
     {"Save last minute", "Save the last 60 seconds to a WAV file"},
     {"Record", "Alt+V"}},
};

// Walks through menus, toolbar and tooltips in whatever language the last frame was drawn in; the
// caller must switch and draw first. A failed ASSERT returns from this helper only, and the
// calling test carries on.
void expect_labels(test::HeadlessApp& headless, const Labels& labels) {
    for (const auto& menu : labels.menus) EXPECT_TRUE(shows(menu.first, "##MainMenuBar"));
    for (const auto& [title, items] : labels.menus) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(open_menu(headless, title));
        for (const char* item : items)
            EXPECT_TRUE(shows(item, "##Menu_00")) << item << "\n" << test::screen_dump("##Menu");
        // The open menu is closed before the next title is tried and before the pointer goes to
        // the toolbar, where an open menu would take the hover and keep the tooltips away.
        test::close_menus(headless);
    }
    for (const char* label : labels.toolbar)
        EXPECT_TRUE(shows(label, "toolbar")) << label << "\n" << test::screen_dump("toolbar");
    for (const auto& [control, tip] : labels.tooltips) {
        const std::optional<ImRect> box = test::find_text(control, "toolbar");
        ASSERT_TRUE(box) << control;
        headless.move_to(box->GetCenter());
        headless.frame(); // a tooltip sizes itself in its first frame
        EXPECT_TRUE(shows(tip, "##Tooltip")) << control << "\n" << test::screen_dump("##Tooltip");
    }
    // Takes the pointer off the last control, so that its tooltip does not linger into the
    // caller's next steps.
    headless.move_to(ImVec2(0.0f, 0.0f));
}

TEST_F(ViewMenuTest, LabelsAndTooltipsFollowTheLanguage) {
    AppState& app = start();
    app.settings.lock = true; // shows the limits and "centra"
    headless->frame();
    expect_labels(*headless, kItalian);
    // The position is kept for the English half of the test too, so the button must still lie
    // under this point when the toolbar's labels have changed length.
    const std::optional<ImRect> centre = test::find_text("centra", "toolbar");
    ASSERT_TRUE(centre);
    headless->move_to(centre->GetCenter());
    headless->frame();
    EXPECT_TRUE(shows("Centra i limiti sulla velocità attuale", "##Tooltip"));

    ASSERT_TRUE(open_menu(*headless, "Vista"));
    ASSERT_TRUE(click_text(*headless, "English", "##Menu_00"));
    EXPECT_TRUE(app.settings.lang_en);
    headless->frame(); // the frame after the choice speaks English
    expect_labels(*headless, kEnglish);
    headless->move_to(centre->GetCenter());
    headless->frame();
    EXPECT_TRUE(shows("Center the limits on the current speed", "##Tooltip"));

    // The menu has to be opened by its English title now; the way back to Italian is therefore
    // tested through the translated menu.
    ASSERT_TRUE(open_menu(*headless, "View"));
    ASSERT_TRUE(click_text(*headless, "Italiano", "##Menu_00"));
    EXPECT_FALSE(app.settings.lang_en);
    headless->frame();
    EXPECT_TRUE(shows("Sorgente", "##MainMenuBar"));
}

// For the long filter lists a few entries stand for the rest, and the shorter lists are named in
// full. Only the last part makes a choice, so the loop leaves the settings alone.
TEST_F(ViewMenuTest, SubmenuItemsOfFiltersAndZoom) {
    AppState& app = start();
    const struct {
        const char* menu;
        const char* submenu;
        std::vector<const char*> items;
    } cases[] = {
        {"Filtri", "Filtro principale", {"10 Hz", "140 Hz", "3000 Hz"}},
        {"Filtri", "Filtro impulsi (burst)", {"5 LPM", "1500 LPM", "5000 LPM"}},
        {"Filtri", "Decodificatore", {"Classico", "Adattivo"}},
        {"Filtri",
         "Uscita audio",
         {"Spenta", "Senza filtro", "Filtrata (filtro principale)   Ctrl+F", "Volume"}},
        {"Vista", "Zoom", {"1:1", "1:2", "1:4", "1:6", "1:10"}},
        {"Vista", "Colori della cascata", {"Oceano", "Fuoco", "Verde", "Grigio"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.submenu);
        ASSERT_TRUE(open_menu(*headless, c.menu));
        ASSERT_TRUE(click_text(*headless, c.submenu, "##Menu_00"));
        for (const char* item : c.items)
            EXPECT_TRUE(shows(item, "##Menu_01")) << item << "\n" << test::screen_dump("##Menu");
        test::close_menus(*headless);
    }
    // A choice in a submenu changes the setting and hands it to the engine.
    ASSERT_TRUE(open_menu(*headless, "Filtri"));
    ASSERT_TRUE(click_text(*headless, "Filtro principale", "##Menu_00"));
    ASSERT_TRUE(click_text(*headless, "250 Hz", "##Menu_01"));
    EXPECT_FLOAT_EQ(app.settings.bandwidth_hz, 250.0f);
    // The engine works from its own copy under params, so a correct value in the application's
    // settings alone would not change what is decoded.
    EXPECT_FLOAT_EQ(app.engine->settings().params.bandwidth_hz, 250.0f);
}

// The decoder in use is named in the status line only when it is the adaptive one, and the
// choice reads in the window's language.
TEST_F(ViewMenuTest, DecoderChoiceInBothLanguagesAndTheStatusLine) {
    AppState& app = start();
    // Also fixes the default: a fresh start uses the classic decoder, which the status line does
    // not mention.
    EXPECT_FALSE(shows("Decoder: adattivo", "status")) << test::screen_dump("status");
    ASSERT_TRUE(open_menu(*headless, "Filtri"));
    ASSERT_TRUE(click_text(*headless, "Decodificatore", "##Menu_00"));
    ASSERT_TRUE(click_text(*headless, "Adattivo", "##Menu_01"));
    test::close_menus(*headless);
    EXPECT_EQ(app.settings.decoder, DecoderKind::Adaptive);
    EXPECT_TRUE(shows("Decoder: adattivo", "status")) << test::screen_dump("status");

    app.settings.lang_en = true;
    // The language was written directly, so the status line and the menu titles turn English only
    // with this frame.
    headless->frame();
    EXPECT_TRUE(shows("Decoder: adaptive", "status")) << test::screen_dump("status");
    ASSERT_TRUE(open_menu(*headless, "Filters"));
    // Naming the menu window matters here: the status line also contains the word "Decoder" at
    // this point.
    ASSERT_TRUE(click_text(*headless, "Decoder", "##Menu_00"));
    EXPECT_TRUE(shows("Adaptive", "##Menu_01")) << test::screen_dump("##Menu");
    ASSERT_TRUE(click_text(*headless, "Classic", "##Menu_01"));
    test::close_menus(*headless);
    EXPECT_EQ(app.settings.decoder, DecoderKind::Classic);
    EXPECT_EQ(app.engine->settings().params.decoder, DecoderKind::Classic);
    // The note must vanish again with the return to the classic decoder. It is looked for in
    // English, the language now in use, because the Italian text would be absent in any case.
    EXPECT_FALSE(shows("Decoder: adaptive", "status")) << test::screen_dump("status");
}

} // namespace
} // namespace velkor

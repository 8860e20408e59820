// Sending practice text: the practice generator takes over, keys the text and the receiver
// moves to its tone only when it is more than 30 Hz away.
#include <gtest/gtest.h>

#include "ui/headless.h"

namespace velkor {
namespace {

TEST(PracticeSend, RetunesOnlyBeyondThirtyHertz) {
    const struct {
        float tone;
        float expected_rx;
    } cases[] = {{720.0f, 700.0f}, {750.0f, 750.0f}, {100.0f, 172.26563f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tone);
        test::HeadlessApp headless;
        AppState& app = *headless.app;
        app.settings.practice_tone_hz = c.tone;
        send_practice_text(app, "cq");
        EXPECT_FLOAT_EQ(app.engine->rx_freq_hz(), c.expected_rx);
        ASSERT_TRUE(std::holds_alternative<GeneratorSource>(app.source));
        EXPECT_TRUE(std::get<GeneratorSource>(app.source).generator.is_practice);
        EXPECT_EQ(std::string(shown_source_label(app)), "Esercitazione");
    }
}

TEST(PracticeSend, QueuesBehindWhatIsStillKeyedAndTakesTheSliderSpeedAtTheNextSending) {
    test::HeadlessApp headless;
    AppState& app = *headless.app;
    app.settings.practice_wpm = 20.0f;
    send_practice_text(app, "");
    Station& station = std::get<GeneratorSource>(app.source).generator.stations.front();
    EXPECT_EQ(station.sending_text, " ");
    ASSERT_EQ(station.elements.size(), 1u); // only the closing pause
    app.settings.practice_wpm = 30.0f;
    EXPECT_FLOAT_EQ(station.wpm, 20.0f);
    send_practice_text(app, "e");
    EXPECT_FLOAT_EQ(station.wpm, 30.0f);
    EXPECT_EQ(station.sending_text, " e "); // shown as typed, keyed in upper case
}

} // namespace
} // namespace velkor

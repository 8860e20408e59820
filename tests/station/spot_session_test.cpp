// A logger's conversation with the spot server, without a network: the login, then the
// commands a cluster client sends.
#include "station/spot_session.h"

#include <gtest/gtest.h>

#include <string>

namespace velkor {
namespace {

// Feeds typed text straight into take_client_input and compares what collects in the session's
// output. The first line logs the session in and later lines are commands. Boards are filled
// through remember_spot, oldest spot first, while the expected lists are built separately, newest
// first. Output keeps growing from call to call until a test clears it, which counts where the
// queue limit is tested.
constexpr std::string_view kPrompt = "IK2ABC de VELKOR >\r\n";

SpotBoard board_of(int spots) {
    SpotBoard board;
    for (int i = 1; i <= spots; ++i) remember_spot(board, "spot " + std::to_string(i) + "\r\n");
    return board;
}

// The newest `count` of board_of's spots, newest first.
std::string newest(int total, int count) {
    std::string lines;
    // A total of 30 and a count of 20 give spot 30 down to spot 11.
    for (int i = total; i > total - count; --i) lines += "spot " + std::to_string(i) + "\r\n";
    return lines;
}

// What the session answers to `typed` after logging in.
std::string answer_to(std::string_view typed, const SpotBoard& board) {
    SpotSession session;
    const SpotServerLimits limits;
    EXPECT_TRUE(take_client_input(session, "ik2abc\r\n", limits, board));
    EXPECT_TRUE(session.logged_in);
    // Drops the greeting and its prompt, so that the returned text is the answer to `typed` alone.
    session.output.clear();
    EXPECT_TRUE(take_client_input(session, typed, limits, board));
    return session.output;
}

TEST(SpotSession, TheGreetingEndsInThePromptAndCarriesTheNotice) {
    SpotSession session;
    SpotBoard board;
    board.notice = "No spots for now.";
    ASSERT_TRUE(take_client_input(session, "ik2abc\r\n", {}, board));
    EXPECT_EQ(session.output, "Hello IK2ABC, this is VELKOR's spot server. Spots follow as "
                              "callsigns are heard.\r\nNo spots for now.\r\n" +
                                  std::string(kPrompt));
}

TEST(SpotSession, AnswersTheCommandsOfAClusterNode) {
    const SpotBoard board = board_of(30);
    const std::string prompt(kPrompt);
    struct Case {
        std::string typed;
        std::string answer;
    };
    // A bare sh/dx lists 20 spots. The line of 200 characters gets neither an error nor a prompt
    // of its own; the help after it is answered as usual.
    const Case cases[] = {
        {"sh/dx\r\n", newest(30, 20) + prompt},
        {"SH/DX 3\r\n", newest(30, 3) + prompt},
        {"  show/dx   2  \n", newest(30, 2) + prompt},
        {"sh/dx 500\r", newest(30, 30) + prompt}, // all there are
        {"sh/dx 0\r\n", prompt},
        {"sh/dxx\r\n", std::string(kUnknownCommand) + prompt},
        {"sh/dx 2a\r\n", std::string(kUnknownCommand) + prompt},
        {"help\r\n", std::string(kCommandHelp) + prompt},
        {"set/skimmer\r\n", std::string(kUnknownCommand) + prompt},
        {"\r\n", prompt}, // Enter alone: the prompt again
        {"dir\r\nhelp\r\n",
         std::string(kUnknownCommand) + prompt + std::string(kCommandHelp) + prompt},
        {"bye\r\nsh/dx\r\n", std::string(kGoodbye)}, // nothing after the goodbye
        {"QUIT\n", std::string(kGoodbye)},
        {std::string(200, 'x') + "\r\nhelp\r\n", std::string(kCommandHelp) + prompt},
    };
    for (const Case& c : cases) EXPECT_EQ(answer_to(c.typed, board), c.answer) << c.typed;
}

TEST(SpotSession, ByeClosesAndTheSpotsKeptAreTheLastHundred) {
    SpotSession session;
    const SpotBoard board = board_of(130);
    ASSERT_TRUE(take_client_input(session, "ik2abc\r\nsh/dx 999\r\n", {}, board));
    EXPECT_FALSE(session.closing);
    EXPECT_NE(session.output.find(newest(130, 100) + std::string(kPrompt)), std::string::npos);
    // Of 130 spots, numbers 31 to 130 are kept, so spot 30 is the newest one that must be gone.
    EXPECT_EQ(session.output.find("spot 30\r\n"), std::string::npos);
    ASSERT_TRUE(take_client_input(session, "bye\r\n", {}, board));
    EXPECT_TRUE(session.closing);
}

TEST(SpotSession, AnAnswerBeyondTheQueueLimitDropsTheClient) {
    SpotSession session;
    SpotServerLimits limits;
    limits.max_output = 1000;
    const SpotBoard board = board_of(100);
    ASSERT_TRUE(take_client_input(session, "ik2abc\r\n", limits, board));
    // The list is 892 bytes and its prompt 20, which alone would fit in 1000. The greeting and
    // first prompt, 102 bytes, are still in the output and bring it to 1014.
    EXPECT_FALSE(take_client_input(session, "sh/dx 100\r\n", limits, board));
}

} // namespace
} // namespace velkor

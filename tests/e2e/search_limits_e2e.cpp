// SPDX-License-Identifier: GPL-3.0-or-later
// What ends a search, through the real binary: a known clock holds every
// scaled budget (a re-search after a failed aspiration window too), the first
// iteration is completed whatever the clock says or input waits, while "quit"
// and the end of the input still end the process at once, and "-r" is bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine_process.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// 31 half-moves after which the search at "level 0 1 30" fails its aspiration
// window and re-searches; Black is to move.
const std::vector<std::string> RESEARCH_GAME = {
    "e2e4", "e7e5", "d2d4", "d7d5", "g1f3", "g8f6", "b1c3", "f8b4", "f1b5", "c7c6", "d4e5",
    "f6e4", "b5d3", "e4c3", "b2c3", "b4c3", "c1d2", "c3a1", "d1a1", "d8b6", "a1d4", "b6b1",
    "e1e2", "b1h1", "g2g4", "b8a6", "d2g5", "b7b6", "c2c3", "a6c5", "d4f4"};

// 28 half-moves after which depth 1 needs well over a poll interval of
// capture-search nodes; White is to move, and a1b1 is its first generated move.
const std::vector<std::string> WIDE_FIRST_ITERATION = {
    "d2d4", "d7d5", "c1f4", "c8f5", "b1c3", "e7e6", "e2e3", "g7g5", "f4e5", "f7f6",
    "e5g3", "b8c6", "f1d3", "f8d6", "d3f5", "e6f5", "d1h5", "e8f8", "g1e2", "d8d7",
    "g3d6", "d7d6", "h2h4", "h7h6", "f2f4", "a8e8", "e1d2", "d6e6"};

::testing::AssertionResult enter(EngineProcess& e, const std::vector<std::string>& moves) {
    if (auto r = e.send("force"); !r) return r;
    for (const std::string& m : moves)
        if (auto r = e.send(m); !r) return r;
    return e.sync();
}

// The engine's move line after the read position; *move gets the move.
::testing::AssertionResult next_move(EngineProcess& e, std::string* move, int timeout_ms) {
    if (auto r = e.expect(Stream::Out, ". ... ", nullptr, timeout_ms); !r) return r;
    return e.next_line(Stream::Out, move, 1000);
}

// With 3 s on the clock and a 30 s increment the budget is the clock less
// its reserve, 2.5 s; the re-search's five budgets used to take it 3.5 to
// 4.4 s, past the clock.
TEST(SearchLimits, ResearchStaysWithinAKnownClock) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-n"}));
    ASSERT_TRUE(e.send("level 0 1 30"));
    ASSERT_TRUE(enter(e, RESEARCH_GAME));
    ASSERT_TRUE(e.send("time 300"));
    const Clock::time_point go = Clock::now();
    ASSERT_TRUE(e.send("go"));
    std::string move;
    ASSERT_TRUE(next_move(e, &move, 10000));
    const double seconds = std::chrono::duration<double>(Clock::now() - go).count();
    EXPECT_LT(seconds, 3.0) << "the move took " << seconds << " s with 3.00 s on the clock";
    EXPECT_EQ(e.take_unread(Stream::Err), "");
}

// Half a second on the clock gives a budget of 0, and a line waiting when
// the search starts used to stop it too: both at the first poll of depth 1,
// and the engine played its first generated move with "Illegal Move from
// engine !". Now depth 1 is searched to its end, and the waiting line is
// handled after the move.
TEST(SearchLimits, FirstIterationCompletesWithoutTimeOrWithInputWaiting) {
    for (const bool input_waits : {false, true}) {
        SCOPED_TRACE(input_waits ? "a line waiting" : "time 50");
        EngineProcess e;
        ASSERT_TRUE(e.start_ready({"-n"}));
        ASSERT_TRUE(enter(e, WIDE_FIRST_ITERATION));
        if (input_waits) {
            ASSERT_TRUE(e.send_raw("go\nxboard\n"));
        } else {
            ASSERT_TRUE(e.send("time 50"));
            ASSERT_TRUE(e.send("go"));
        }
        std::string move;
        ASSERT_TRUE(next_move(e, &move, 5000));
        EXPECT_NE(move.substr(0, 4), "a1b1");
        if (input_waits) {
            EXPECT_TRUE(e.expect_line(Stream::Out, FEATURE_LINE));
        }
        ASSERT_TRUE(e.sync());
        EXPECT_EQ(e.take_unread(Stream::Err), "") << "no illegal move from the engine";
    }
}

// The edit lines of a board with queens of both colours on alternate squares
// of the four middle ranks and the kings in the corners.
std::vector<std::string> queens_board_edit() {
    std::vector<std::string> edit = {"edit", "#", "Ka1"};
    std::vector<std::string> black = {"c", "Kh8"};
    for (char rank = '3'; rank <= '6'; rank++)
        for (char file = 'a'; file <= 'h'; file++)
            ((file - 'a' + rank - '0') % 2 == 0 ? edit : black).push_back(std::string("Q") + file + rank);
    edit.insert(edit.end(), black.begin(), black.end());
    edit.push_back(".");
    return edit;
}

// Queens of both colours on alternate squares of the four middle ranks: depth
// 1 alone takes far longer than the test waits. A line sent during it used
// to wait for its end (the interface had no answer for minutes): now, as
// later in a search, it ends the search and the first legal move in the
// engine's order is played as a searched one, with its thinking line. "quit"
// and the end of the input end the process at once.
TEST(SearchLimits, InputDuringAFirstIterationEndsIt) {
    const std::vector<std::string> edit = queens_board_edit();
    for (const char* line : {"post", "quit", ""}) {
        SCOPED_TRACE(*line != '\0' ? line : "end of input");
        EngineProcess e;
        ASSERT_TRUE(e.start_ready({"-x"}));
        ASSERT_TRUE(e.send("force"));
        for (const std::string& l : edit) ASSERT_TRUE(e.send(l));
        ASSERT_TRUE(e.send("post"));
        ASSERT_TRUE(e.sync());
        ASSERT_TRUE(e.send("go"));
        e.collect_for(300);
        ASSERT_EQ(e.unread(Stream::Out), "") << "depth 1 ended by itself";
        const Clock::time_point sent = Clock::now();
        if (*line != '\0') ASSERT_TRUE(e.send(line));
        else e.close_stdin();
        if (std::string(line) == "post") {
            std::string before, move;
            ASSERT_TRUE(e.expect(Stream::Out, "1. ... ", &before, 2000));
            ASSERT_TRUE(e.next_line(Stream::Out, &move));
            EXPECT_LT(std::chrono::duration<double>(Clock::now() - sent).count(), 1.5);
            // " 1!  score nodes  1         Qxd4": the line and the move agree.
            EXPECT_EQ(before.rfind(" 1!", 0), 0u) << before;
            ASSERT_TRUE(e.sync());
            ASSERT_TRUE(e.send("quit"));
        }
        int code = -1;
        ASSERT_TRUE(e.wait_exit(&code, 1500));
        EXPECT_EQ(code, 1);
        EXPECT_EQ(e.take_unread(Stream::Err), "") << "no unsearched move reported" << e.unread(Stream::Out);
    }
}

// The same board with the clock told: the first iteration ends at the
// clock's end (less a margin for the move's way), not at its reserve; it
// used to run on past the clock.
TEST(SearchLimits, TheClockEndsAFirstIterationThatWouldNotEnd) {
    const std::vector<std::string> edit = queens_board_edit();
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-x"}));
    ASSERT_TRUE(e.send("force"));
    for (const std::string& l : edit) ASSERT_TRUE(e.send(l));
    ASSERT_TRUE(e.send("time 60"));
    ASSERT_TRUE(e.sync());
    const Clock::time_point go = Clock::now();
    ASSERT_TRUE(e.send("go"));
    std::string move;
    ASSERT_TRUE(next_move(e, &move, 3000));
    const double seconds = std::chrono::duration<double>(Clock::now() - go).count();
    EXPECT_GT(seconds, 0.3) << "the first iteration runs into the reserve";
    EXPECT_LT(seconds, 0.6 + 0.3) << "0.6 s on the clock";
    ASSERT_TRUE(e.sync());
    EXPECT_EQ(e.take_unread(Stream::Err), "");
}

// "-r 2147483647" used to spend 34 s on weight bumps before every search,
// reading no input meanwhile; the count is now bounded.
TEST(SearchLimits, HugeBumpCountIsBounded) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-n", "-r", "2147483647"}));
    ASSERT_TRUE(e.send("sd 1"));
    ASSERT_TRUE(e.send("e2e4"));
    std::string move;
    ASSERT_TRUE(next_move(e, &move, 5000));
    ASSERT_TRUE(e.sync());
    ASSERT_TRUE(e.send("d2d4"));
    ASSERT_TRUE(e.send("quit"));
    int code = -1;
    ASSERT_TRUE(e.wait_exit(&code, 5000));
    EXPECT_EQ(code, 1);
}

// "-ab 2147483647" overflowed the window's bounds (undefined behaviour, and
// the Release build printed no depth-5 line). The width is capped where every
// window spans the score range, so the search is the full-window one of -ab 0,
// line for line.
TEST(SearchLimits, HugeAspirationWindowSearchesAsTheFullWindow) {
    std::string thinking[2];
    const char* const widths[2] = {"0", "2147483647"};
    for (int k = 0; k < 2; k++) {
        SCOPED_TRACE(std::string("-ab ") + widths[k]);
        EngineProcess e;
        ASSERT_TRUE(e.start_ready({"-n", "-ab", widths[k]}));
        ASSERT_TRUE(e.send("post"));
        ASSERT_TRUE(e.send("sd 5"));
        ASSERT_TRUE(e.send("e2e4"));
        ASSERT_TRUE(e.expect(Stream::Out, ". ... ", &thinking[k], 30000));
        ASSERT_NE(thinking[k].find("\n 5"), std::string::npos) << thinking[k];
        ASSERT_TRUE(e.send("quit"));
        int code = -1;
        ASSERT_TRUE(e.wait_exit(&code));
        EXPECT_EQ(code, 1);
        EXPECT_EQ(e.err().find("runtime error"), std::string::npos) << e.err();
    }
    EXPECT_EQ(thinking[1], thinking[0]);
}

}  // namespace
}  // namespace e2e

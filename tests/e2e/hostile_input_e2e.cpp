// SPDX-License-Identifier: GPL-3.0-or-later
// Input a relay or a broken interface may send, through the real binary:
// lines too long for the front end, floods during a search that cannot end
// on its own, impossible set-ups, and blank lines before the first command.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

namespace e2e {
namespace {

const char* const V2_FEATURES_END = "done=1\n";

std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) n++;
    return n;
}

// A started UCI engine past its handshake.
::testing::AssertionResult start_uci(EngineProcess& e) {
    auto started = e.start({"-n"});
    if (!started) return started;
    auto sent = e.send("uci");
    if (!sent) return sent;
    return e.expect_line(Stream::Out, "uciok");
}

// A started engine of version 2 past its features.
::testing::AssertionResult start_v2(EngineProcess& e) {
    auto started = e.start_ready({"-n"});
    if (!started) return started;
    auto sent = e.send("protover 2");
    if (!sent) return sent;
    return e.expect(Stream::Out, V2_FEATURES_END);
}

// Waits for the next "bestmove"; *move gets its move, *before the lines first.
::testing::AssertionResult bestmove(EngineProcess& e, std::string* move, std::string* before = nullptr,
                                    int timeout_ms = 20000) {
    std::string skipped;
    auto seen = e.expect(Stream::Out, "bestmove ", &skipped, timeout_ms);
    if (!seen) return seen;
    if (before != nullptr) *before = skipped;
    std::string rest;
    auto line = e.next_line(Stream::Out, &rest);
    if (!line) return line;
    *move = words_of(rest).empty() ? "" : words_of(rest)[0];
    return ::testing::AssertionSuccess();
}

// Waits for the next "move X" of version 2.
::testing::AssertionResult engine_move(EngineProcess& e, std::string* move, int timeout_ms = 20000) {
    auto seen = e.expect(Stream::Out, "\nmove ", nullptr, timeout_ms);
    if (!seen) return seen;
    return e.next_line(Stream::Out, move);
}

// Waits for a thinking line of version 2 (it starts with its depth).
::testing::AssertionResult thinking_line(EngineProcess& e) {
    for (;;) {
        std::string line;
        auto next = e.next_line(Stream::Out, &line);
        if (!next) return next;
        if (!line.empty() && line[0] >= '1' && line[0] <= '9') return ::testing::AssertionSuccess();
    }
}

bool from_rank(const std::string& move, const char* ranks) {
    return move.size() >= 4 && std::string(ranks).find(move[1]) != std::string::npos;
}

// --- lines too long ------------------------------------------------------------

// The rest of a line too long for version 2 is no command: a relay that
// passes a player's name cannot make the engine quit or move.
TEST(OverlongLines, VersionTwoDiscardsTheWholeLineWithOneError) {
    const std::string padding(249, 'A');
    EngineProcess e;
    ASSERT_TRUE(start_v2(e));
    ASSERT_TRUE(e.send("name " + padding + "quit"));
    std::string before;
    ASSERT_TRUE(e.send("ping 1"));
    ASSERT_TRUE(e.expect_line(Stream::Out, "pong 1", &before));
    EXPECT_EQ(before, "Error (line longer than 254 characters): name " + padding.substr(0, 27) + "...\n");
    EXPECT_TRUE(e.running());

    // After "force", a move hidden at the end of a name is not played: "go"
    // makes the engine play White's first move.
    ASSERT_TRUE(e.send("new"));
    ASSERT_TRUE(e.send("force"));
    ASSERT_TRUE(e.send("name " + padding + "e2e4"));
    ASSERT_TRUE(e.send("st 0.1"));
    ASSERT_TRUE(e.send("go"));
    std::string move;
    ASSERT_TRUE(engine_move(e, &move));
    EXPECT_TRUE(from_rank(move, "12")) << move;

    // A line that fits is still taken, and a longer one during analysis
    // neither ends it nor gives more than one error line.
    ASSERT_TRUE(e.send("name " + std::string(240, 'B')));
    ASSERT_TRUE(e.send("post"));
    ASSERT_TRUE(e.send("analyze"));
    ASSERT_TRUE(thinking_line(e));
    ASSERT_TRUE(e.send_raw(std::string(200000, 'C')));
    e.collect_for(300);
    ASSERT_TRUE(e.send(""));
    ASSERT_TRUE(e.expect(Stream::Out, "Error (line longer than 254 characters): CCCC", &before));
    // The analysis went on, and starts again after the line: "." is answered.
    ASSERT_TRUE(thinking_line(e));
    ASSERT_TRUE(e.send("."));
    std::string after;
    ASSERT_TRUE(e.expect(Stream::Out, "stat01: ", &after));
    ASSERT_TRUE(e.send("exit"));
    ASSERT_TRUE(e.send("ping 2"));
    std::string last;
    ASSERT_TRUE(e.expect_line(Stream::Out, "pong 2", &last));
    EXPECT_EQ(count_of(before + after + last, "Error ("), 0u) << "one error line for the whole line";
}

// The line that switches to version 2 is read in version 1's pieces; its
// rest is not taken as a line of version 2.
TEST(OverlongLines, TheRestOfALongProtoverLineIsNoCommand) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-n"}));
    ASSERT_TRUE(e.send("protover 2" + std::string(244, ' ') + "quit"));
    ASSERT_TRUE(e.expect(Stream::Out, V2_FEATURES_END));
    std::string before;
    ASSERT_TRUE(e.send("ping 1"));
    ASSERT_TRUE(e.expect_line(Stream::Out, "pong 1", &before));
    EXPECT_EQ(before, "");
    EXPECT_TRUE(e.running());
}

// UCI takes lines long enough for the longest game and discards longer ones
// whole, with one "info string"; none of their text becomes a command.
TEST(OverlongLines, UciTakesLongLinesAndDiscardsLongerOnesWhole) {
    EngineProcess e;
    ASSERT_TRUE(start_uci(e));
    // Nine pieces of 16383 characters, then "quit" as the rest of the line.
    ASSERT_TRUE(e.send(std::string(9 * 16383, 'A') + "quit"));
    ASSERT_TRUE(e.send("isready"));
    std::string before;
    ASSERT_TRUE(e.expect_line(Stream::Out, "readyok", &before));
    EXPECT_EQ(before, "info string a line longer than 131071 characters is ignored\n");

    // A position line over 16 KiB is read in full: Black is to move.
    ASSERT_TRUE(e.send("position startpos" + std::string(30000, ' ') + "moves e2e4"));
    ASSERT_TRUE(e.send("go depth 1"));
    std::string move;
    ASSERT_TRUE(bestmove(e, &move, &before));
    EXPECT_TRUE(from_rank(move, "78")) << move;
    EXPECT_EQ(before.find("info string"), std::string::npos) << before;
}

// --- floods during a search that only "stop" ends --------------------------------

// Thousands of lines during "go infinite" fill the input queue: the engine
// answers only after "stop" all the same, and no line is lost.
TEST(SearchFloods, GoInfiniteAnswersOnlyAfterStopWhateverComesFirst) {
    EngineProcess e;
    ASSERT_TRUE(start_uci(e));
    ASSERT_TRUE(e.send("position startpos"));
    ASSERT_TRUE(e.send("go infinite"));
    ASSERT_TRUE(e.expect(Stream::Out, "info depth 3"));
    std::string flood;
    int readies = 0;
    for (int i = 0; i < 8000; i++) {
        if (i % 100 == 99) {
            flood += "isready\n";
            readies++;
        } else {
            flood += "position startpos moves d2d4 d7d5 g1f3 g8f6 c2c4 e7e6\n";
        }
    }
    flood += "position startpos moves e2e4 e7e5\n";
    ASSERT_GT(flood.size(), 300000u);
    ASSERT_TRUE(e.send_raw(flood));
    e.collect_for(1000);
    std::string seen = e.take_unread(Stream::Out);
    EXPECT_EQ(seen.find("bestmove"), std::string::npos) << "answered before stop";

    ASSERT_TRUE(e.send("stop"));
    std::string move, before;
    ASSERT_TRUE(bestmove(e, &move, &before));
    seen += before;
    EXPECT_TRUE(from_rank(move, "12")) << move;
    ASSERT_TRUE(e.send("isready"));
    ASSERT_TRUE(e.expect_line(Stream::Out, "readyok", &before));
    seen += before;
    EXPECT_EQ(count_of(seen, "readyok"), static_cast<size_t>(readies)) << "every isready answered";
    EXPECT_EQ(count_of(seen, "bestmove"), 0u);
    // The last position of the flood is the one set up: White to move.
    ASSERT_TRUE(e.send("go depth 1"));
    ASSERT_TRUE(bestmove(e, &move));
    EXPECT_TRUE(from_rank(move, "12")) << move;
    ASSERT_TRUE(e.send("position startpos moves e2e4"));
    ASSERT_TRUE(e.send("go depth 1"));
    ASSERT_TRUE(bestmove(e, &move));
    EXPECT_TRUE(from_rank(move, "78")) << move;
}

// A search with a limit goes on to it while the queue is full: the engine
// stops reading, not searching, and reads every line afterwards.
TEST(SearchFloods, ASearchWithALimitRunsToItWhileTheQueueIsFull) {
    EngineProcess e;
    ASSERT_TRUE(start_uci(e));
    ASSERT_TRUE(e.send("position startpos"));
    std::string flood;
    for (int i = 0; i < 6000; i++) flood += "position startpos moves d2d4 d7d5 g1f3 g8f6 c2c4 e7e6 b1c3\n";
    ASSERT_GT(flood.size(), 300000u);
    ASSERT_TRUE(e.send("go depth 8"));
    ASSERT_TRUE(e.send_raw(flood));
    std::string move, before;
    ASSERT_TRUE(bestmove(e, &move, &before));
    EXPECT_NE(before.find("info depth 8 "), std::string::npos) << "the search ended before its depth";
    // The flood's position is the one set up: the reply to 4. Nc3 is legal.
    ASSERT_TRUE(e.send("go depth 1"));
    ASSERT_TRUE(bestmove(e, &move));
    ASSERT_TRUE(e.send("position startpos moves d2d4 d7d5 g1f3 g8f6 c2c4 e7e6 b1c3 " + move));
    ASSERT_TRUE(e.send("isready"));
    ASSERT_TRUE(e.expect_line(Stream::Out, "readyok", &before));
    EXPECT_EQ(before, "") << move;
}

// A line without its end, longer than any the engine takes, is no reason to
// answer "go infinite" either; once it ends it is discarded with one note.
TEST(SearchFloods, AnEndlessLineDuringGoInfiniteWaitsForStop) {
    EngineProcess e;
    ASSERT_TRUE(start_uci(e));
    ASSERT_TRUE(e.send("position startpos"));
    ASSERT_TRUE(e.send("go infinite"));
    ASSERT_TRUE(e.expect(Stream::Out, "info depth 3"));
    ASSERT_TRUE(e.send_raw("stop" + std::string(200000, 'A')));
    e.collect_for(1000);
    EXPECT_EQ(e.unread(Stream::Out).find("bestmove"), std::string::npos) << "answered before stop";
    ASSERT_TRUE(e.send(""));
    ASSERT_TRUE(e.send("stop"));
    std::string move;
    ASSERT_TRUE(bestmove(e, &move, nullptr, 5000));
    std::string before;
    ASSERT_TRUE(e.send("isready"));
    ASSERT_TRUE(e.expect_line(Stream::Out, "readyok", &before));
    EXPECT_EQ(before, "info string a line longer than 131071 characters is ignored\n");
}

// --- blank lines first ------------------------------------------------------------

// Blank lines before the first command choose no protocol: a "uci" after
// them still selects UCI, and an xboard interface sees what it always saw.
TEST(BlankFirstLines, TheFirstLineThatIsNotBlankChooses) {
    const std::string blanks = "\n  \t\n\r\n" + std::string(300, ' ') + "\n";
    EngineProcess u;
    ASSERT_TRUE(u.start({"-n"}));
    ASSERT_TRUE(u.send_raw(blanks + "uci\n"));
    ASSERT_TRUE(u.expect_line(Stream::Out, "uciok"));
    ASSERT_TRUE(u.send("isready"));
    ASSERT_TRUE(u.expect_line(Stream::Out, "readyok"));

    EngineProcess x;
    ASSERT_TRUE(x.start({"-n"}));
    ASSERT_TRUE(x.send_raw(blanks));
    std::string before;
    ASSERT_TRUE(x.sync(&before));
    EXPECT_EQ(before.substr(before.find('\n') + 1), "") << "nothing after the banner but the feature line";
    EXPECT_EQ(x.take_unread(Stream::Err).find("Illegal"), std::string::npos);
    ASSERT_TRUE(x.send("uci"));
    ASSERT_TRUE(x.sync(&before));
    EXPECT_EQ(before, "") << "a later uci is a line like any other to version 1";
}

// --- impossible set-ups ------------------------------------------------------------

struct ImpossibleSetUp {
    const char* fen;
    const char* fault;
};

const ImpossibleSetUp IMPOSSIBLE[] = {
    {"8/8/8/3kK3/8/8/8/8 w - - 0 1", "side to move: the side not to move is in check"},
    {"4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", "side to move: the side not to move is in check"},
    {"4k3/8/8/8/8/8/4r3/4K3 b - - 0 1", "side to move: the side not to move is in check"},
    {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "placement: a pawn stands on a8"},
    {"4k3/8/8/8/8/8/8/p3K3 b - - 0 1", "placement: a pawn stands on a1"},
};

// Version 2 "setboard" refuses what UCI refuses, with an error line, and
// keeps the position: "go" plays White's first move, never "e5d5".
TEST(ImpossibleSetUps, SetboardRefusesThemAndKeepsThePosition) {
    for (const ImpossibleSetUp& c : IMPOSSIBLE) {
        SCOPED_TRACE(c.fen);
        EngineProcess e;
        ASSERT_TRUE(start_v2(e));
        ASSERT_TRUE(e.send("new"));
        ASSERT_TRUE(e.send("force"));
        ASSERT_TRUE(e.send(std::string("setboard ") + c.fen));
        ASSERT_TRUE(e.send("st 0.1"));
        ASSERT_TRUE(e.send("go"));
        std::string move;
        ASSERT_TRUE(engine_move(e, &move));
        EXPECT_NE(e.out().find(std::string("Error (bad FEN: ") + c.fault + "): " + c.fen + "\n"), std::string::npos)
            << e.out();
        EXPECT_TRUE(from_rank(move, "12")) << move;
    }
}

// UCI names the fault in an "info string" and plays no move for another
// position than the one asked about.
TEST(ImpossibleSetUps, UciPositionRefusesThemAndPlaysNoMoveForThem) {
    EngineProcess e;
    ASSERT_TRUE(start_uci(e));
    for (const ImpossibleSetUp& c : IMPOSSIBLE) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(e.send("position startpos moves e2e4"));
        ASSERT_TRUE(e.send(std::string("position fen ") + c.fen));
        ASSERT_TRUE(e.send("isready"));
        std::string before;
        ASSERT_TRUE(e.expect_line(Stream::Out, "readyok", &before));
        EXPECT_EQ(before, std::string("info string bad FEN, ") + c.fault + "; the position is unchanged\n");
        ASSERT_TRUE(e.send("go depth 1"));
        std::string move;
        ASSERT_TRUE(bestmove(e, &move));
        EXPECT_EQ(move, "0000");
    }
}

}  // namespace
}  // namespace e2e

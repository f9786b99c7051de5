// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol through the real binary: start-up, the command prefixes, the
// greeting, moves and take-backs, edit mode, the end of the input and hostile
// lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine_process.h"

namespace e2e {
namespace {

const std::vector<std::string> START_RANKS = {"rnbqkbnr", "pppppppp", "........", "........",
                                              "........", "........", "PPPPPPPP", "RNBQKBNR"};
const std::vector<std::string> AFTER_E4_RANKS = {"rnbqkbnr", "pppppppp", "........", "........",
                                                 "....P...", "........", "PPPP.PPP", "RNBQKBNR"};
const std::vector<std::string> EMPTY_RANKS(8, "........");

void expect_exit_code(EngineProcess& e, int expected, int timeout_ms = DEFAULT_TIMEOUT_MS) {
    int code = -1;
    ASSERT_TRUE(e.wait_exit(&code, timeout_ms));
    EXPECT_EQ(code, expected);
}

TEST(StartUp, BannerHashLinesThenWaitsForInput) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    std::string before;
    ASSERT_TRUE(e.expect_line(Stream::Out, BANNER, &before));
    EXPECT_EQ(before, "");
    EXPECT_TRUE(e.expect_err(" allocated "));
    EXPECT_TRUE(e.expect_err(" bytes each cell)\n"));
    e.collect_for(200);
    EXPECT_TRUE(e.running());
    EXPECT_EQ(e.unread(Stream::Out), "") << "no board without -d, and no move: the engine plays Black";
    ASSERT_TRUE(e.send("quit"));
    expect_exit_code(e, 1);
}

TEST(StartUp, BoardPrintedWithDebugOption) {
    EngineProcess e;
    ASSERT_TRUE(e.start({"-d"}));
    std::string board;
    ASSERT_TRUE(e.sync(&board));
    EXPECT_EQ(board, std::string(BANNER) + "\n" + board_text(START_RANKS));
}

TEST(Quit, QuitAndExitLinesEndWithCodeOne) {
    for (const char* line : {"quit", "exit", "quitting", "exit now"}) {
        SCOPED_TRACE(line);
        EngineProcess e;
        ASSERT_TRUE(e.start());
        ASSERT_TRUE(e.send(line));
        expect_exit_code(e, 1);
    }
}

TEST(Quit, QuitInTheMiddleOfAGame) {
    EngineProcess e;
    ASSERT_TRUE(e.start({"-n"}));
    ASSERT_TRUE(e.send("force"));
    ASSERT_TRUE(e.send("e2e4"));
    ASSERT_TRUE(e.send("e7e5"));
    ASSERT_TRUE(e.sync());
    ASSERT_TRUE(e.send("exit"));
    expect_exit_code(e, 1);
}

// Keywords are recognised by their first characters, case-sensitively except
// for "type"; none of them prints an error line.
TEST(Prefixes, MatchingByLeadingCharacters) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready());
    for (const char* line : {"QUIT", "Quit", "EXIT", "TYPE", "Type", "tYpE something", "otim 100", "easy"}) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(e.send(line));
        std::string before;
        ASSERT_TRUE(e.sync(&before));
        EXPECT_EQ(before, "");
        EXPECT_EQ(e.take_unread(Stream::Err), "");
        EXPECT_TRUE(e.running());
    }
    ASSERT_TRUE(e.send("xboar"));
    EXPECT_TRUE(e.expect_line(Stream::Out, FEATURE_LINE));
    ASSERT_TRUE(e.send("xboardxyz"));
    EXPECT_TRUE(e.expect_line(Stream::Out, FEATURE_LINE));
    ASSERT_TRUE(e.send("quitting"));
    expect_exit_code(e, 1);
}

TEST(Prefixes, FeatureLineExactly) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    ASSERT_TRUE(e.send("xboard"));
    std::string line;
    ASSERT_TRUE(e.expect_line(Stream::Out, BANNER));
    ASSERT_TRUE(e.next_line(Stream::Out, &line));
    EXPECT_EQ(line, FEATURE_LINE);
}

TEST(Prefixes, GoneActsAsGo) {
    EngineProcess e;
    ASSERT_TRUE(e.write_file("white.bin", book_line({"g1f3"})));
    ASSERT_TRUE(e.start());
    ASSERT_TRUE(e.send("gone"));
    EXPECT_TRUE(e.expect_line(Stream::Out, "1. ... g1f3 "));
}

// "post" and "nopost" (tested as "nopo") switch the thinking lines.
TEST(Prefixes, PostAndNopoSwitchThinkingLines) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-p", "-n"}));
    ASSERT_TRUE(e.send("sd 2"));
    ASSERT_TRUE(e.send("nopo"));
    ASSERT_TRUE(e.send("e2e4"));
    std::string before;
    ASSERT_TRUE(e.expect(Stream::Out, "1. ... ", &before));
    EXPECT_EQ(before, "") << "thinking lines although posting is off";
    ASSERT_TRUE(e.expect(Stream::Out, "whisper "));
    ASSERT_TRUE(e.sync());

    ASSERT_TRUE(e.send("post"));
    ASSERT_TRUE(e.send("g1f3"));  // legal whatever Black replied
    ASSERT_TRUE(e.expect(Stream::Out, "2. ... ", &before));
    EXPECT_EQ(before.rfind(" 1", 0), 0u) << "no depth-1 thinking line with posting on:\n" << before;
    EXPECT_NE(before.find("\n 2"), std::string::npos) << "no depth-2 thinking line:\n" << before;
}

TEST(Name, GreetingWithABoundedWord) {
    EngineProcess e;
    ASSERT_TRUE(e.start());
    ASSERT_TRUE(e.send("name"));
    EXPECT_TRUE(e.expect_line(Stream::Out, "tellics say Hello, . I wish us a good game!"));
    ASSERT_TRUE(e.send("name Alice Smith"));
    EXPECT_TRUE(e.expect_line(Stream::Out, "tellics say Hello, Alice. I wish us a good game!"));
    ASSERT_TRUE(e.send("name   "));
    EXPECT_TRUE(e.expect_line(Stream::Out, "tellics say Hello, Alice. I wish us a good game!"));
    ASSERT_TRUE(e.send("name " + std::string(100, 'z')));
    EXPECT_TRUE(e.expect_line(Stream::Out, "tellics say Hello, " + std::string(59, 'z') + ". I wish us a good game!"));
}

TEST(Moves, NewThenMoveAndTheBookReply) {
    EngineProcess e;
    ASSERT_TRUE(e.write_file("black.bin", book_line({"e2e4", "c7c5"})));
    ASSERT_TRUE(e.start_ready({"-d"}));
    ASSERT_TRUE(e.send("new"));
    ASSERT_TRUE(e.send("e2e4"));
    std::string before;
    ASSERT_TRUE(e.expect_line(Stream::Out, "1. ... c7c5 ", &before));
    EXPECT_EQ(before, board_text(START_RANKS) + board_text(AFTER_E4_RANKS));
    EXPECT_EQ(e.take_unread(Stream::Err), "");
}

TEST(Moves, IllegalMovesWriteTheirErrorLines) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-n"}));
    ASSERT_TRUE(e.send("force"));

    ASSERT_TRUE(e.send("e2e5"));
    ASSERT_TRUE(e.sync());
    EXPECT_EQ(e.take_unread(Stream::Err), "Illegal move (no matching move)e2e5\n\n");

    // Algebraic text and other words are rejected without a message.
    for (const char* line : {"Nf6", "nf3", "hello", "O-O", ""}) {
        ASSERT_TRUE(e.send(line));
        ASSERT_TRUE(e.sync());
        EXPECT_EQ(e.take_unread(Stream::Err), "") << line;
    }

    // A pawn on e7 that cannot promote to a king.
    for (const char* line : {"edit", "#", "Ke1", "Pe7", "c", "ka5", "."}) ASSERT_TRUE(e.send(line));
    ASSERT_TRUE(e.send("e7e8k"));
    ASSERT_TRUE(e.sync());
    EXPECT_EQ(e.take_unread(Stream::Err), "Illegal move (no matching promotion)e7e8k\n\n");
    ASSERT_TRUE(e.send("e7e8r"));
    ASSERT_TRUE(e.sync());
    EXPECT_EQ(e.take_unread(Stream::Err), "");
}

TEST(Moves, UndoAndRemove) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-d", "-n"}));
    // Nothing to take back: the lines are rejected, no board is printed.
    ASSERT_TRUE(e.send("undo"));
    ASSERT_TRUE(e.send("remove"));
    std::string before;
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, "");

    ASSERT_TRUE(e.send("force"));
    ASSERT_TRUE(e.send("e2e4"));
    ASSERT_TRUE(e.send("e7e5"));
    ASSERT_TRUE(e.send("g1f3"));
    ASSERT_TRUE(e.sync());
    // undo takes one half-move back and gives the move to White again.
    ASSERT_TRUE(e.send("undo"));
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, board_text({"rnbqkbnr", "pppp.ppp", "........", "....p...", "....P...", "........",
                                  "PPPP.PPP", "RNBQKBNR"}));
    ASSERT_TRUE(e.send("g1f3"));
    ASSERT_TRUE(e.sync());
    EXPECT_EQ(e.take_unread(Stream::Err), "");
    // remove takes two back and keeps the side to move (Black here).
    ASSERT_TRUE(e.send("remove"));
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, board_text(AFTER_E4_RANKS));
    ASSERT_TRUE(e.send("e7e5"));
    ASSERT_TRUE(e.sync());
    EXPECT_EQ(e.take_unread(Stream::Err), "");
}

TEST(Edit, PlacesPiecesAndPrintsTheBoard) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-d"}));
    // Off-board squares ("Pi1" must not land on a2) and other lines are ignored.
    for (const char* line : {"edit", "#", "Ke1", "Qd1", "Pi1", "Pz9", "Pa0", "Xa1", "P", "", "c", "ke8", "."})
        ASSERT_TRUE(e.send(line));
    std::string before;
    ASSERT_TRUE(e.sync(&before));
    const std::string edited = board_text(
        {"....k...", "........", "........", "........", "........", "........", "........", "...QK..."});
    EXPECT_EQ(before, board_text(EMPTY_RANKS) + edited + edited);
    EXPECT_EQ(e.take_unread(Stream::Err), "");

    // No rook on a corner: castling is not possible; the queen moves.
    ASSERT_TRUE(e.send("force"));
    ASSERT_TRUE(e.send("e1g1"));
    ASSERT_TRUE(e.sync());
    EXPECT_EQ(e.take_unread(Stream::Err), "Illegal move (no matching move)e1g1\n\n");
    ASSERT_TRUE(e.send("d1d7"));
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, board_text({"....k...", "...Q....", "........", "........", "........", "........",
                                  "........", "....K..."}));
}

TEST(Edit, ColourSwitchLastsOneEdit) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-d"}));
    for (const char* line : {"edit", "#", "c", "ka8", "pe7", "c", "Ke1", "."}) ASSERT_TRUE(e.send(line));
    ASSERT_TRUE(e.sync());
    // A second edit starts with White again and keeps the board unless told.
    for (const char* line : {"edit", "Qd1", "."}) ASSERT_TRUE(e.send(line));
    std::string before;
    ASSERT_TRUE(e.sync(&before));
    const std::string edited = board_text(
        {"k.......", "....p...", "........", "........", "........", "........", "........", "...QK..."});
    EXPECT_EQ(before, edited + edited);
}

TEST(Time, TimeCommandReplacesTheUnlimitedBudget) {
    EngineProcess e;
    ASSERT_TRUE(e.start({"-x", "-n"}));
    ASSERT_TRUE(e.send("level 40 5 0"));
    ASSERT_TRUE(e.send("time 100"));  // 100 / 40 = 2 centiseconds for the move
    ASSERT_TRUE(e.send("go"));
    EXPECT_TRUE(e.expect(Stream::Out, "1. ... ", nullptr, 3000));
}

TEST(Hint, PrintedOnlyOutOfBookAfterAMove) {
    EngineProcess e;
    ASSERT_TRUE(e.start({"-n"}));
    ASSERT_TRUE(e.send("force"));
    ASSERT_TRUE(e.send("hint"));  // game ply 0: nothing
    std::string before;
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before.find("Hint"), std::string::npos);
    ASSERT_TRUE(e.send("e2e4"));
    ASSERT_TRUE(e.send("hint"));  // no search yet: the empty move's text
    EXPECT_TRUE(e.expect_line(Stream::Out, "Hint: *"));

    EngineProcess in_book;
    ASSERT_TRUE(in_book.start());
    ASSERT_TRUE(in_book.send("force"));
    ASSERT_TRUE(in_book.send("e2e4"));
    ASSERT_TRUE(in_book.send("hint"));
    ASSERT_TRUE(in_book.sync(&before));
    EXPECT_EQ(before.find("Hint"), std::string::npos);
}

TEST(EndOfInput, MainLoopEndsAsAfterQuit) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready());
    e.close_stdin();
    expect_exit_code(e, 1, 1000);
}

TEST(EndOfInput, EditModeEndsAsAfterQuit) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready());
    ASSERT_TRUE(e.send("edit"));
    ASSERT_TRUE(e.send("Ke1"));
    e.close_stdin();
    expect_exit_code(e, 1, 1000);
}

TEST(EndOfInput, LastLineWithoutNewlineIsStillRead) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-n"}));
    ASSERT_TRUE(e.send_raw("xboard"));
    e.close_stdin();
    EXPECT_TRUE(e.expect_line(Stream::Out, FEATURE_LINE, nullptr, 1000));
    expect_exit_code(e, 1, 1000);
}

TEST(HostileInput, LongLinesAreSplitAndCut) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-d", "-n"}));
    ASSERT_TRUE(e.send("force"));
    // The command line is the first 127 characters: the move is not seen.
    ASSERT_TRUE(e.send(std::string(127, ' ') + "e2e4"));
    std::string before;
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, "");
    // A line is at most 254 characters; the rest is the next line.
    ASSERT_TRUE(e.send(std::string(254, 'y') + "e2e4"));
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, board_text(AFTER_E4_RANKS));
    // A 10,000-character line is read in pieces and does no harm.
    ASSERT_TRUE(e.send(std::string(10000, 'x')));
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, "");
    EXPECT_EQ(e.take_unread(Stream::Err), "");
    ASSERT_TRUE(e.send("e7e5"));
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, board_text({"rnbqkbnr", "pppp.ppp", "........", "....p...", "....P...", "........",
                                  "PPPP.PPP", "RNBQKBNR"}));
}

TEST(HostileInput, NulBytesAndBinaryGarbage) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-d", "-n"}));
    ASSERT_TRUE(e.send("force"));
    ASSERT_TRUE(e.send(std::string(300, '\0')));
    ASSERT_TRUE(e.send(std::string("e2") + '\0' + "e4"));
    // Garbage lines that start with a byte of 0x80 or more (so no keyword can
    // match and stop the test), then any bytes but the newline.
    uint32_t seed = 12345;
    std::string garbage;
    for (int line = 0; line < 200; line++) {
        seed = seed * 1103515245u + 12345u;
        garbage += static_cast<char>(0x80 | (seed >> 16));
        const int length = static_cast<int>((seed >> 8) % 300);
        for (int k = 0; k < length; k++) {
            seed = seed * 1103515245u + 12345u;
            char c = static_cast<char>(seed >> 16);
            if (c == '\n') c = '\r';
            // A piece of a split line must not begin like a keyword either.
            if (k % 254 == 253) c = static_cast<char>(0xff);
            garbage += c;
        }
        garbage += '\n';
    }
    ASSERT_TRUE(e.send_raw(garbage));
    std::string before;
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, "");
    ASSERT_TRUE(e.send("e2e4"));
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, board_text(AFTER_E4_RANKS));
    ASSERT_TRUE(e.send("quit"));
    expect_exit_code(e, 1);
}

}  // namespace
}  // namespace e2e

// SPDX-License-Identifier: GPL-3.0-or-later
// The command interpreter fed from a pipe: which lines return and with which
// code, what each command sets, take-backs, edit mode and the end of input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "book/book.h"
#include "driver/command.h"
#include "driver/engine.h"
#include "driver/input.h"
#include "driver/options.h"
#include "driver_fixture.h"
#include "search/think.h"

namespace {

using CommandTest = DriverTest;

// COMMAND_QUIT comes back in two ways here: from a line that asks to leave, and from a rejected
// line after which handle_command reads on and meets the closed pipe. The last case tells them
// apart: upper-case QUIT followed by force returns COMMAND_DONE, so QUIT was passed over and not
// obeyed.
TEST_F(CommandTest, ReturningLinesAndTheirCodes) {
    const struct {
        const char* text;
        int code;
    } cases[] = {
        {"type\n", COMMAND_SKIPPED},   {"TYPE\n", COMMAND_SKIPPED},  {"Type x\n", COMMAND_SKIPPED},
        {"quit\n", COMMAND_QUIT},      {"quitting\n", COMMAND_QUIT}, {"exit\n", COMMAND_QUIT},
        {"force\n", COMMAND_DONE},     {"gone\n", COMMAND_DONE},     {"white\n", COMMAND_DONE},
        {"black\n", COMMAND_DONE},     {"e2e4\n", COMMAND_DONE},     {"Nf3\n", COMMAND_DONE},
        // Rejected lines lead to the next one, here the end of input.
        {"QUIT\n", COMMAND_QUIT},      {"post\n", COMMAND_QUIT},     {"", COMMAND_QUIT},
        {"QUIT\nforce\n", COMMAND_DONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case needs the start position. Without a new game, Nf3 would arrive with Black to
        // move after the e2e4 case.
        new_game();
        feed(c.text);
        EXPECT_EQ(handle_command(), c.code);
    }
}

// Seven lines, each of which returns, so one handle_command call matches one line. No move is
// played, so White stays to move and the side not to move is Black throughout.
TEST_F(CommandTest, SideCommands) {
    feed("gone\nwhite\nforce\nwhite\ngo\nforce\nblack\n");
    // The engine must start on Black, or the change to White made by the first line would not
    // show.
    ASSERT_EQ(engine_side, BLACK);
    EXPECT_EQ(handle_command(), COMMAND_DONE);  // gone: "go"
    EXPECT_EQ(engine_side, WHITE);
    EXPECT_EQ(handle_command(), COMMAND_DONE);  // white out of force mode: nothing
    EXPECT_EQ(engine_side, WHITE);
    EXPECT_EQ(handle_command(), COMMAND_DONE);
    // -1 is force mode: the engine plays neither side.
    EXPECT_EQ(engine_side, -1);
    EXPECT_EQ(handle_command(), COMMAND_DONE);  // white in force mode: the side not to move
    EXPECT_EQ(engine_side, BLACK);
    EXPECT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(engine_side, WHITE);
    EXPECT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(handle_command(), COMMAND_DONE);  // black acts like white
    EXPECT_EQ(engine_side, BLACK);
    EXPECT_EQ(pos.side_to_move, WHITE);
}

// Settings lines do not return; the reader goes straight on to the next line. The force after each
// one gives handle_command a place to stop, so that every setting can be checked before the next
// line changes it.
TEST_F(CommandTest, SettingsCommands) {
    feed("post\nforce\nnopo\nforce\nsd 100\nforce\nsd 5\nforce\nsd\nforce\nsd -2\nforce\n"
         "level 40 5 3\nforce\nlevel 40 0:30 7\nforce\nlevel\nforce\n");
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(settings.post_thinking, 1);
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(settings.post_thinking, 0);
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    // The depth is capped from above, 100 becoming 64, but there is no matching lower limit: the
    // -2 further down is stored as it is. A bare sd leaves the last depth alone.
    EXPECT_EQ(settings.max_depth, 64);
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(settings.max_depth, 5);
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(settings.max_depth, 5);
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(settings.max_depth, -2);
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(level_increment, 3);
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    // The numbers are read in order: 40, then 0, then the colon stops the third. The 7 is never
    // reached, and the 3 from the previous level line stays.
    EXPECT_EQ(level_increment, 3) << "the reading stops at the colon";
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(level_increment, 3);
}

// The expected budgets fit the clock divided by 40 less game_ply: 30000 / 40 = 750 at ply 0, and
// 4000 / 38 = 105 in whole numbers at ply 2.
TEST_F(CommandTest, TimeSetsTheBudget) {
    feed("time 30000\nforce\ntime\nforce\ne2e4\ne7e5\ntime 4000\nforce\ntime\nforce\ntime 40\nforce\n");
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(my_time, 30000);
    EXPECT_EQ(settings.move_time_budget, 750);
    // Spoil the budget, so that finding 750 again proves the bare time line computed it anew.
    settings.move_time_budget = 1;
    ASSERT_EQ(handle_command(), COMMAND_DONE);  // no number: recomputed from my_time
    EXPECT_EQ(settings.move_time_budget, 750);
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    ASSERT_EQ(pos.game_ply, 2);
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(settings.move_time_budget, 4000 / 38);
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(settings.move_time_budget, 4000 / 38);
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    // A very short clock does not follow the division, which would give 40 / 38 = 1. The result is
    // 50 below the clock and may be negative; a clock of 100 likewise gives 50 in
    // NewResetsTheGame.
    EXPECT_EQ(settings.move_time_budget, -10);
}

// The name ends at the first blank, and a bare name line keeps the earlier one. A word of 100
// letters is cut to 59.
TEST_F(CommandTest, NameIsOneBoundedWord) {
    feed("name Alice Smith\nforce\nname\nforce\nname " + std::string(100, 'z') + "\nforce\n");
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_STREQ(opponent_name, "Alice");
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_STREQ(opponent_name, "Alice");
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(std::string(opponent_name), std::string(59, 'z'));
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Three greetings for three lines: the bare name line greets again, with the name kept from
    // before.
    EXPECT_EQ(out, "tellics say Hello, Alice. I wish us a good game!\n"
                   "tellics say Hello, Alice. I wish us a good game!\n"
                   "tellics say Hello, " + std::string(59, 'z') + ". I wish us a good game!\n");
}

// Plies run 1, 2, 3 for the moves, 2 after undo and 0 after remove. The remaining three take-backs
// find too little history and are rejected, so a single call carries on to force.
TEST_F(CommandTest, MovesUndoAndRemove) {
    feed("e2e4\ne7e5\ng1f3\nundo\nremove\nremove\nundo\nundo\nforce\n");
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(pos.game_ply, 1);
    EXPECT_EQ(pos.side_to_move, BLACK);
    EXPECT_EQ(pos.board[E4], PAWN);
    EXPECT_EQ(pos.board[E2], EMPTY);
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    ASSERT_EQ(pos.game_ply, 3);
    ASSERT_EQ(handle_command(), COMMAND_DONE);  // undo: one back, side flipped
    EXPECT_EQ(pos.game_ply, 2);
    EXPECT_EQ(pos.side_to_move, WHITE);
    EXPECT_EQ(pos.board[G1], KNIGHT);
    ASSERT_EQ(handle_command(), COMMAND_DONE);  // remove: two back, side kept
    EXPECT_EQ(pos.game_ply, 0);
    EXPECT_EQ(pos.side_to_move, WHITE);
    EXPECT_EQ(pos.board[E2], PAWN);
    EXPECT_EQ(pos.board[E7], -PAWN);
    // remove and undo with nothing to take back are rejected: the next line.
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    // COMMAND_DONE alone would not say which line returned. Force mode does, as force is the only
    // line in this input that sets it.
    EXPECT_EQ(engine_side, -1) << "remove, undo and undo were passed over to force";
    EXPECT_EQ(pos.game_ply, 0);
}

TEST_F(CommandTest, TakeBackReentersTheBook) {
    settings.book_enabled = 0;
    // SetUp has already started a game with the default settings, so the changed setting needs a
    // new game to take effect.
    new_game();
    ASSERT_EQ(book.in_book, 0);
    feed("e2e4\nundo\n");
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(book.in_book, 0);
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    // book_enabled is still 0, so the 1 comes from the take-back itself and not from the setting.
    EXPECT_EQ(book.in_book, 1);
}

// Everything from edit to the dot is consumed inside one handle_command call, which returns only
// at force. Bad squares, a missing square and an unknown piece letter are dropped without ending
// edit mode.
TEST_F(CommandTest, EditPlacesOnlyRealSquares) {
    feed("edit\n#\nKe1\nQd1\nPi1\nPz9\nPa0\nP\nXb2\nc\nke8\nnb8\n.\nforce\n");
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    int pieces = 0;
    // Counting the whole board catches a stray piece on any square, not just on those named below.
    for (int s = A1; s <= H8; s++) pieces += pos.board[s] != EMPTY;
    EXPECT_EQ(pieces, 4);
    EXPECT_EQ(pos.board[E1], KING);
    EXPECT_EQ(pos.board[D1], QUEEN);
    EXPECT_EQ(pos.board[E8], -KING);
    EXPECT_EQ(pos.board[B8], -KNIGHT);
    // Squares are numbered rank * 8 + file, so an unchecked file i (8) on rank 1 (0) would give 8,
    // which is a2.
    EXPECT_EQ(pos.board[A2], EMPTY) << "Pi1 must not land on a2";
    EXPECT_EQ(pos.castle_word[0], 0x0F);
    EXPECT_EQ(pos.king_square[WHITE], E1);
    EXPECT_EQ(pos.king_square[BLACK], E8);
    EXPECT_EQ(book.in_book, 0);
    EXPECT_EQ(pos.side_to_move, WHITE);
    EXPECT_EQ(pos.game_ply, 0);
}

// The c line, not the case of the letter, decides the colour: Pe4 after c is a black pawn. The
// choice does not outlive its edit, so Pd4 in the second one is white.
TEST_F(CommandTest, EditKeepsTheBoardWithoutHashAndStartsWithWhite) {
    feed("edit\nc\nPe4\n.\nedit\nPd4\n.\nforce\n");
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(pos.board[E4], -PAWN);
    EXPECT_EQ(pos.board[D4], PAWN);
    EXPECT_EQ(pos.board[E1], KING) << "no # line: the rest of the board stays";
    EXPECT_EQ(pos.castle_word[0], 0);
}

TEST_F(CommandTest, EndOfInputEndsEveryRead) {
    feed("edit\nKe1\n");
    EXPECT_EQ(handle_command(), COMMAND_QUIT);
    EXPECT_EQ(handle_command(), COMMAND_QUIT) << "the end of input stays";
    // A fresh feed clears the remembered end of input. None of these three lines returns, so the
    // call runs through them to the new end.
    feed("post\nnew\nhint\n");
    EXPECT_EQ(handle_command(), COMMAND_QUIT);
    // A last line without its newline is still a line.
    feed("e2e4");
    EXPECT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(pos.game_ply, 1);
    EXPECT_EQ(handle_command(), COMMAND_QUIT);
}

TEST_F(CommandTest, LongAndBinaryLines) {
    // The command line is the first 127 characters of a line of at most 254.
    std::string text = std::string(127, ' ') + "force\n";
    text += std::string(254, 'y') + "force\n";
    feed(text);
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(engine_side, -1) << "the split rest of the second line";

    std::string garbage = std::string(10000, 'x') + "\n" + std::string(500, '\0') + "\n";
    // Adds every byte value except the newline, which would break the run: 0x41 gives 0xC1 and
    // 0x41. The 510 bytes also exceed the 254-character limit, so this run is split too.
    for (int c = 0; c < 256; c++)
        if (c != '\n') garbage += static_cast<char>(0x80 | c), garbage += static_cast<char>(c);
    garbage += "\n\xff\xfe\x01\x02\n";
    new_game();
    feed(garbage + "e2e4\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(handle_command(), COMMAND_DONE);
    // Rejected moves are reported on standard error, so an empty capture shows that no garbage was
    // taken for one.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(pos.game_ply, 1);
    EXPECT_EQ(pos.board[E4], PAWN);
}

// Only lines shaped like a move are reported; hello is passed over silently. The board stays
// untouched, and force ends the call.
TEST_F(CommandTest, IllegalMoveLinesOnStandardError) {
    feed("e2e5\ne7e8\nhello\nforce\n");
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Illegal move (no matching move)e2e5\n\nIllegal move (no matching move)e7e8\n\n");
    EXPECT_EQ(pos.game_ply, 0);
}

TEST_F(CommandTest, HintOnlyOutOfBookAfterAMove) {
    feed("hint\nforce\ne2e4\nhint\nforce\n");
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(handle_command(), COMMAND_DONE);  // game ply 0
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    ASSERT_EQ(handle_command(), COMMAND_DONE);  // in book
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    // The game stands at ply 1 as before, since feed replaces only the input. Leaving the book is
    // thus the one change that lets the hint print.
    book.in_book = 0;
    feed("hint\nforce\n");
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Hint: *\n");
}

TEST_F(CommandTest, NewResetsTheGame) {
    feed("e2e4\nlevel 40 5 3\ntime 100\nnew\nforce\n");
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    // Set by hand between the two calls, so that the zeros checked below must come from new.
    mate_announced = 1;
    engine_turn_concluded = 1;
    ASSERT_EQ(handle_command(), COMMAND_DONE);
    EXPECT_EQ(pos.game_ply, 0);
    EXPECT_EQ(pos.side_to_move, WHITE);
    EXPECT_EQ(level_increment, 0);
    EXPECT_EQ(my_time, 30000);
    EXPECT_EQ(settings.move_time_budget, 50) << "new keeps the budget that time set";
    EXPECT_EQ(mate_announced, 0);
    EXPECT_EQ(engine_turn_concluded, 0);
    EXPECT_EQ(book.book_side, -1);
    EXPECT_EQ(book.in_book, 1);
    EXPECT_EQ(pos.board[E2], PAWN);
}

// The mate codes are seen from the engine's side: MATE_SCORE names engine_side as the winner,
// MATED_SCORE its opponent. An unknown code prints nothing.
TEST(AnnounceResult, LinesByCodeAndSide) {
    const struct {
        int code, side;
        const char* text;
    } cases[] = {
        {MATE_SCORE, WHITE, "White mates!\n"},      {MATE_SCORE, BLACK, "Black mates!\n"},
        {MATED_SCORE, WHITE, "Black mates!\n"},     {MATED_SCORE, BLACK, "White mates!\n"},
        {STALEMATE_SCORE, WHITE, "Drawn by Stalemate!\n"},
        {REPETITION_SCORE, BLACK, "draw\nDrawn by repitition!\n"},
        {FIFTY_MOVE_SCORE, WHITE, "draw\nDrawn by 50 moves rule!\n"},
        {12345, WHITE, ""},
    };
    // This is a plain TEST without the fixture, so engine_side has to be put back by hand.
    const int saved = engine_side;
    for (const auto& c : cases) {
        engine_side = c.side;
        ::testing::internal::CaptureStdout();
        announce_result(c.code);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.text) << c.code;
    }
    engine_side = saved;
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Board set-up: derived state, castle words, the board print, piece tables.
#include <cstdio>
#include <string>

#include "board_fixture.h"

namespace {

// Checks what setup_position() derives from the pieces on pos.board, what the board print writes,
// and the constant tables for pieces and promotions. The tests work on the global pos and
// settings, which the fixture's SetUp() prepares with the print turned off. place() and
// start_position() fill the board before they call setup_position(), because castle word and king
// squares are computed from the squares.
class BoardTest : public BoardFixture {};

// Stops short of game_position_changed(), so nothing is printed until a test asks for it.
void start_position() {
    for (int s = 0; s < 64; s++) pos.board[s] = initial_board[s];
    setup_position();
}

TEST_F(BoardTest, StartPositionSetUp) {
    // Stale values are planted first, so that the zeros below can only come from setup_position().
    pos.game_ply = 7;
    pos.castle_word[500] = 0x3F;
    pos.castle_word[HISTORY_SIZE - 1] = 0x3F;
    start_position();
    EXPECT_EQ(pos.game_ply, 0);
    EXPECT_EQ(pos.castle_word[0], 0);
    EXPECT_EQ(pos.king_square[WHITE], E1);
    EXPECT_EQ(pos.king_square[BLACK], E8);
    // The whole castle word history is cleared, not just the first entry.
    EXPECT_EQ(pos.castle_word[500], 0);
    EXPECT_EQ(pos.castle_word[HISTORY_SIZE - 1], 0);
    // The slot before the history proper is the empty move.
    EXPECT_EQ(move_bits(pos.move_history[-1]), 0u);
}

TEST_F(BoardTest, CastleWordFromPlacement) {
    struct Case {
        const char* what;
        std::initializer_list<Placed> pieces;
        int expected;
    };
    // A set bit is a right that is lost: 0x01 for white's h1 side, 0x02 for a1, 0x04 for h8, 0x08
    // for a8. A king off its square loses both, so white gives 0x01 | 0x02 = 0x03 and black 0x0C.
    const Case cases[] = {
        {"all home", {{E1, KING}, {A1, ROOK}, {H1, ROOK}, {E8, -KING}, {A8, -ROOK}, {H8, -ROOK}}, 0x00},
        {"no rook a1", {{E1, KING}, {H1, ROOK}, {E8, -KING}, {A8, -ROOK}, {H8, -ROOK}}, 0x02},
        {"no rook h1", {{E1, KING}, {A1, ROOK}, {E8, -KING}, {A8, -ROOK}, {H8, -ROOK}}, 0x01},
        {"white king off e1", {{F1, KING}, {A1, ROOK}, {H1, ROOK}, {E8, -KING}, {A8, -ROOK}, {H8, -ROOK}}, 0x03},
        {"black king off e8", {{E1, KING}, {A1, ROOK}, {H1, ROOK}, {D8, -KING}, {A8, -ROOK}, {H8, -ROOK}}, 0x0C},
        {"no black rook a8", {{E1, KING}, {A1, ROOK}, {H1, ROOK}, {E8, -KING}, {H8, -ROOK}}, 0x08},
        {"no black rook h8", {{E1, KING}, {A1, ROOK}, {H1, ROOK}, {E8, -KING}, {A8, -ROOK}}, 0x04},
        // A rook of the wrong colour on the corner does not count.
        {"black rook on a1", {{E1, KING}, {A1, -ROOK}, {H1, ROOK}, {E8, -KING}, {A8, -ROOK}, {H8, -ROOK}}, 0x02},
        {"kings only", {{E1, KING}, {E8, -KING}}, 0x0F},
    };
    for (const Case& c : cases) {
        place(c.pieces);
        EXPECT_EQ(pos.castle_word[0], c.expected) << c.what;
    }
}

TEST_F(BoardTest, ClearBoardKeepsKingSquaresAndDropsAllRights) {
    place({{C2, KING}, {G7, -KING}});
    clear_board();
    EXPECT_EQ(pos.castle_word[0], 0x0F);
    EXPECT_EQ(pos.king_square[WHITE], C2);
    EXPECT_EQ(pos.king_square[BLACK], G7);
    for (int s = 0; s < 64; s++) EXPECT_EQ(pos.board[s], EMPTY);
}

TEST_F(BoardTest, LastKingFoundWins) {
    // Squares b1 and g1 are 1 and 6, a8 and c8 are 56 and 58: for both colours the king on the
    // higher square number is the one kept.
    place({{B1, KING}, {G1, KING}, {A8, -KING}, {C8, -KING}});
    EXPECT_EQ(pos.king_square[WHITE], G1);
    EXPECT_EQ(pos.king_square[BLACK], C8);
}

TEST_F(BoardTest, PrintsStartPositionWhenAsked) {
    settings.show_board = 1;
    testing::internal::CaptureStdout();
    start_position();
    game_position_changed();  // what follows a set-up in the game prints the board
    std::fflush(stdout);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed,
              "  r  n  b  q  k  b  n  r\n"
              "  p  p  p  p  p  p  p  p\n"
              "  .  .  .  .  .  .  .  .\n"
              "  .  .  .  .  .  .  .  .\n"
              "  .  .  .  .  .  .  .  .\n"
              "  .  .  .  .  .  .  .  .\n"
              " *P *P *P *P *P *P *P *P\n"
              " *R *N *B *Q *K *B *N *R\n");
}

TEST_F(BoardTest, PrintsNothingWhenOff) {
    settings.show_board = 0;
    start_position();
    testing::internal::CaptureStdout();
    print_board();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(BoardTest, PieceTables) {
    const int values[13] = {-10000, -950, -480, -325, -324, -100, 0, 100, 324, 325, 480, 950, 10000};
    // Codes run from -6 to 6, so piece_value takes negative indices; values[] is shifted by 6,
    // which puts the pawn (1) at values[7] = 100.
    for (int code = -KING; code <= KING; code++) EXPECT_EQ(piece_value[code], values[code + 6]) << code;
    EXPECT_EQ(std::string(piece_chars), " pnbrqk");
    // The black letters and their NUL fill 0 to 7, so the white ones start at 8.
    EXPECT_EQ(std::string(piece_chars + 8), ".PNBRQK");
    EXPECT_EQ(piece_letter(-QUEEN), 'q');
    EXPECT_EQ(piece_letter(EMPTY), '.');
    EXPECT_EQ(piece_letter(KNIGHT), 'N');
    EXPECT_EQ(piece_letter(7), '?');
    EXPECT_EQ(piece_letter(-7), '?');
}

TEST_F(BoardTest, MoveRecordSixtyFourBitView) {
    Move m{E2, E4, PAWN, 0, 0, 0, MOVE_DOUBLE_PUSH};
    // From the low byte up: E2 = 12 = 0x0C, E4 = 28 = 0x1C, PAWN = 1, three zero fields, then the
    // flags with 0x10 in the seventh byte.
    EXPECT_EQ(move_bits(m), 0x0010'0000'0001'1C0CULL);
    Move back = move_from_bits(move_bits(m));
    EXPECT_TRUE(same_move(back, m));
    EXPECT_EQ(back.piece, PAWN);
}

TEST_F(BoardTest, PromotionTable) {
    EXPECT_EQ(promotion_piece[0], 0);
    EXPECT_EQ(promotion_piece[MOVE_PROMOTE_KNIGHT], KNIGHT);
    EXPECT_EQ(promotion_piece[MOVE_PROMOTE_ROOK], ROOK);
    EXPECT_EQ(promotion_piece[MOVE_PROMOTE_BISHOP], BISHOP);
    EXPECT_EQ(promotion_piece[MOVE_PROMOTE_QUEEN], QUEEN);
    EXPECT_EQ(promotion_piece[MOVE_PROMOTE_KING], KING);
    int nonzero = 0;
    for (int v : promotion_piece) nonzero += v != 0;
    // Together with the five entries checked above, this proves the rest of the table to be 0.
    EXPECT_EQ(nonzero, 5);
    // Several promotion bits at once name no piece and stay inside the table.
    EXPECT_EQ(promotion_type(MOVE_PROMOTE_QUEEN | MOVE_PROMOTE_KING), 0);
    EXPECT_EQ(promotion_type(MOVE_PROMOTION_MASK), 0);
    EXPECT_EQ(promotion_type(MOVE_PROMOTE_ROOK | MOVE_CAPTURE), ROOK);
}

}  // namespace

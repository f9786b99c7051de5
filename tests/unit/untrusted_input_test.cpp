// Regression tests for faults that fuzzing of the engine's untrusted inputs
// found: edited positions that the rules of chess never produce.
#include <gtest/gtest.h>

#include <cstring>

#include "board/board.h"
#include "board/move.h"
#include "board_fixture.h"
#include "search/quiesce.h"
#include "search_test_util.h"

namespace {

// Sets an edited board from eight ranks, rank 8 first (PNBRQK White, pnbrqk
// Black, "." empty), the way the edit sub-protocol leaves it.
void place_ranks(const char* ranks) {
    for (int i = 0; i < 64; i++) {
        int piece = EMPTY;
        switch (ranks[i]) {
            case 'P': piece = PAWN; break;
            case 'N': piece = KNIGHT; break;
            case 'B': piece = BISHOP; break;
            case 'R': piece = ROOK; break;
            case 'Q': piece = QUEEN; break;
            case 'K': piece = KING; break;
            case 'p': piece = -PAWN; break;
            case 'n': piece = -KNIGHT; break;
            case 'b': piece = -BISHOP; break;
            case 'r': piece = -ROOK; break;
            case 'q': piece = -QUEEN; break;
            case 'k': piece = -KING; break;
            default: break;
        }
        board[(7 - i / 8) * 8 + i % 8] = piece;
    }
    setup_position();
}

// Two black kings (a8 and e8; the set-up names the last one found, e8) and one
// white king.
constexpr const char* DOUBLED_KINGS = "k...k..." "........" "........" "........"
                                      "........" "........" "........" "....K...";

// Black's king square pointed at whichever king the search moved last: the
// take-back of a move of the a8 king set it to a8 although it named e8.
using DoubledKingTest = BoardFixture;

TEST_F(DoubledKingTest, EveryKingMoveIsTakenBackToTheSameKingSquare) {
    place_ranks(DOUBLED_KINGS);
    ASSERT_EQ(king_square[BLACK], E8);
    const PositionSnapshot before = PositionSnapshot::take();
    const int count = generate_moves(move_list[0], move_score[0], 0, BLACK);
    int moves_of_a8_king = 0;
    for (int i = 0; i < count; i++) {
        const Move m = move_list[0][i];
        moves_of_a8_king += m.from == A8;
        make_move(m);
        EXPECT_EQ(king_square[BLACK], m.from == E8 ? int(m.to) : int(E8)) << int(m.from) << "-" << int(m.to);
        unmake_move();
        EXPECT_TRUE(PositionSnapshot::take() == before) << int(m.from) << "-" << int(m.to);
    }
    EXPECT_EQ(moves_of_a8_king, 3);
}

// A board crowded with queens (on top of the other pieces, as an edit without
// "#" leaves it): the capture search had no poll and ran for minutes past any
// time budget before the engine could move. It now stops at the first poll.
constexpr const char* CROWDED_QUEENS = "rnbqkbnk" "qqqqqqqq" "q......." "........"
                                       "........" "Q......." "QQQQQQQQ" "KNBQKBNR";

using CrowdedBoardSearchTest = search_test::SearchTest;

TEST_F(CrowdedBoardSearchTest, QuiescenceStopsAtThePollWhenTheTimeIsUp) {
    place_ranks(CROWDED_QUEENS);
    side_to_move = WHITE;
    engine_side = WHITE;
    move_time_budget = 0;
    search_start_cs = now_centis();
    ASSERT_EQ(check_input_and_time(), 1);
    int squares[64];
    std::memcpy(squares, board, sizeof board);

    search_ply = 1;  // below the root, where a depth-0 node goes straight to quiescence
    quiescence(-INF_SCORE, INF_SCORE);
    EXPECT_EQ(stop_search, 1);
    EXPECT_GT(node_count, POLL_INTERVAL);
    EXPECT_LT(node_count, 2 * POLL_INTERVAL);
    EXPECT_EQ(search_ply, 1);
    EXPECT_EQ(game_ply, 0);
    EXPECT_EQ(std::memcmp(squares, board, sizeof board), 0);
}

TEST_F(CrowdedBoardSearchTest, TheEngineStillPlaysALegalMoveInTime) {
    place_ranks(CROWDED_QUEENS);
    side_to_move = WHITE;
    engine_side = WHITE;
    move_time_budget = 0;
    search_start_cs = now_centis();
    testing::internal::CaptureStdout();
    const int code = think();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(game_ply, 1);
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_LT(node_count, 3 * POLL_INTERVAL);
    EXPECT_NE(out.find("1. ... "), std::string::npos) << out;
    // The move made is one of White's legal moves in the edited position.
    const Move made = move_history[0];
    unmake_move();
    side_to_move = WHITE;
    const int count = generate_legal_moves(move_list[0], move_score[0], WHITE);
    bool found = false;
    for (int i = 0; i < count; i++) found = found || same_move(move_list[0][i], made);
    EXPECT_TRUE(found);
}

}  // namespace

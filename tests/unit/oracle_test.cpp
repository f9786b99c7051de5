// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's attack test, generators, legality test, evaluation and
// make/unmake against the board-scanning oracle under tests/oracle, on
// positions reached by random play from varied starts (and their
// colour-flipped twins) and on edited boards.
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "board/random.h"
#include "board_fixture.h"
#include "eval/eval.h"
#include "eval/phase.h"
#include "oracle/differential.h"

namespace {

class OracleTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        seed_random(99);
        init_eval_weights(400);  // weights unlike the base ones, so every term counts
    }
};

const std::vector<std::string> start_fens = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/4p3/8/3QQ3/3qq3/8/4P3/4K3 w - - 0 1",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
};

// Checks every position of a few random games from each start and its twin.
void check_random_games(int games, int plies) {
    std::mt19937 random(2024);
    for (const std::string& start : start_fens) {
        char twin[128];
        ASSERT_TRUE(mirror_fen(start.c_str(), twin, sizeof twin)) << start;
        for (const std::string& fen : {start, std::string(twin)}) {
            for (int game = 0; game < games; game++) {
                ASSERT_TRUE(load_fen(fen.c_str())) << fen;
                for (int ply = 0; ply < plies; ply++) {
                    evaluation.game_phase = ply % 4;
                    const std::string difference = oracle::engine_differs_from_oracle();
                    ASSERT_EQ(difference, "") << fen << " game " << game << " ply " << ply;
                    const int count = generate_legal_moves(move_list[0], pos.side_to_move);
                    if (count == 0) break;
                    make_move(move_list[0][random() % count]);
                }
            }
        }
    }
}

TEST_F(OracleTest, RandomGamesAgreeWithTheOracle) { check_random_games(3, 60); }

// Pinned pieces, checks of every kind (double check, a pinned piece that could
// take the checker, en passant out of check and into a discovered one),
// castling through attacked squares, adjacent kings, pawns on their last
// ranks, a king missing from the square pos.king_square names.
TEST_F(OracleTest, EditedBoardsAgreeWithTheOracle) {
    for (const char* fen :
         {"4k3/8/8/1b6/8/3N4/8/5K2 w - - 0 1", "8/8/8/K2R3q/8/8/8/7k w - - 0 1", "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1",
          "8/8/8/8/k7/8/2p5/1N1K4 w - - 0 1", "8/8/8/KPp4r/8/8/8/7k w - c6 0 1", "7k/8/8/8/r3K3/8/8/8 w - - 0 1",
          "4k3/8/8/8/8/5n2/3PPq2/4K3 w - - 0 1", "4k3/4r3/8/8/1b6/8/3R4/4K3 w - - 0 1",
          "8/8/8/2k5/3Pp3/8/8/7K b - d3 0 1", "8/8/8/K2pP2q/8/8/8/7k w - d6 0 1", "4k3/8/8/8/q7/8/8/R3K2R w KQ - 0 1",
          "r3k2r/8/8/8/8/8/8/R3K1R1 b kq - 0 1", "7k/8/8/8/7b/8/4R3/r3K3 w - - 0 1",
          "4k3/8/8/8/8/3n4/8/r3K3 w - - 0 1", "qqqqkqqq/pppppppp/8/8/8/8/PPPPPPPP/QQQQKQQQ w - - 0 1",
          "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "1n2k3/P7/8/8/8/8/7p/4K1N1 b - - 0 1"}) {
        ASSERT_TRUE(load_fen(fen)) << fen;
        EXPECT_EQ(oracle::engine_differs_from_oracle(), "") << fen;
    }
    // Adjacent kings, and pawns on their first and last ranks: no loader
    // takes them, but the generators still agree on such boards.
    for (const char* fen : {"8/8/8/3kK3/8/8/8/8 w", "P3k2P/8/8/8/8/8/8/p3K2p b", "P6p/pP4Pp/8/3Kk3/8/8/Pp4pP/p6P w",
                            "8/8/8/8/8/2nkn3/2NKN3/8 w"}) {
        EXPECT_EQ(load_fen(fen), 0) << fen;
        place_fen(fen);
        EXPECT_EQ(oracle::engine_differs_from_oracle(), "") << fen;
    }
    // Two kings of one colour; no white king, with a rook on the square
    // pos.king_square[WHITE] still names; more moves than a row holds, in check.
    place({{A8, KING}, {B1, KING}, {H8, -KING}, {D5, -ROOK}});
    EXPECT_EQ(oracle::engine_differs_from_oracle(), "");
    place({{A1, KING}, {C1, KING}, {A2, ROOK}, {A8, -KING}, {H1, -KING}, {E5, -BISHOP}});
    EXPECT_EQ(oracle::engine_differs_from_oracle(), "");
    place({{E1, KING}, {E8, -KING}});
    place({{E1, ROOK}, {A1, -ROOK}, {E8, -KING}, {H5, -BISHOP}});
    ASSERT_EQ(pos.king_square[WHITE], E1);
    EXPECT_EQ(oracle::engine_differs_from_oracle(), "");
    place({{A1, KING}, {B3, -KNIGHT}, {H5, -KING}, {C1, QUEEN}, {D1, QUEEN}, {G1, QUEEN}, {H1, QUEEN}, {A2, QUEEN},
           {F2, QUEEN}, {H3, QUEEN}, {B4, QUEEN}, {H4, QUEEN}, {B5, QUEEN}, {E5, QUEEN}, {C6, QUEEN}, {H6, QUEEN},
           {A7, QUEEN}, {F7, QUEEN}, {H7, QUEEN}, {C8, QUEEN}, {D8, QUEEN}, {G8, QUEEN}});
    ASSERT_EQ(generate_moves(move_list[1], WHITE), MAX_MOVES);
    EXPECT_EQ(oracle::engine_differs_from_oracle(), "");
}

// Line pieces and pawns scattered at random put every kind of blocker on
// every line, edges and short diagonals included; the evaluation and its
// bounds follow the board written directly once the sets are collected.
TEST_F(OracleTest, ScatteredLinePiecesEvaluateAsTheOracle) {
    std::mt19937 random(77);
    const int codes[] = {BISHOP, ROOK, QUEEN, PAWN, -BISHOP, -ROOK, -QUEEN, -PAWN};
    long long bounds_width = 0;
    for (int trial = 0; trial < 3000; trial++) {
        for (int& square : pos.board) square = EMPTY;
        const int pieces = 1 + static_cast<int>(random() % 24);
        for (int i = 0; i < pieces; i++) pos.board[random() % 64] = codes[random() % 8];
        pos.side_to_move = static_cast<int>(random() % 2);
        collect_position_sets();
        const int score = oracle::evaluate();
        ASSERT_EQ(evaluate(), score) << "trial " << trial;
        int low, high;
        evaluation_bounds(low, high);
        ASSERT_LE(low, score) << "trial " << trial;
        ASSERT_GE(high, score) << "trial " << trial;
        bounds_width += high - low;
    }
    EXPECT_GT(bounds_width, 0);  // the line pieces' control is not fixed by the squares
}

// With a window, evaluate may stop once the line pieces so far settle which
// side of the window the score is on: inside the window it is exact, at or
// above beta it is a bound between beta and the score, at or below alpha (and
// below beta) one between the score and alpha. Windows on every side of the
// score, narrow, wide and inverted, on boards where the line pieces decide.
TEST_F(OracleTest, WindowedEvaluationIsExactInsideAndABoundOutside) {
    std::mt19937 random(78);
    const int codes[] = {BISHOP, ROOK, QUEEN, PAWN, KNIGHT, -BISHOP, -ROOK, -QUEEN, -PAWN, -KNIGHT};
    const int offsets[] = {-400, -60, -1, 0, 1, 60, 400};
    long long early = 0;  // windowed scores that differ from the exact one
    for (int trial = 0; trial < 1500; trial++) {
        for (int& square : pos.board) square = EMPTY;
        const int pieces = 1 + static_cast<int>(random() % 20);
        for (int i = 0; i < pieces; i++) pos.board[random() % 64] = codes[random() % 10];
        pos.side_to_move = static_cast<int>(random() % 2);
        collect_position_sets();
        const int exact = evaluate();
        ASSERT_EQ(exact, oracle::evaluate()) << "trial " << trial;
        for (int a : offsets) {
            for (int b : offsets) {
                const int alpha = exact + a, beta = exact + b;
                const int score = evaluate(alpha, beta);
                SCOPED_TRACE("trial " + std::to_string(trial) + " window " + std::to_string(alpha) + ".." +
                             std::to_string(beta) + " exact " + std::to_string(exact));
                if (exact >= beta) {
                    ASSERT_GE(score, beta);
                    ASSERT_LE(score, exact);
                } else if (exact <= alpha) {
                    ASSERT_GE(score, exact);
                    ASSERT_LE(score, alpha);
                    ASSERT_LT(score, beta);
                } else {
                    ASSERT_EQ(score, exact);
                }
                early += score != exact;
            }
        }
    }
    EXPECT_GT(early, 0);  // some windows are settled before the last line piece
}

// New weights reach the evaluation through build_eval_tables, which also
// sums the position's piece terms again.
TEST_F(OracleTest, EvaluationFollowsRebuiltWeights) {
    ASSERT_TRUE(load_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"));
    init_eval_weights(0);
    const int before = evaluate();
    EXPECT_EQ(before, oracle::evaluate());
    for (int& w : evaluation.white_attack_weight) w += 1;
    build_eval_tables();
    EXPECT_EQ(evaluate(), oracle::evaluate());
    EXPECT_NE(evaluate(), before);
    for (int& w : evaluation.white_attack_weight) w = 0;
    for (int& w : evaluation.black_attack_weight) w = 0;
    build_eval_tables();
    EXPECT_EQ(evaluate(), oracle::evaluate());
}

// A value that is no piece code (only a board written directly holds one)
// is in no set but blocks lines and counts as occupied.
TEST_F(OracleTest, ValuesOutsideThePieceCodesAreInNoSet) {
    for (int odd : {7, -7, 127, 128, 257, -129, 65536 + 1, -65536 - 1}) {
        place({{E1, KING}, {E8, -KING}, {A4, ROOK}});
        pos.board[D4] = odd;
        collect_position_sets();
        for (int code = -KING; code <= KING; code++)
            EXPECT_EQ(pos.piece_sets.of(code) & square_bit(D4), 0u) << "value " << odd << " code " << code;
        EXPECT_TRUE(pos.piece_sets.occupied & square_bit(D4)) << "value " << odd;
        EXPECT_TRUE(board_is_ok()) << "value " << odd;
        EXPECT_EQ(is_attacked(E4, BLACK) != 0, oracle::attacked(E4, BLACK)) << "value " << odd;
        pos.board[D4] = EMPTY;
        collect_position_sets();
    }
}

}  // namespace

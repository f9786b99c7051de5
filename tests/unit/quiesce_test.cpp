// SPDX-License-Identifier: GPL-3.0-or-later
// Quiescence search: standing pat, mates at the horizon, illegal captures, and
// the last plies of the per-ply tables.
#include <algorithm>
#include <cstring>

#include "eval/eval.h"
#include "movegen/attack.h"
#include "search/quiesce.h"
#include "search_test_util.h"

using namespace search_test;

namespace {

// White is mated (1. f3 e5 2. g4 Qh4#).
const char* WHITE_MATED = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";

class QuiescenceTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        init_eval_weights(0);
    }
};

}  // namespace

TEST_F(QuiescenceTest, StandsPatAtOrAboveBetaWithoutSearching) {
    load("rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2");  // exd5 is there
    const int stand = evaluate();
    EXPECT_EQ(quiescence(game_search, stand - 10, stand), stand);
    EXPECT_EQ(game_search.node_count, 1);
    game_search.node_count = 0;
    EXPECT_EQ(quiescence(game_search, stand - 30, stand - 20), stand - 20);
    EXPECT_EQ(game_search.node_count, 1);
}

// The main search polls before it enters quiescence: a stop it sets there
// ends the first node at once, before the stand-pat and the captures. Below
// that node only the poll sets it (the crowded-board test of untrusted input
// covers a stop at a poll there).
TEST_F(QuiescenceTest, StopSetBeforeTheFirstNodeEndsItUnsearched) {
    load("rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2");  // exd5 is there
    game_search.stop_search = STOP_NOW;
    EXPECT_EQ(quiescence(game_search, -INF_SCORE, INF_SCORE), -INF_SCORE);
    EXPECT_EQ(game_search.node_count, 1);
    EXPECT_EQ(pv_length[0], 0);

    game_search.stop_search = STOP_NONE;
    game_search.node_count = 0;
    EXPECT_GT(quiescence(game_search, -INF_SCORE, INF_SCORE), -INF_SCORE);
    EXPECT_GE(game_search.node_count, 2);  // exd5 searched
}

TEST_F(QuiescenceTest, QuietPositionGivesTheBetterOfAlphaAndTheEvaluation) {
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const int stand = evaluate();
    EXPECT_EQ(quiescence(game_search, -INF_SCORE, INF_SCORE), stand);
    EXPECT_EQ(quiescence(game_search, stand + 5, INF_SCORE), stand + 5);
    EXPECT_EQ(pv_length[0], 0);
}

TEST_F(QuiescenceTest, MateAtTheHorizonScoresByPly) {
    load(WHITE_MATED);
    search_ply = 3;
    EXPECT_EQ(quiescence(game_search, -100, 100), 3 - INF_SCORE);
    search_ply = 0;
    EXPECT_EQ(quiescence(game_search, -INF_SCORE, INF_SCORE), -INF_SCORE);
}

TEST_F(QuiescenceTest, InCheckSearchesTheEvasionsInsteadOfStandingPat) {
    // The bishop checks along the long diagonal and hits the rook: every
    // evasion loses the rook, so White ends well below its static score.
    load("7k/1R6/8/8/4b3/8/8/7K w - - 0 1");
    ASSERT_TRUE(is_attacked(pos.king_square[WHITE], WHITE));
    const int stand = evaluate();
    const int score = quiescence(game_search, -INF_SCORE, stand);
    EXPECT_LT(score, stand);
    EXPECT_GT(score, -MATE_THRESHOLD);
    EXPECT_GT(game_search.node_count, 2);
}

TEST_F(QuiescenceTest, AllCapturesIllegalMeansStandPatNotMate) {
    // The only capture, Nxd4, leaves the pinned knight's line.
    load("4r2k/8/8/8/3p4/8/4N3/4K3 w - - 0 1");
    const int stand = evaluate();
    EXPECT_EQ(quiescence(game_search, -INF_SCORE, INF_SCORE), stand);
    EXPECT_EQ(game_search.node_count, 1);
}

TEST_F(QuiescenceTest, LastPlyOfTheTablesTakesTheStaticScoreInsideTheWindow) {
    load(WHITE_MATED);
    const int stand = evaluate();
    search_ply = MAX_PLY - 2;
    EXPECT_EQ(quiescence(game_search, -INF_SCORE, INF_SCORE), MAX_PLY - 2 - INF_SCORE);
    search_ply = MAX_PLY - 1;
    EXPECT_EQ(quiescence(game_search, -INF_SCORE, INF_SCORE), stand);
    EXPECT_EQ(quiescence(game_search, stand + 10, stand + 20), stand + 10);
    EXPECT_EQ(quiescence(game_search, stand - 20, stand - 10), stand - 10);
    EXPECT_EQ(pv_length[MAX_PLY - 1], MAX_PLY - 1);
}

TEST_F(QuiescenceTest, DeepCaptureSequencesStayInsideTheTables) {
    // Many captures on both sides, entered a few plies before the end of the
    // tables: the search stops at the last ply and restores the position.
    load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    int before[64];
    std::memcpy(before, pos.board, sizeof pos.board);
    search_ply = MAX_PLY - 6;
    const int score = quiescence(game_search, -INF_SCORE, INF_SCORE);
    EXPECT_GT(score, -INF_SCORE);
    EXPECT_LT(score, INF_SCORE);
    EXPECT_EQ(search_ply, MAX_PLY - 6);
    EXPECT_EQ(pos.side_to_move, WHITE);
    EXPECT_EQ(pos.game_ply, 0);
    EXPECT_EQ(std::memcmp(before, pos.board, sizeof pos.board), 0);
}

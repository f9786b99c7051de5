// SPDX-License-Identifier: GPL-3.0-or-later
// Main search: repetition scores, transposition-table results, mate and
// stalemate below and at the root, the check extension, the last plies of
// the per-ply tables, stopping on the clock, and the marks of root reports.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "search_test_util.h"

using namespace search_test;

namespace {

const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* WHITE_MATED = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
const char* BLACK_STALEMATED = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

class MainSearchTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        init_eval_weights(0);
    }
    const HashEntry& entry(uint64_t key, int side) { return hash.hash_table[side][key & hash.hash_mask]; }
    // Start position after 1. Nf3 Nf6 2. Ng1 Ng8: White to move, the key of game ply 0 again.
    void knights_out_and_back() {
        load(START);
        play(G1, F3);
        play(G8, F6);
        play(F3, G1);
        play(F6, G8);
    }
};

}  // namespace

TEST_F(MainSearchTest, RepetitionCountsAgainstTheEngineWhicheverSideReachesIt) {
    for (int engine : {WHITE, BLACK}) {
        knights_out_and_back();
        game_search.engine_side = engine;
        search_ply = 1;
        game_search.node_count = 0;
        pv_length[1] = 77;
        const int expected = engine == WHITE ? -100 : 100;
        EXPECT_EQ(search(game_search, -INF_SCORE, INF_SCORE, 3), expected);
        EXPECT_EQ(game_search.node_count, 0);  // no node counted, nothing searched
        EXPECT_EQ(pv_length[1], 1);            // the line ends at the repeated position
        EXPECT_EQ(pos.key_history[4], pos.key_history[0]);
    }
}

TEST_F(MainSearchTest, RepetitionWalkStopsAtAMoveWithFlags) {
    knights_out_and_back();
    pos.move_history[1].flags = MOVE_PAWN;  // pretend Black's first move was irreversible
    search_ply = 1;
    game_search.node_count = 0;
    const int score = search(game_search, -INF_SCORE, INF_SCORE, 1);
    EXPECT_GT(game_search.node_count, 0);
    EXPECT_NE(score, -100);
}

TEST_F(MainSearchTest, NoRepetitionTestAtTheRootAndTheRootStores) {
    knights_out_and_back();
    const uint64_t key = position_key();
    search_ply = 0;
    search(game_search, -INF_SCORE, INF_SCORE, 1);
    EXPECT_GT(game_search.node_count, 0);
    EXPECT_EQ(entry(key, WHITE).key, key);
    EXPECT_EQ(entry(key, WHITE).depth, 1);
}

TEST_F(MainSearchTest, TranspositionTableResultsBelowTheRoot) {
    load("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    const uint64_t key = position_key();
    search_ply = 1;
    pv_length[2] = 2;

    // A lower bound at or above beta returns the stored score, not beta.
    store_hash(key, 10, BLACK, 250, HASH_LOWER, 20, Move{});
    EXPECT_EQ(search(game_search, 0, 100, 2), 250);
    // An upper bound at or below alpha returns the stored score.
    store_hash(key, 11, BLACK, -250, HASH_UPPER, 20, Move{});
    EXPECT_EQ(search(game_search, -100, 100, 2), -250);
    // An exact score inside the window is returned; below alpha gives alpha.
    store_hash(key, 12, BLACK, 40, HASH_EXACT, 20, Move{});
    EXPECT_EQ(search(game_search, -100, 100, 2), 40);
    EXPECT_EQ(search(game_search, 50, 100, 2), 50);
    // An exact score above beta returns beta and is kept as a lower bound
    // (the rewrite replaces the entry when the node's depth is the stored one).
    EXPECT_EQ(search(game_search, -100, 30, 12), 30);
    EXPECT_EQ(entry(key, BLACK).bound, HASH_LOWER);
    EXPECT_EQ(entry(key, BLACK).score, 40);
    EXPECT_EQ(entry(key, BLACK).depth, 12);
    // No probe at the root: the stored bound does not decide it.
    search_ply = 0;
    game_search.node_count = 0;
    const int root = search(game_search, -INF_SCORE, INF_SCORE, 1);
    EXPECT_GT(game_search.node_count, 1);
    EXPECT_LT(root, 250);
}

TEST_F(MainSearchTest, MateAndStalemateBelowTheRootAreStoredScores) {
    load(WHITE_MATED);
    uint64_t key = position_key();
    search_ply = 3;
    const Move killer_before = killer[3];
    EXPECT_EQ(search(game_search, -100, 100, 2), 3 - INF_SCORE);
    EXPECT_EQ(entry(key, WHITE).key, key);
    EXPECT_EQ(entry(key, WHITE).bound, HASH_UPPER);
    // Illegal moves never reach the history or killer tables.
    for (int h : history) EXPECT_EQ(h, 0);
    EXPECT_EQ(move_bits(killer[3]), move_bits(killer_before));

    load(BLACK_STALEMATED);
    key = position_key();
    search_ply = 2;
    EXPECT_EQ(search(game_search, -50, 50, 1), 0);
    EXPECT_EQ(entry(key, BLACK).key, key);
    EXPECT_EQ(entry(key, BLACK).bound, HASH_EXACT);
    EXPECT_EQ(entry(key, BLACK).score, 0);
}

TEST_F(MainSearchTest, MateAndStalemateAtTheRootAreResultCodesAndNotStored) {
    load(WHITE_MATED);
    uint64_t key = position_key();
    EXPECT_EQ(search(game_search, -INF_SCORE, INF_SCORE, 3), MATED_SCORE);
    EXPECT_NE(entry(key, WHITE).key, key);

    load(BLACK_STALEMATED);
    key = position_key();
    EXPECT_EQ(search(game_search, -INF_SCORE, INF_SCORE, 3), STALEMATE_SCORE);
    EXPECT_NE(entry(key, BLACK).key, key);
}

TEST_F(MainSearchTest, CheckExtendsTheDepthOfTheNode) {
    // Black is in check from the bishop and has evasions.
    load("4k3/8/8/1B6/8/8/8/4K3 b - - 0 1");
    const uint64_t key = position_key();
    search_ply = 1;
    pv_length[2] = 2;
    search(game_search, -INF_SCORE, INF_SCORE, 1);
    EXPECT_EQ(entry(key, BLACK).key, key);
    EXPECT_EQ(entry(key, BLACK).depth, 2);
}

TEST_F(MainSearchTest, LastPlyOfTheTablesSearchesNoMoves) {
    load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const int stand = evaluate();
    int before[64];
    std::memcpy(before, pos.board, sizeof pos.board);

    search_ply = MAX_PLY - 1;
    EXPECT_EQ(search(game_search, -INF_SCORE, INF_SCORE, 5), stand);
    EXPECT_EQ(search(game_search, stand + 10, stand + 20, 5), stand + 10);
    EXPECT_EQ(search(game_search, stand - 20, stand - 10, 5), stand - 10);

    // One ply earlier the moves are searched, their children at the last ply.
    search_ply = MAX_PLY - 2;
    const int score = search(game_search, -INF_SCORE, INF_SCORE, 3);
    EXPECT_GT(score, -INF_SCORE);
    EXPECT_LT(score, INF_SCORE);
    EXPECT_EQ(search_ply, MAX_PLY - 2);
    EXPECT_EQ(pos.game_ply, 0);
    EXPECT_EQ(std::memcmp(before, pos.board, sizeof pos.board), 0);

    // In check at the last ply: still no move, no mate score.
    load(WHITE_MATED);
    search_ply = MAX_PLY - 1;
    EXPECT_EQ(search(game_search, -INF_SCORE, INF_SCORE, 2), evaluate());
}

TEST_F(MainSearchTest, StopsAtTheFirstPollOnceTheTimeIsUp) {
    load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    settings.move_time_budget = 0;
    search_start_cs = now_centis();
    fresh_context();
    if (!poll_input_and_time(game_search, game_search.poll_budget)) GTEST_SKIP() << "the clock poll is not available yet";
    game_search.stop_search = 0;
    game_search.node_count = 0;
    game_search.next_poll_nodes = POLL_INTERVAL;
    search(game_search, -INF_SCORE, INF_SCORE, 30);
    EXPECT_EQ(game_search.stop_search, 1);
    EXPECT_GT(game_search.node_count, POLL_INTERVAL);
    EXPECT_LT(game_search.node_count, 50 * POLL_INTERVAL);
    EXPECT_EQ(game_search.next_poll_nodes, 2 * POLL_INTERVAL);
    EXPECT_EQ(search_ply, 0);
    EXPECT_EQ(pos.game_ply, 0);
}

// The marks of an iteration go with the next root line reported and are then
// cleared by the search, so later lines of the same iteration carry their own.
TEST_F(MainSearchTest, RootReportsClearTheIterationMarks) {
    load(START);
    settings.post_thinking = 1;
    game_search.failed_low = 1;
    game_search.best_move_changed = 0;
    testing::internal::CaptureStdout();
    search(game_search, -INF_SCORE, INF_SCORE, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(out.substr(at, end - at));
    ASSERT_GE(lines.size(), 2u) << out;  // a later root move improved on the first
    EXPECT_EQ(lines[0][2], '-') << lines[0];
    for (size_t i = 1; i < lines.size(); i++) EXPECT_EQ(lines[i][2], '&') << lines[i];
    EXPECT_EQ(game_search.failed_low, 0);
    EXPECT_EQ(game_search.best_move_changed, 0);
}

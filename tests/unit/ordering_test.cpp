// SPDX-License-Identifier: GPL-3.0-or-later
// Ordering scores, the move picker, the principal-variation update and the
// clearing of the search tables.
#include <algorithm>
#include <climits>
#include <numeric>
#include <random>
#include <vector>

#include "search_test_util.h"

using namespace search_test;

namespace {

constexpr uint64_t NODE_KEY = 0xABCDEF0012345ULL;

Move quiet(int from, int to, int piece) { return Move{uint8_t(from), uint8_t(to), int8_t(piece), 0, 0, 0, 0}; }
Move capture(int from, int to, int piece, int victim) {
    return Move{uint8_t(from), uint8_t(to), int8_t(piece), int8_t(victim), 0, 0, MOVE_CAPTURE};
}

class OrderingTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        settings.hash_bytes = TEST_HASH_BYTES;
        testing::internal::CaptureStderr();
        ASSERT_EQ(init_hash(settings.hash_bytes), 1);
        testing::internal::GetCapturedStderr();
        clear_search_tables();
        search_ply = 0;
        pos.game_ply = 0;  // the previous move is the empty move: its destination is a1
    }
    void TearDown() override {
        EngineFixture::TearDown();
        clear_search_tables();
    }
    std::vector<int> score(const std::vector<Move>& moves) {
        std::vector<int> s(moves.size());
        score_moves(int(moves.size()), moves.data(), s.data(), NODE_KEY, WHITE);
        return s;
    }
};

}  // namespace

TEST_F(OrderingTest, RootTermsAndTheirRanks) {
    const Move pv_move = quiet(G1, F3, KNIGHT);
    const Move hash_move = quiet(B1, C3, KNIGHT);
    const Move killer_move = quiet(F1, C4, BISHOP);
    const Move n_takes_b = capture(E5, D7, KNIGHT, -BISHOP);  // 7 << 17, not a recapture
    const Move p_takes_n = capture(E4, D5, PAWN, -KNIGHT);    // 7 << 17
    const Move b_takes_q = capture(C4, F7, BISHOP, -QUEEN);   // 8 << 17
    const Move k_takes_p = capture(E1, E2, KING, -PAWN);      // 1 << 17
    const Move plain = quiet(A2, A3, PAWN);
    pv[0][0] = pv_move;
    killer[0] = killer_move;
    store_hash(NODE_KEY, 1, WHITE, 0, HASH_EXACT, 20, hash_move);
    history[history_index(plain.from, plain.to)] = 37;

    const std::vector<int> s =
        score({pv_move, hash_move, killer_move, n_takes_b, p_takes_n, b_takes_q, k_takes_p, plain});
    EXPECT_EQ(s[0], 10 * 100000);
    EXPECT_EQ(s[1], 4000000);
    EXPECT_EQ(s[2], 1000);
    EXPECT_EQ(s[3], 7 * 131072);
    EXPECT_EQ(s[4], 7 * 131072);
    EXPECT_EQ(s[5], 8 * 131072);
    EXPECT_EQ(s[6], 1 * 131072);
    EXPECT_EQ(s[7], 37);
    // The hash move outranks every capture; the PV move sits between 7 and 8 << 17.
    EXPECT_GT(s[1], 10 * 131072 + 200000);
    EXPECT_GT(s[0], s[3]);
    EXPECT_LT(s[0], s[5]);
}

TEST_F(OrderingTest, HashMoveNeedsItsKeyAndAMoveCount) {
    const Move m = quiet(B1, C3, KNIGHT);
    store_hash(NODE_KEY, 1, WHITE, 0, HASH_UPPER, 0, m);
    EXPECT_EQ(score({m})[0], 0);  // move count 0: no hash move
    store_hash(NODE_KEY, 2, WHITE, 0, HASH_UPPER, 5, m);
    EXPECT_EQ(score({m})[0], 4000000);
    std::vector<int> s(1);
    score_moves(1, &m, s.data(), NODE_KEY, BLACK);  // the other side's table
    EXPECT_EQ(s[0], 0);
    score_moves(1, &m, s.data(), NODE_KEY + 1 + hash.hash_mask, WHITE);  // same slot, other key
    EXPECT_EQ(s[0], 0);
}

TEST_F(OrderingTest, MoveIdentityIsFromToAndFlags) {
    Move m = quiet(G1, F3, KNIGHT);
    Move stale = m;
    stale.piece = -QUEEN;  // other bytes are not compared
    stale.ep_square = 33;
    killer[0] = stale;
    EXPECT_EQ(score({m})[0], 1000);
    killer[0].flags = MOVE_CAPTURE;
    EXPECT_EQ(score({m})[0], 0);
}

TEST_F(OrderingTest, AllTermsAddUp) {
    const Move m = capture(D4, E5, KNIGHT, -PAWN);
    pv[0][0] = m;
    killer[0] = m;
    store_hash(NODE_KEY, 1, WHITE, 0, HASH_LOWER, 9, m);
    history[history_index(D4, E5)] = 5;
    pos.game_ply = 1;
    pos.move_history[0] = Move{D6, E5, -PAWN, 0, 0, 0, MOVE_PAWN};  // the move that led here ended on e5
    EXPECT_EQ(score({m})[0], 5 + 1000000 + 4000000 + 1000 + 200000 + 5 * 131072);
}

TEST_F(OrderingTest, PvBonusShrinksWithPly) {
    const Move m = quiet(G1, F3, KNIGHT);
    search_ply = 12;
    pv[0][12] = m;
    history[history_index(G1, F3)] = 300;
    const std::vector<int> s = score({m, quiet(A2, A3, PAWN)});
    EXPECT_EQ(s[0], 300 - 200000);
    EXPECT_LT(s[0], s[1]);
    search_ply = 10;
    pv[0][10] = m;
    EXPECT_EQ(score({m})[0], 300);
}

TEST_F(OrderingTest, RecaptureOntoA1AtGamePlyZero) {
    // At game ply 0 the previous move is the empty move, which "ended" on a1.
    const Move onto_a1 = capture(B2, A1, BISHOP, -ROOK);
    const Move elsewhere = capture(B2, C3, BISHOP, -ROOK);
    const std::vector<int> s = score({onto_a1, elsewhere});
    EXPECT_EQ(s[0], 200000 + 7 * 131072);
    EXPECT_EQ(s[1], 7 * 131072);
    int c[2];
    const Move list[2] = {onto_a1, elsewhere};
    score_captures(2, list, c);
    EXPECT_EQ(c[0], 500000 + 7 * 131072);
    EXPECT_EQ(c[1], 7 * 131072);
}

TEST_F(OrderingTest, CaptureListIgnoresHistoryPvHashAndKiller) {
    const Move promotion{B7, B8, PAWN, 0, 0, QUEEN, MOVE_PROMOTE_QUEEN};
    const Move take = capture(C4, F7, BISHOP, -PAWN);
    pv[0][0] = take;
    killer[0] = take;
    history[history_index(C4, F7)] = 99;
    const Move list[2] = {promotion, take};
    int c[2];
    score_captures(2, list, c);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[1], (1 - 3 + 6) * 131072);
}

// The scorers hand the picker its first pick: the first of the highest scores.
TEST_F(OrderingTest, ScorersReturnTheFirstHighestScore) {
    const Move a = quiet(G1, F3, KNIGHT), b = quiet(B1, C3, KNIGHT), c = quiet(E2, E4, PAWN);
    history[history_index(G1, F3)] = 3;
    history[history_index(B1, C3)] = 7;
    history[history_index(E2, E4)] = 7;
    const Move list[3] = {a, b, c};
    int s[3];
    EXPECT_EQ(score_moves(3, list, s, NODE_KEY, WHITE), 1);
    killer[0] = c;
    EXPECT_EQ(score_moves(3, list, s, NODE_KEY, WHITE), 2);
    EXPECT_EQ(score_moves(0, list, s, NODE_KEY, WHITE), 0);

    const Move promotion{B7, B8, PAWN, 0, 0, QUEEN, MOVE_PROMOTE_QUEEN};
    const Move takes_pawn = capture(C4, F7, BISHOP, -PAWN), takes_rook = capture(D1, D8, QUEEN, -ROOK);
    const Move captures[4] = {promotion, takes_pawn, takes_rook, capture(A1, A8, QUEEN, -ROOK)};
    int c4[4];
    EXPECT_EQ(score_captures(4, captures, c4), 2);  // queen takes rook (4 - 5 + 6) twice, over (1 - 3 + 6)
    EXPECT_EQ(score_captures(2, captures, c4), 1);
    EXPECT_EQ(score_captures(1, captures, c4), 0);
    EXPECT_EQ(score_captures(0, captures, c4), 0);
}

TEST_F(OrderingTest, PickerReturnsEachIndexOnceBestFirstFirstOfEquals) {
    int scores[] = {5, -200000, 9, 5, 9, 0};
    std::vector<int> order;
    for (int n = 0; n < 6; n++) order.push_back(pick_best_move(scores, 6));
    EXPECT_EQ(order, (std::vector<int>{2, 4, 0, 3, 5, 1}));
    // Scores of moves not yet picked stay as they are.
    int partial[] = {3, 7, 1};
    EXPECT_EQ(pick_best_move(partial, 3), 1);
    EXPECT_EQ(partial[0], 3);
    EXPECT_EQ(partial[2], 1);
    int equal[] = {4, 4, 4, 4};
    for (int n = 0; n < 4; n++) EXPECT_EQ(pick_best_move(equal, 4), n);
}

// The picker returns the indices in the order of a stable sort by falling
// score, whatever the scores (ties, negative ones, a single move).
TEST(MovePickerTest, FollowsAStableSortByScore) {
    std::mt19937 random(7);
    for (int round = 0; round < 500; round++) {
        const int count = 1 + static_cast<int>(random() % MAX_MOVES);
        std::vector<int> scores(count);
        const int spread = round % 3 == 0 ? 3 : 2000000;  // many ties, or few
        for (int& v : scores) v = static_cast<int>(random() % (2 * spread)) - spread;
        if (round % 7 == 0) scores[random() % count] = INT_MIN + 1;
        if (round % 11 == 0) scores[random() % count] = INT_MAX;

        std::vector<int> expected(count);
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return scores[a] > scores[b]; });

        std::vector<int> working = scores;
        for (int n = 0; n < count; n++) ASSERT_EQ(pick_best_move(working.data(), count), expected[n]) << "round " << round;

        // The searches' picker: lazy picks first, then the sorted rest.
        working = scores;
        const int first = static_cast<int>(std::max_element(scores.begin(), scores.end()) - scores.begin());
        MovePicker picker(working.data(), count, first);
        for (int n = 0; n < count; n++) ASSERT_EQ(picker.next(), expected[n]) << "round " << round << " pick " << n;
    }
}

TEST_F(OrderingTest, UpdatePvCopiesTheChildLine) {
    const Move a = quiet(E2, E4, PAWN), b = quiet(E7, E5, -PAWN), c = quiet(G1, F3, KNIGHT);
    pv[3][3] = b;
    pv[3][4] = c;
    pv_length[3] = 5;
    update_pv(a, 2);
    EXPECT_EQ(pv_length[2], 5);
    EXPECT_TRUE(same_move(pv[2][2], a));
    EXPECT_TRUE(same_move(pv[2][3], b));
    EXPECT_TRUE(same_move(pv[2][4], c));

    // A child that found nothing leaves a one-move line.
    pv[2][3] = c;
    pv_length[3] = 3;
    update_pv(b, 2);
    EXPECT_EQ(pv_length[2], 3);
    EXPECT_TRUE(same_move(pv[2][2], b));
    EXPECT_TRUE(same_move(pv[2][3], c));  // not copied over

    // The deepest row that still has a child row below it.
    pv_length[MAX_PLY - 1] = MAX_PLY - 1;
    update_pv(a, MAX_PLY - 2);
    EXPECT_EQ(pv_length[MAX_PLY - 2], MAX_PLY - 1);
}

TEST_F(OrderingTest, HistoryStopsAtItsCeiling) {
    const Move m = quiet(G1, F3, KNIGHT);
    add_history(m, 7);
    EXPECT_EQ(history[history_index(G1, F3)], 7);
    history[history_index(G1, F3)] = HISTORY_LIMIT - 1;
    add_history(m, 64);
    add_history(m, 64);
    EXPECT_EQ(history[history_index(G1, F3)], HISTORY_LIMIT - 1 + 64);
}

TEST_F(OrderingTest, ClearSearchTablesClearsAllFour) {
    killer[5] = quiet(G1, F3, KNIGHT);
    history[history_index(G1, F3)] = 12;
    pv[7][9] = quiet(G1, F3, KNIGHT);
    pv_length[7] = 12;
    clear_search_tables();
    EXPECT_EQ(move_bits(killer[5]), 0u);
    EXPECT_EQ(history[history_index(G1, F3)], 0);
    EXPECT_EQ(move_bits(pv[7][9]), 0u);
    EXPECT_EQ(pv_length[7], 0);
}

// History windows against copies of the table taken at each opening: random
// changes (some at the ceiling) inside windows nested up to six deep, each
// window's swap showing the table as it was at its opening and swapping
// back, and a window closed without a trace.
TEST_F(OrderingTest, HistoryWindowsGiveTheTableAsItWasAtTheirOpening) {
    std::mt19937 random(2024);
    const auto some_move = [&] {
        // A few squares, so that windows change the same entries again.
        return quiet(int(random() % 6), int(8 + random() % 5), KNIGHT);
    };
    const std::vector<int> empty(std::begin(history), std::end(history));
    struct Open {
        int outer;
        std::vector<int> at_opening;
    };
    std::vector<Open> windows;
    for (int step = 0; step < 20000; step++) {
        const unsigned what = random() % 10;
        if (what < 5) {
            // Now and then a step that takes the entry to its ceiling.
            add_history(some_move(), random() % 50 == 0 ? HISTORY_LIMIT / 3 : 1 + int(random() % 9));
        } else if (what < 7 && windows.size() < 6) {
            Open w{0, std::vector<int>(std::begin(history), std::end(history))};
            ASSERT_TRUE(open_history_window(&w.outer));
            windows.push_back(std::move(w));
        } else if (!windows.empty()) {
            const std::vector<int> now(std::begin(history), std::end(history));
            swap_history_window();
            ASSERT_EQ(std::vector<int>(std::begin(history), std::end(history)), windows.back().at_opening) << step;
            swap_history_window();
            ASSERT_EQ(std::vector<int>(std::begin(history), std::end(history)), now) << step;
            close_history_window(windows.back().outer);
            windows.pop_back();
        }
    }
    while (!windows.empty()) {
        close_history_window(windows.back().outer);
        windows.pop_back();
    }
    // Nothing is left of the windows: a new one swaps nothing.
    int outer;
    ASSERT_TRUE(open_history_window(&outer));
    const std::vector<int> now(std::begin(history), std::end(history));
    swap_history_window();
    EXPECT_EQ(std::vector<int>(std::begin(history), std::end(history)), now);
    close_history_window(outer);
    EXPECT_NE(now, empty);
}

// When hash_move_scored_first says so, the hash move has the unique highest
// score of the whole generated list; with a history entry far above the
// hash move's own it says no.
TEST_F(OrderingTest, HashMoveScoredFirstOnlyWhenItIsTheUniqueHighest) {
    testing::internal::CaptureStderr();
    dev_init(TEST_HASH_BYTES);  // the generator's tables
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(load_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"), 1);
    game_position_changed();
    search_ply = 1;
    std::mt19937 random(7);
    Move list[MAX_MOVES];
    int scores[MAX_MOVES];
    const int count = generate_moves(list, pos.side_to_move);
    ASSERT_EQ(count, 48);
    killer[1] = list[3];
    pv[0][1] = list[5];
    int proved = 0;
    for (int round = 0; round < 200; round++) {
        add_history(list[random() % count], 1 + int(random() % 20) * (round < 100 ? 1 : 1000));
        for (int h = 0; h < count; h++) {
            if (!hash_move_scored_first(list[h])) continue;
            proved++;
            ASSERT_EQ(score_node_moves(count, list, scores, &list[h]), h);
            for (int i = 0; i < count; i++) {
                if (i == h) continue;
                ASSERT_LT(scores[i], scores[h]) << round << " " << h << " " << i;
            }
        }
    }
    EXPECT_GT(proved, 0);
    // One entry far above the others: only its move can be proved first.
    add_history(list[0], 12000000);  // three hash move bonuses
    for (int h = 1; h < count; h++) {
        if (history_index(list[h].from, list[h].to) != history_index(list[0].from, list[0].to)) {
            EXPECT_FALSE(hash_move_scored_first(list[h])) << h;
        }
    }
}

// When tactical_move_scored_first says so, the best of the capture list is
// the first highest of the whole list too (the picker's first move), every
// other kind of move below it; much history makes it say no.
TEST_F(OrderingTest, TacticalMoveScoredFirstOnlyWhenItIsTheUniqueHighest) {
    testing::internal::CaptureStderr();
    dev_init(TEST_HASH_BYTES);  // the generator's tables
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(load_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"), 1);
    game_position_changed();
    std::mt19937 random(11);
    Move list[MAX_MOVES], tactical[MAX_MOVES];
    int scores[MAX_MOVES], tactical_scores[MAX_MOVES];
    const int count = generate_moves(list, pos.side_to_move);
    const int captures = generate_captures(tactical, pos.side_to_move);
    ASSERT_EQ(count, 48);
    ASSERT_EQ(captures, 8);
    int proved = 0, refused = 0;
    for (int ply : {1, 4, 12}) {
        search_ply = ply;
        clear_search_tables();
        killer[ply] = list[random() % count];
        pv[0][ply] = list[random() % count];
        for (int round = 0; round < 300; round++) {
            add_history(list[random() % count], 1 + int(random() % 20) * (round < 150 ? 1 : 2000));
            const int best = score_node_moves(captures, tactical, tactical_scores, nullptr);
            if (!tactical_move_scored_first(tactical_scores[best])) {
                refused++;
                continue;
            }
            proved++;
            // The first of the highest; captures may tie with it further on,
            // moves outside the capture list stay below.
            const int first = score_node_moves(count, list, scores, nullptr);
            ASSERT_TRUE(same_move(list[first], tactical[best])) << ply << " " << round;
            for (int i = 0; i < count; i++) {
                if (list[i].flags & (MOVE_CAPTURE | MOVE_PROMOTION_MASK)) continue;
                ASSERT_LT(scores[i], scores[first]) << ply << " " << round << " " << i << " " << int(list[i].from) << "-" << int(list[i].to) << " " << list[i].flags << " first " << first;
            }
        }
    }
    EXPECT_GT(proved, 0);
    EXPECT_GT(refused, 0);
}

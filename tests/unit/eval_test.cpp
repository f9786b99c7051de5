// SPDX-License-Identifier: GPL-3.0-or-later
// Static evaluation: the attack counters against an independent counter, the
// known scores, colour-reflection symmetry, the weight set-up, and pawns on
// their own last rank.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/random.h"
#include "eval_test_board.h"

using namespace eval_test;

namespace {

// The king table as the process starts with it, taken before any test runs
// (the table is constant-initialised; this snapshot is dynamic initialisation).
const std::array<int, 64> king_table_at_start = [] {
    std::array<int, 64> t{};
    std::memcpy(t.data(), evaluation.king_endgame_table, sizeof evaluation.king_endgame_table);
    return t;
}();

// Attack counts and material of one side by plain file/rank stepping, without
// the geometry tables: the reference the counters are checked against. A pawn
// on its own last rank has no square in front and so attacks nothing.
int reference_counts(int side, int counts[64]) {
    int material = 0;
    for (int s = A1; s <= H8; s++) {
        int piece = pos.board[s];
        if (side == WHITE ? piece <= 0 : piece >= 0) continue;
        int kind = piece < 0 ? -piece : piece;
        int f = file_of(s), r = rank_of(s);
        auto add = [&](int df, int dr, int inc, bool slide) {
            for (int ff = f + df, rr = r + dr; ff >= 0 && ff < 8 && rr >= 0 && rr < 8; ff += df, rr += dr) {
                counts[rr * 8 + ff] += inc;
                if (!slide || pos.board[rr * 8 + ff] != EMPTY) break;
            }
        };
        const int diagonal[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
        const int straight[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        const int jumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, 2}, {-2, 1}, {-2, -1}, {-1, -2}};
        switch (kind) {
        case PAWN: {
            int forward = side == WHITE ? 1 : -1;
            add(1, forward, 5, false);
            add(-1, forward, 5, false);
            material += 100;
            break;
        }
        case KNIGHT:
            for (auto& j : jumps) add(j[0], j[1], 3, false);
            material += 324;
            break;
        case BISHOP:
            for (auto& d : diagonal) add(d[0], d[1], 3, true);
            material += 325;
            break;
        case ROOK:
            for (auto& d : straight) add(d[0], d[1], 3, true);
            material += 480;
            break;
        case QUEEN:
            for (auto& d : diagonal) add(d[0], d[1], 1, true);
            for (auto& d : straight) add(d[0], d[1], 1, true);
            material += 950;
            break;
        case KING:
            for (auto& d : diagonal) add(d[0], d[1], 1, false);
            for (auto& d : straight) add(d[0], d[1], 1, false);
            break;
        }
    }
    return material;
}

// Positions of every kind: openings, middle games, endings, pieces on edges
// and corners, a crowded board, and pawns standing on their own last rank.
const std::vector<std::string> sample_placements = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R",
    "N3k2N/8/8/3Q4/8/8/8/n3K2n",
    "qqqqkqqq/pppppppp/8/8/8/8/PPPPPPPP/QQQQKQQQ",
    "P3k2P/8/8/8/8/8/8/p3K2p",
    "8/8/8/3k4/8/8/8/KQ6",
    "7k/8/8/8/3K4/8/P7/R7",
    "8/8/8/4k3/8/8/2B5/4KNN1",
};

}  // namespace

using EvalTest = EvalFixture;

// The table the process starts with, rank 1 first (the phase-3 tilt may change
// it later; the snapshot is taken before any test).
TEST_F(EvalTest, KingTableStartsCentreHigh) {
    for (int s = A1; s <= H8; s++) EXPECT_EQ(king_table_at_start[s], initial_king_table[s]) << "square " << s;
}

TEST_F(EvalTest, BaseWeightsAreReflectionsWithCentreHigh) {
    for (int s = A1; s <= H8; s++) {
        EXPECT_EQ(black_attack_weight_base[s], white_attack_weight_base[mirror_square(s)]) << "square " << s;
        EXPECT_EQ(evaluation.white_attack_weight[s], white_attack_weight_base[s]);
        EXPECT_EQ(evaluation.black_attack_weight[s], black_attack_weight_base[s]);
    }
    EXPECT_EQ(white_attack_weight_base[A1], 1);
    EXPECT_EQ(white_attack_weight_base[E4], 3);
    EXPECT_EQ(white_attack_weight_base[D5], 5);
    EXPECT_EQ(white_attack_weight_base[C7], 5);
    EXPECT_EQ(white_attack_weight_base[B8], 4);
    EXPECT_EQ(white_attack_weight_base[H8], 3);
    EXPECT_EQ(black_attack_weight_base[E4], 5);
    EXPECT_EQ(black_attack_weight_base[A1], 3);
}

// Both counters agree square by square with the independent counter; the
// Black counter on the reflected position gives the White counts reflected.
TEST_F(EvalTest, CountersMatchReferenceAndMirrorEachOther) {
    for (const std::string& placement : sample_placements) {
        SCOPED_TRACE(placement);
        place(placement, WHITE);
        int white[64] = {}, black[64] = {}, white_ref[64] = {}, black_ref[64] = {};
        EXPECT_EQ(oracle::count_attacks(1, white), reference_counts(WHITE, white_ref));
        EXPECT_EQ(oracle::count_attacks(-1, black), reference_counts(BLACK, black_ref));
        for (int s = A1; s <= H8; s++) {
            EXPECT_EQ(white[s], white_ref[s]) << "white, square " << s;
            EXPECT_EQ(black[s], black_ref[s]) << "black, square " << s;
        }

        int white_material = oracle::count_attacks(1, std::array<int, 64>{}.data());
        reflect_position();
        int mirrored[64] = {};
        EXPECT_EQ(oracle::count_attacks(-1, mirrored), white_material);
        for (int s = A1; s <= H8; s++) EXPECT_EQ(mirrored[mirror_square(s)], white[s]) << "square " << s;
    }
}

TEST_F(EvalTest, CountersAddToWhatTheCallerPassed) {
    place("8/8/8/8/8/8/8/N7", WHITE);
    int counts[64];
    for (int s = A1; s <= H8; s++) counts[s] = 7;
    EXPECT_EQ(oracle::count_attacks(1, counts), 324);
    for (int s = A1; s <= H8; s++) EXPECT_EQ(counts[s], (s == B3 || s == C2) ? 10 : 7) << "square " << s;
}

// The small geometric cases: a knight in a corner, a king in a corner, and a
// rook whose lines stop at the first occupied square of either colour.
TEST_F(EvalTest, CornerPiecesAndBlockedLines) {
    struct Case {
        const char* placement;
        int side;
        int material;
        std::vector<std::pair<int, int>> nonzero;  // square, count; every other square 0
    };
    const Case cases[] = {
        {"8/8/8/8/8/8/8/N7", WHITE, 324, {{B3, 3}, {C2, 3}}},
        {"7K/8/8/8/8/8/8/8", WHITE, 0, {{H7, 1}, {G7, 1}, {G8, 1}}},
        {"7k/8/8/8/8/8/8/8", BLACK, 0, {{H7, 1}, {G7, 1}, {G8, 1}}},
        // Rook a1, own pawn a3, black knight c1: a2, a3 and b1, c1 counted, nothing behind.
        {"8/8/8/8/8/P7/8/R1n5", WHITE, 580, {{A2, 3}, {A3, 3}, {B1, 3}, {C1, 3}, {B4, 5}}},
        // Queen d4 boxed in by black pieces on every neighbour: 1 on each neighbour only.
        {"8/8/8/2ppp3/2pQp3/2ppp3/8/8", WHITE, 950,
         {{C3, 1}, {D3, 1}, {E3, 1}, {C4, 1}, {E4, 1}, {C5, 1}, {D5, 1}, {E5, 1}}},
        // Black bishop e5 blocked by a white pawn on c3 and its own pawn on f6.
        {"8/8/5p2/4b3/8/2P5/8/8", BLACK, 425,
         {{F6, 3}, {D6, 3}, {C7, 3}, {B8, 3}, {D4, 3}, {C3, 3}, {F4, 3}, {G3, 3}, {H2, 3}, {E5, 5}, {G5, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        place(c.placement, WHITE);
        int counts[64] = {};
        int material = c.side == WHITE ? oracle::count_attacks(1, counts) : oracle::count_attacks(-1, counts);
        EXPECT_EQ(material, c.material);
        int expected[64] = {};
        for (auto [square, count] : c.nonzero) expected[square] = count;
        for (int s = A1; s <= H8; s++) EXPECT_EQ(counts[s], expected[s]) << "square " << s;
    }
}

// A pawn on its own last rank (edited positions only) keeps its material and
// attacks nothing: the counters touch no entry outside the 64 counts, and no
// square on the board either.
TEST_F(EvalTest, PawnOnItsLastRankCountsMaterialOnly) {
    struct Guarded {
        int before[16];
        int counts[64];
        int after[16];
    };
    place("P2P3P/8/8/8/8/8/8/p2p3p", WHITE);
    Guarded white = {}, black = {};
    EXPECT_EQ(oracle::count_attacks(1, white.counts), 300);
    EXPECT_EQ(oracle::count_attacks(-1, black.counts), 300);
    for (const Guarded* g : {&white, &black}) {
        for (int i = 0; i < 16; i++) EXPECT_EQ(g->before[i], 0);
        for (int i = 0; i < 16; i++) EXPECT_EQ(g->after[i], 0);
        for (int s = A1; s <= H8; s++) EXPECT_EQ(g->counts[s], 0) << "square " << s;
    }

    // With the kings added the score is the kings' attacks alone.
    place("P2Pk2P/8/8/8/8/8/8/p2pK2p", WHITE);
    EXPECT_EQ(evaluate(), plain_sum_score());
    int king_only = evaluate();
    place("4k3/8/8/8/8/8/8/4K3", WHITE);
    EXPECT_EQ(evaluate(), king_only);
}

// The scores known for the start position and its first moves.
TEST_F(EvalTest, KnownOpeningScores) {
    struct Case {
        const char* placement;
        int side;
        int score;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", WHITE, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", BLACK, 0},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", BLACK, -57},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", WHITE, 57},
        {"rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R", BLACK, -36},
        {"rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R", WHITE, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        place(c.placement, c.side);
        evaluation.game_phase = detect_phase();
        EXPECT_EQ(evaluation.game_phase, 0);
        EXPECT_EQ(evaluate(), c.score);
    }
}

// Endings where the king term is active: the phase comes from detect_phase.
TEST_F(EvalTest, KnownEndingScores) {
    place("4k3/8/8/8/8/8/8/3QK3", WHITE);
    evaluation.game_phase = detect_phase();
    EXPECT_EQ(evaluation.game_phase, 2);
    EXPECT_EQ(evaluate(), 989);
    int w[64] = {}, b[64] = {};
    EXPECT_EQ(oracle::count_attacks(1, w), 950);
    EXPECT_EQ(oracle::count_attacks(-1, b), 0);
    int white_control = 0, black_control = 0;
    for (int s = A1; s <= H8; s++) {
        white_control += evaluation.white_attack_weight[s] * w[s];
        black_control += evaluation.black_attack_weight[s] * b[s];
    }
    EXPECT_EQ(white_control, 44);
    EXPECT_EQ(black_control, 5);

    place("7k/8/8/8/3K4/8/P7/R7", WHITE);
    evaluation.game_phase = detect_phase();
    EXPECT_EQ(evaluation.game_phase, 1);
    EXPECT_EQ(evaluate(), 662);
    pos.side_to_move = BLACK;
    EXPECT_EQ(evaluate(), -662);
}

// Reflecting ranks, swapping colours and the side to move keeps the score
// whenever the phase comes out equal (the king table is untouched here).
TEST_F(EvalTest, ColourReflectionKeepsTheScore) {
    for (const std::string& placement : sample_placements) {
        for (int side : {WHITE, BLACK}) {
            SCOPED_TRACE(placement + (side == WHITE ? " w" : " b"));
            place(placement, side);
            int phase = detect_phase();
            ASSERT_NE(phase, 3) << "a phase-3 sample would tilt the king table";
            evaluation.game_phase = phase;
            int score = evaluate();
            pos.side_to_move ^= 1;
            EXPECT_EQ(evaluate(), -score) << "swapping the side to move negates the score";
            pos.side_to_move ^= 1;

            reflect_position();
            EXPECT_EQ(detect_phase(), phase);
            EXPECT_EQ(evaluate(), score);
        }
    }
}

// evaluate's single pass gives exactly the plain sums of the counters, with
// random weights and every phase factor.
TEST_F(EvalTest, EvaluateEqualsPlainSums) {
    seed_random(12345);
    init_eval_weights(1000);
    for (const std::string& placement : sample_placements) {
        for (int phase = 0; phase <= 3; phase++) {
            for (int side : {WHITE, BLACK}) {
                SCOPED_TRACE(placement);
                place(placement, side);
                evaluation.game_phase = phase;
                EXPECT_EQ(evaluate(), plain_sum_score()) << "phase " << phase;
            }
        }
    }
}

// Each bump is one next_random() call: square rand() % 64 for White and the same
// square seen from Black's side.
TEST_F(EvalTest, WeightBumpsFollowTheRandomSequence) {
    const int bumps = 300;
    seed_random(7);
    int expected_white[64], expected_black[64];
    std::memcpy(expected_white, white_attack_weight_base, sizeof expected_white);
    std::memcpy(expected_black, black_attack_weight_base, sizeof expected_black);
    for (int i = 0; i < bumps; i++) {
        int s = next_random() % 64;
        expected_white[s]++;
        expected_black[mirror_square(s)]++;
    }
    int next_after_bumps = next_random();

    seed_random(7);
    init_eval_weights(bumps);
    EXPECT_EQ(next_random(), next_after_bumps) << "exactly one next_random() call per bump";
    for (int s = A1; s <= H8; s++) {
        EXPECT_EQ(evaluation.white_attack_weight[s], expected_white[s]) << "square " << s;
        EXPECT_EQ(evaluation.black_attack_weight[s], expected_black[s]) << "square " << s;
        EXPECT_EQ(evaluation.black_attack_weight[mirror_square(s)], evaluation.white_attack_weight[s]) << "tables stay reflections";
    }

    // A later call starts again from the base tables; no bumps for n < 1.
    for (int n : {0, -5}) {
        seed_random(99);
        int first = next_random();
        seed_random(99);
        init_eval_weights(n);
        EXPECT_EQ(next_random(), first) << "no next_random() call for n = " << n;
        for (int s = A1; s <= H8; s++) {
            EXPECT_EQ(evaluation.white_attack_weight[s], white_attack_weight_base[s]);
            EXPECT_EQ(evaluation.black_attack_weight[s], black_attack_weight_base[s]);
        }
    }
}

// A huge bump count saturates the weights instead of letting the sums of
// evaluate overflow (the sanitizer build would flag an overflow here).
TEST_F(EvalTest, HugeBumpCountSaturatesWeights) {
    seed_random(1);
    init_eval_weights(7000000);
    int highest = 0;
    for (int s = A1; s <= H8; s++) {
        EXPECT_LE(evaluation.white_attack_weight[s], MAX_ATTACK_WEIGHT);
        EXPECT_EQ(evaluation.black_attack_weight[mirror_square(s)], evaluation.white_attack_weight[s]);
        if (evaluation.white_attack_weight[s] > highest) highest = evaluation.white_attack_weight[s];
    }
    EXPECT_EQ(highest, MAX_ATTACK_WEIGHT);
    place("qqqqkqqq/qqqqqqqq/8/8/8/8/QQQQQQQQ/QQQQKQQQ", WHITE);
    evaluation.game_phase = 3;
    EXPECT_EQ(evaluate(), plain_sum_score());
}

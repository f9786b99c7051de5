// SPDX-License-Identifier: GPL-3.0-or-later
// Game phase: the phase table, the pawnless rule, and the mating-corner tilt
// of the king table on entry into phase 3.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "eval_test_board.h"

using namespace eval_test;

namespace {

bool table_is_initial() { return std::memcmp(evaluation.king_endgame_table, initial_king_table, sizeof initial_king_table) == 0; }

bool in_group(const int (&group)[12], int s) {
    for (int g : group)
        if (g == s) return true;
    return false;
}

// Checks that the king table is the initial one with sign added on the a1/h8
// triangles and taken from the h1/a8 triangles, every other square unchanged.
void expect_tilted_by(int sign) {
    for (int s = A1; s <= H8; s++) {
        int expected = initial_king_table[s];
        if (in_group(corner_squares_a, s)) expected += sign;
        if (in_group(corner_squares_b, s)) expected -= sign;
        EXPECT_EQ(evaluation.king_endgame_table[s], expected) << "square " << s << ", tilt " << sign;
    }
}

}  // namespace

using PhaseTest = EvalFixture;

TEST_F(PhaseTest, CornerGroupsAreTheFourTriangles) {
    const int a[12] = {0, 1, 2, 8, 9, 16, 47, 54, 55, 61, 62, 63};
    const int b[12] = {5, 6, 7, 14, 15, 23, 40, 48, 49, 56, 57, 58};
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(corner_squares_a[i], a[i]);
        EXPECT_EQ(corner_squares_b[i], b[i]);
    }
}

// The phase by material, tested in the table's order; the pawnless tests
// pass only with no pawn of either colour on the board.
TEST_F(PhaseTest, PhaseByMaterialAndPawns) {
    struct Case {
        const char* placement;
        int phase;
        const char* what;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 0, "start position"},
        {"4k3/8/8/8/8/8/8/3QK3", 2, "queen: 950 is not above 950"},
        {"4k3/8/8/8/8/8/P7/3QK3", 1, "queen and a white pawn"},
        {"4k3/p7/8/8/8/8/8/3QK3", 1, "queen against a black pawn"},
        {"4k3/8/8/8/8/8/8/R3K2R", 0, "two rooks: 960"},
        {"3qk3/8/8/8/8/8/8/R3K3", 2, "queen against rook, no pawns"},
        {"2rrk3/8/8/8/8/8/8/4K3", 0, "black above 950"},
        {"4k3/8/8/8/8/8/8/1N2K1N1", 2, "two knights: 648"},
        {"4k3/8/8/8/8/8/8/2B1KB2", 2, "two bishops: 650"},
        {"4k1n1/8/8/8/8/8/8/2B1KN2", 2, "knight and bishop against a knight"},
        {"4k3/8/8/8/8/8/8/2B1KN2", 3, "knight and bishop against a lone king"},
        {"2b1kn2/8/8/8/8/8/8/4K3", 3, "Black's knight and bishop against a lone king"},
        {"4k3/8/8/8/8/8/P7/2B1KN2", 1, "knight, bishop and pawn against a lone king"},
        {"4k3/p7/8/8/8/8/8/2B1KN2", 1, "knight and bishop against king and pawn"},
        {"2b1kn2/8/8/8/8/8/P7/4K3", 1, "Black's knight and bishop against king and pawn"},
        {"4k3/8/8/8/8/8/8/4K3", 2, "bare kings"},
        {"4k3/8/8/8/8/8/4P3/4K3", 1, "king and pawn against king"},
        {"7k/8/8/8/3K4/8/P7/R7", 1, "rook and pawn"},
        {"3qk3/8/8/8/8/8/8/3QK3", 2, "queen against queen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.placement) + ": " + c.what);
        std::memcpy(evaluation.king_endgame_table, initial_king_table, sizeof initial_king_table);
        evaluation.game_phase = 0;
        place(c.placement, WHITE);
        EXPECT_EQ(detect_phase(), c.phase);
        if (c.phase != 3) {
            EXPECT_TRUE(table_is_initial()) << "only phase 3 may change the king table";
        }
    }
}

// The tilt follows the mating side's bishop: the corners of the bishop's
// colour are lowered (+4 lowers the light corners h1 and a8).
TEST_F(PhaseTest, TiltFollowsTheBishopColour) {
    struct Case {
        const char* placement;
        int sign;
        const char* what;
    };
    const Case cases[] = {
        {"8/8/8/4k3/2B5/8/8/4K1N1", +4, "White, light bishop c4"},
        {"8/8/8/4k3/8/2B5/8/4K1N1", -4, "White, dark bishop c3"},
        {"4k1n1/8/8/8/2b5/8/8/4K3", +4, "Black, light bishop c4"},
        {"4k1n1/8/8/8/8/2b5/8/4K3", -4, "Black, dark bishop c3"},
        {"B3k3/8/8/8/8/8/8/4K1N1", +4, "White, light bishop a8"},
        {"4k3/8/8/8/8/8/8/b3K1n1", -4, "Black, dark bishop a1"},
    };
    for (const Case& c : cases) {
        for (int previous : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.what) + ", previous phase " + std::to_string(previous));
            std::memcpy(evaluation.king_endgame_table, initial_king_table, sizeof initial_king_table);
            evaluation.game_phase = previous;
            place(c.placement, WHITE);
            EXPECT_EQ(detect_phase(), 3);
            expect_tilted_by(c.sign);
        }
    }
    // The named values of the +4 tilt.
    std::memcpy(evaluation.king_endgame_table, initial_king_table, sizeof initial_king_table);
    evaluation.game_phase = 0;
    place("8/8/8/4k3/2B5/8/8/4K1N1", WHITE);
    evaluation.game_phase = detect_phase();
    EXPECT_EQ(evaluation.king_endgame_table[A1], 4);
    EXPECT_EQ(evaluation.king_endgame_table[B1], 5);
    EXPECT_EQ(evaluation.king_endgame_table[B2], 6);
    EXPECT_EQ(evaluation.king_endgame_table[H8], 4);
    EXPECT_EQ(evaluation.king_endgame_table[H1], -4);
    EXPECT_EQ(evaluation.king_endgame_table[G2], -2);
    EXPECT_EQ(evaluation.king_endgame_table[A8], -4);
    EXPECT_EQ(evaluation.king_endgame_table[B7], -2);
    EXPECT_EQ(evaluation.king_endgame_table[D4], 6);
}

// The tilt is applied once per entry into phase 3, never undone, and added
// again on top at a later entry.
TEST_F(PhaseTest, TiltOncePerEntry) {
    place("8/8/8/4k3/2B5/8/8/4K1N1", WHITE);  // light bishop: +4
    evaluation.game_phase = detect_phase();
    ASSERT_EQ(evaluation.game_phase, 3);
    expect_tilted_by(+4);

    EXPECT_EQ(detect_phase(), 3);
    expect_tilted_by(+4);  // phase already 3: unchanged

    place("8/8/8/4k3/2B5/8/8/4KN2", BLACK);  // another phase-3 position, still no new entry
    evaluation.game_phase = detect_phase();
    EXPECT_EQ(evaluation.game_phase, 3);
    expect_tilted_by(+4);

    place("6n1/8/8/4k3/2B5/8/8/4K1N1", WHITE);  // leaves phase 3
    evaluation.game_phase = detect_phase();
    EXPECT_EQ(evaluation.game_phase, 2);
    expect_tilted_by(+4);  // the tilt stays

    place("8/8/8/4k3/2B5/8/8/4K1N1", WHITE);  // enters again: a second +4 on top
    evaluation.game_phase = detect_phase();
    EXPECT_EQ(evaluation.game_phase, 3);
    expect_tilted_by(+8);

    place("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", WHITE);
    evaluation.game_phase = detect_phase();
    EXPECT_EQ(evaluation.game_phase, 0);
    place("8/8/8/4k3/8/2B5/8/4K1N1", WHITE);  // dark bishop: -4 cancels one of them
    evaluation.game_phase = detect_phase();
    EXPECT_EQ(evaluation.game_phase, 3);
    expect_tilted_by(+4);
}

// Entering phase 3 over and over (new games, edits) stacks the tilt, but no
// entry of the king table leaves its bound and the phase-3 score stays far
// from the mate scores.
TEST_F(PhaseTest, StackedTiltsStayBounded) {
    for (int entry = 0; entry < 1000; entry++) {
        place("8/8/8/4k3/2B5/8/8/4K1N1", WHITE);  // light bishop: +4 each entry
        evaluation.game_phase = detect_phase();
        ASSERT_EQ(evaluation.game_phase, 3);
        place("6n1/8/8/4k3/2B5/8/8/4K1N1", WHITE);  // leave phase 3 again
        evaluation.game_phase = detect_phase();
    }
    for (int s = A1; s <= H8; s++) {
        if (in_group(corner_squares_a, s)) EXPECT_EQ(evaluation.king_endgame_table[s], 100) << "square " << s;
        else if (in_group(corner_squares_b, s)) EXPECT_EQ(evaluation.king_endgame_table[s], -100) << "square " << s;
        else EXPECT_EQ(evaluation.king_endgame_table[s], initial_king_table[s]) << "square " << s;
    }
    place("8/8/8/8/8/8/8/K1BN3k", WHITE);  // lone king on a dark corner square
    evaluation.game_phase = detect_phase();
    ASSERT_EQ(evaluation.game_phase, 3);
    init_eval_weights(0);
    EXPECT_LT(evaluate(), MATE_THRESHOLD);
    EXPECT_GT(evaluate(), -MATE_THRESHOLD);
}

// In phase 3 the evaluation prefers the lone king in a corner of the
// bishop's colour for the mating side: 45 per table unit, 8 units apart.
TEST_F(PhaseTest, LoneKingIsDrivenToTheBishopColourCorner) {
    struct Case {
        const char* lone_in_light_corner;  // lone king on h1
        const char* lone_in_dark_corner;   // lone king on a1
        int mating_side;
    };
    const Case cases[] = {
        {"8/8/8/8/2BKN3/8/8/7k", "8/8/8/8/2BKN3/8/8/k7", WHITE},  // light bishop c4
        {"8/8/8/8/2bkn3/8/8/7K", "8/8/8/8/2bkn3/8/8/K7", BLACK},  // light bishop c4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lone_in_light_corner);
        std::memcpy(evaluation.king_endgame_table, initial_king_table, sizeof initial_king_table);
        evaluation.game_phase = 0;
        place(c.lone_in_light_corner, c.mating_side);
        evaluation.game_phase = detect_phase();
        ASSERT_EQ(evaluation.game_phase, 3);
        int in_light_corner = evaluate();
        place(c.lone_in_dark_corner, c.mating_side);
        ASSERT_EQ(detect_phase(), 3);
        int in_dark_corner = evaluate();
        EXPECT_EQ(in_light_corner - in_dark_corner, 45 * 8);
    }
}

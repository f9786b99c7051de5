// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry tables: spot checks of the fixed orders, totals, and that no entry
// crosses a board edge.
#include <cstdlib>
#include <random>
#include <vector>

#include "board_fixture.h"
#include "movegen/bitboard.h"
#include "movegen/geometry.h"

namespace {

class GeometryTest : public BoardFixture {};

// Slot 0 of a table row holds the number of squares and the squares follow from slot 1, so
// ray[D4][DIR_WEST] starts 3, 26, 25, 24 and comes back as {26, 25, 24}. A count of 0 gives an
// empty vector.
std::vector<int> line(int s, int d) { return std::vector<int>(ray[s][d] + 1, ray[s][d] + 1 + ray[s][d][0]); }
std::vector<int> kings(int s) { return std::vector<int>(king_targets[s] + 1, king_targets[s] + 1 + king_targets[s][0]); }
std::vector<int> knights(int s) {
    return std::vector<int>(knight_targets[s] + 1, knight_targets[s] + 1 + knight_targets[s][0]);
}
using V = std::vector<int>;

TEST_F(GeometryTest, CornerA1) {
    EXPECT_EQ(line(A1, DIR_EAST), (V{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(line(A1, DIR_NORTH), (V{8, 16, 24, 32, 40, 48, 56}));
    EXPECT_EQ(line(A1, DIR_NORTHEAST), (V{9, 18, 27, 36, 45, 54, 63}));
    for (int d : {DIR_WEST, DIR_SOUTH, DIR_NORTHWEST, DIR_SOUTHWEST, DIR_SOUTHEAST}) EXPECT_EQ(ray[A1][d][0], 0);
    // Vector equality compares order as well as content. King steps run clockwise from east to
    // south, west and north, except that northeast comes straight after east; the corner keeps
    // that order and drops the steps that leave the board.
    EXPECT_EQ(kings(A1), (V{1, 9, 8}));
    EXPECT_EQ(knights(A1), (V{17, 10}));
}

TEST_F(GeometryTest, CornerH8) {
    EXPECT_EQ(line(H8, DIR_WEST), (V{62, 61, 60, 59, 58, 57, 56}));
    EXPECT_EQ(line(H8, DIR_SOUTH), (V{55, 47, 39, 31, 23, 15, 7}));
    EXPECT_EQ(line(H8, DIR_SOUTHWEST), (V{54, 45, 36, 27, 18, 9, 0}));  // ends on a1, a real square
    EXPECT_EQ(kings(H8), (V{55, 54, 62}));
    EXPECT_EQ(knights(H8), (V{53, 46}));
}

TEST_F(GeometryTest, CornersH1AndA8) {
    EXPECT_EQ(line(H1, DIR_NORTH), (V{15, 23, 31, 39, 47, 55, 63}));
    EXPECT_EQ(line(H1, DIR_WEST), (V{6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(line(H1, DIR_NORTHWEST), (V{14, 21, 28, 35, 42, 49, 56}));
    for (int d : {DIR_EAST, DIR_SOUTH, DIR_NORTHEAST, DIR_SOUTHWEST, DIR_SOUTHEAST}) EXPECT_EQ(ray[H1][d][0], 0);
    EXPECT_EQ(kings(H1), (V{6, 14, 15}));
    EXPECT_EQ(knights(H1), (V{22, 13}));

    EXPECT_EQ(line(A8, DIR_EAST), (V{57, 58, 59, 60, 61, 62, 63}));
    EXPECT_EQ(line(A8, DIR_SOUTH), (V{48, 40, 32, 24, 16, 8, 0}));
    EXPECT_EQ(line(A8, DIR_SOUTHEAST), (V{49, 42, 35, 28, 21, 14, 7}));
    EXPECT_EQ(kings(A8), (V{57, 49, 48}));
    EXPECT_EQ(knights(A8), (V{50, 41}));
}

TEST_F(GeometryTest, CentreD4) {
    EXPECT_EQ(line(D4, DIR_EAST), (V{28, 29, 30, 31}));
    EXPECT_EQ(line(D4, DIR_NORTH), (V{35, 43, 51, 59}));
    EXPECT_EQ(line(D4, DIR_WEST), (V{26, 25, 24}));
    EXPECT_EQ(line(D4, DIR_SOUTH), (V{19, 11, 3}));
    EXPECT_EQ(line(D4, DIR_NORTHEAST), (V{36, 45, 54, 63}));
    EXPECT_EQ(line(D4, DIR_NORTHWEST), (V{34, 41, 48}));
    EXPECT_EQ(line(D4, DIR_SOUTHWEST), (V{18, 9, 0}));
    EXPECT_EQ(line(D4, DIR_SOUTHEAST), (V{20, 13, 6}));
    // No step from d4 (27) leaves the board, so this row shows the full order as offsets: +1, +9,
    // -7, -8, -9, -1, +7, +8.
    EXPECT_EQ(kings(D4), (V{28, 36, 20, 19, 18, 26, 34, 35}));
    // Full knight order as offsets from 27: +17, +10, -6, -15, then the westward jumps +15, +6,
    // -10, -17.
    EXPECT_EQ(knights(D4), (V{44, 37, 21, 12, 42, 33, 17, 10}));
}

TEST_F(GeometryTest, Totals) {
    int orthogonal = 0, diagonal = 0, king = 0, knight = 0;
    for (int s = 0; s < 64; s++) {
        // Relies on the four orthogonal codes being consecutive, as the next loop does for the
        // diagonal ones.
        for (int d = DIR_EAST; d <= DIR_SOUTH; d++) orthogonal += ray[s][d][0];
        for (int d = DIR_NORTHEAST; d <= DIR_SOUTHEAST; d++) diagonal += ray[s][d][0];
        king += king_targets[s][0];
        knight += knight_targets[s][0];
    }
    // A rook on an empty board reaches 14 squares from anywhere: 64 * 14 = 896.
    EXPECT_EQ(orthogonal, 896);
    EXPECT_EQ(diagonal, 560);
    // 4 corners * 3 + 24 other edge squares * 5 + 36 inner squares * 8 = 420.
    EXPECT_EQ(king, 420);
    // 4 * 2 + 8 * 3 + 20 * 4 + 16 * 6 + 16 * 8 = 336.
    EXPECT_EQ(knight, 336);
}

// Every listed square is really one step (or a line of steps) away: file and
// rank distances fit the kind, so nothing wraps around an edge. Unused slots
// hold 0.
TEST_F(GeometryTest, NoEntryCrossesAnEdge) {
    // File and rank change per step, indexed by direction code, so the entries must stay in the
    // order of the DIR_ values.
    const int line_df[8] = {1, 0, -1, 0, 1, -1, -1, 1};
    const int line_dr[8] = {0, 1, 0, -1, 1, 1, -1, -1};
    for (int s = 0; s < 64; s++) {
        for (int d = 0; d < 8; d++) {
            const int n = ray[s][d][0];
            for (int i = 1; i <= n; i++) {
                const int t = ray[s][d][i];
                // The i-th entry must lie exactly i steps out. A ray running east from h1 (7) onto
                // 8 would show a file difference of -7 instead of 1.
                EXPECT_EQ(file_of(t) - file_of(s), line_df[d] * i) << s << " " << d;
                EXPECT_EQ(rank_of(t) - rank_of(s), line_dr[d] * i) << s << " " << d;
            }
            // 0 is also the number of a1, so only the count tells a real entry from an unused
            // slot.
            for (int i = n + 1; i < 9; i++) EXPECT_EQ(ray[s][d][i], 0);
        }
        for (int i = 1; i <= king_targets[s][0]; i++) {
            const int t = king_targets[s][i];
            EXPECT_LE(std::abs(file_of(t) - file_of(s)), 1);
            EXPECT_LE(std::abs(rank_of(t) - rank_of(s)), 1);
            // The two distance checks alone would accept the king's own square.
            EXPECT_NE(t, s);
        }
        for (int i = 1; i <= knight_targets[s][0]; i++) {
            const int t = knight_targets[s][i];
            const int df = std::abs(file_of(t) - file_of(s)), dr = std::abs(rank_of(t) - rank_of(s));
            EXPECT_TRUE((df == 1 && dr == 2) || (df == 2 && dr == 1)) << s << " -> " << t;
        }
        for (int i = king_targets[s][0] + 1; i < 9; i++) EXPECT_EQ(king_targets[s][i], 0);
        for (int i = knight_targets[s][0] + 1; i < 9; i++) EXPECT_EQ(knight_targets[s][i], 0);
    }
    // The loops above trust the count in slot 0 and would pass a row that lists too few squares,
    // so some counts are pinned here.
    EXPECT_EQ(king_targets[H1][0], 3);
    EXPECT_EQ(king_targets[A4][0], 5);
    EXPECT_EQ(knight_targets[B1][0], 3);
    EXPECT_EQ(knight_targets[B2][0], 4);
    EXPECT_EQ(knight_targets[C2][0], 6);
}

}  // namespace

// The square count and the lowest square of a set against a square-by-square
// walk, on the empty, single-square and full sets and random sets of every
// density; the count both with the processor's instruction (where it has
// one) and the portable way.
TEST_F(GeometryTest, SquareCountAndLowestSquareOfSets) {
    // The fixed seed gives the same sets on every run.
    std::mt19937_64 random(5);
    std::vector<Bitboard> sets = {0, ~Bitboard{0}, Bitboard{1}, Bitboard{1} << 63, 0x8000000000000001};
    for (int s = 0; s < 64; s++) sets.push_back(Bitboard{1} << s);
    for (int i = 0; i < 2000; i++) {
        Bitboard b = random();
        // Each AND halves the expected density and each OR fills half of the gaps. At i = 3 about
        // 4 squares remain; at i = 8 about 56 are set.
        for (int thin = i % 4; thin > 0; thin--) b &= random();  // sparser sets too
        for (int thick = i % 3; thick > 0; thick--) b |= random();
        sets.push_back(b);
    }
    // The flag is shared state that selects how squares are counted, so its value is kept for
    // restoring after the loop.
    const bool processor_counts = cpu_counts_bits;
    // Starts from the detected value rather than true, so the instruction is not forced on where
    // it was not detected; both passes are then portable.
    for (bool counts : {processor_counts, false}) {
        cpu_counts_bits = counts;
        for (Bitboard b : sets) {
            int squares = 0, lowest = -1;
            // Walking down from 63 leaves the last hit as the lowest square: 0x8000000000000001
            // sets lowest to 63, then to 0.
            for (int s = 63; s >= 0; s--) {
                if (b >> s & 1) {
                    squares++;
                    lowest = s;
                }
            }
            ASSERT_EQ(count_squares(b), squares) << std::hex << b << (counts ? " (instruction)" : " (portable)");
            // An empty set has no lowest square, so only its count is compared.
            if (b) {
                ASSERT_EQ(lowest_square(b), lowest) << std::hex << b;
            }
        }
    }
    cpu_counts_bits = processor_counts;
}

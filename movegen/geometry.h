// SPDX-License-Identifier: GPL-3.0-or-later
// Board geometry: the lines of movement from every square and the king and
// knight targets, built at compile time; the order of the entries is the
// order in which moves are generated.
#pragma once

#include "board/board.h"

constexpr int DIR_EAST = 0, DIR_NORTH = 1, DIR_WEST = 2, DIR_SOUTH = 3;
constexpr int DIR_NORTHEAST = 4, DIR_NORTHWEST = 5, DIR_SOUTHWEST = 6, DIR_SOUTHEAST = 7;

namespace geometry {

struct Step {
    int file_change;
    int rank_change;
};

// Line directions in the order of the DIR_* indices.
constexpr Step line_steps[8] = {
    {+1, 0},   // DIR_EAST
    {0, +1},   // DIR_NORTH
    {-1, 0},   // DIR_WEST
    {0, -1},   // DIR_SOUTH
    {+1, +1},  // DIR_NORTHEAST
    {-1, +1},  // DIR_NORTHWEST
    {-1, -1},  // DIR_SOUTHWEST
    {+1, -1},  // DIR_SOUTHEAST
};

// King steps: the file to the east (middle, upper, lower), the square below,
// the file to the west (lower, middle, upper), the square above.
constexpr Step king_steps[8] = {
    {+1, 0}, {+1, +1}, {+1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, +1}, {0, +1},
};

// Knight jumps: the four eastward ones from the highest target down, then the
// four westward ones in the same vertical order.
constexpr Step knight_steps[8] = {
    {+1, +2}, {+2, +1}, {+2, -1}, {+1, -2}, {-1, +2}, {-2, +1}, {-2, -1}, {-1, -2},
};

constexpr bool on_board(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Per square: slot 0 the count, then the targets in step order.
struct TargetTable {
    int of[64][9];

    constexpr const int (&operator[](int square) const)[9] { return of[square]; }
};

// Per square and direction: slot 0 the count, then the squares nearest first.
struct RayTable {
    int of[64][8][9];

    constexpr const int (&operator[](int square) const)[8][9] { return of[square]; }
};

constexpr TargetTable make_targets(const Step (&steps)[8]) {
    TargetTable t{};
    for (int s = 0; s < 64; s++) {
        int count = 0;
        for (const Step& step : steps) {
            const int file = file_of(s) + step.file_change;
            const int rank = rank_of(s) + step.rank_change;
            if (on_board(file, rank)) t.of[s][++count] = rank * 8 + file;
        }
        t.of[s][0] = count;
    }
    return t;
}

constexpr RayTable make_rays() {
    RayTable r{};
    for (int s = 0; s < 64; s++) {
        for (int d = 0; d < 8; d++) {
            int count = 0;
            int file = file_of(s) + line_steps[d].file_change;
            int rank = rank_of(s) + line_steps[d].rank_change;
            while (on_board(file, rank)) {
                r.of[s][d][++count] = rank * 8 + file;
                file += line_steps[d].file_change;
                rank += line_steps[d].rank_change;
            }
            r.of[s][d][0] = count;
        }
    }
    return r;
}

}  // namespace geometry

inline constexpr geometry::RayTable ray = geometry::make_rays();                       // [square][direction][slot]
inline constexpr geometry::TargetTable king_targets = geometry::make_targets(geometry::king_steps);      // [square][slot]
inline constexpr geometry::TargetTable knight_targets = geometry::make_targets(geometry::knight_steps);  // [square][slot]

// SPDX-License-Identifier: GPL-3.0-or-later
// The board geometry tables: lines of movement, king steps, knight jumps.
#include "movegen/geometry.h"

#include "board/board.h"

int ray[64][8][9];
int king_targets[64][9];
int knight_targets[64][9];

namespace {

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

bool on_board(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Fills one [64][9] target table: slot 0 the count, then the targets in step order.
void fill_targets(int (&table)[64][9], const Step (&steps)[8]) {
    for (int s = 0; s < 64; s++) {
        int* entry = table[s];
        for (int slot = 0; slot < 9; slot++) entry[slot] = 0;
        int count = 0;
        for (const Step& step : steps) {
            int file = file_of(s) + step.file_change;
            int rank = rank_of(s) + step.rank_change;
            if (on_board(file, rank)) entry[++count] = rank * 8 + file;
        }
        entry[0] = count;
    }
}

}  // namespace

void init_knight_targets() { fill_targets(knight_targets, knight_steps); }

void init_king_targets() { fill_targets(king_targets, king_steps); }

void init_rays() {
    for (int s = 0; s < 64; s++) {
        for (int d = 0; d < 8; d++) {
            int* line = ray[s][d];
            for (int slot = 0; slot < 9; slot++) line[slot] = 0;
            int count = 0;
            int file = file_of(s) + line_steps[d].file_change;
            int rank = rank_of(s) + line_steps[d].rank_change;
            while (on_board(file, rank)) {
                line[++count] = rank * 8 + file;
                file += line_steps[d].file_change;
                rank += line_steps[d].rank_change;
            }
            line[0] = count;
        }
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Move-path enumeration (perft) over the engine's own generator, for the
// developer tool and the tests.
#pragma once

#include <cstdint>

#include "board/move.h"

// Deepest perft the tools accept; far beyond any count that finishes, and well
// inside the move-list rows and the history arrays.
constexpr int MAX_PERFT_DEPTH = 20;

// Leaf nodes of the legal-move tree of the current position, pos.side_to_move to
// move, depth plies deep (1 for depth 0). The position is left as it was.
// Uses move_list rows 0..depth-1. Returns 0 for a depth outside
// 0..MAX_PERFT_DEPTH.
uint64_t perft_count(int depth);

// Legal root moves (in generation order) and the leaf count below each,
// depth - 1 plies deep; returns the number of root moves written (at most
// max_moves). Depth must be 1..MAX_PERFT_DEPTH, otherwise nothing is written.
int perft_divide(int depth, Move* moves, uint64_t* counts, int max_moves);

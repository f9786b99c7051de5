// SPDX-License-Identifier: GPL-3.0-or-later
// The depth-limited fail-hard alpha-beta search run once per iteration.
#pragma once

extern int search_ply;          // distance of the current node from the root
extern long long node_count;    // nodes counted by both searches in this think
extern long long next_poll_nodes;  // node count at which the next poll is due
extern int best_move_changed;   // a root move other than the first became best in this iteration
extern int selective_depth;     // deepest ply a node of this think was searched at

// Nodes between two polls of input and clock.
constexpr int POLL_INTERVAL = 1000;

// Score of the current position for the window (alpha, beta) and depth plies
// to go; at search ply 0 MATED_SCORE or STALEMATE_SCORE when there is no legal
// move. The last ply of the per-ply tables (MAX_PLY - 1) searches no moves and
// takes the static score, clamped into the window.
int search(int alpha, int beta, int depth);

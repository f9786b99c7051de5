// SPDX-License-Identifier: GPL-3.0-or-later
// Static evaluation: material, attack control weighted by square tables, and
// in endings a king-placement term scaled by the game phase.
#pragma once

#include <climits>

extern const int white_attack_weight_base[64];  // weights of squares attacked by White
extern const int black_attack_weight_base[64];  // the White table reflected between rank 1 and rank 8
// What the evaluation works with besides the position.
struct EvalState {
    int white_attack_weight[64];  // working weights, read by build_eval_tables
    int black_attack_weight[64];
    int king_endgame_table[64];   // king placement, centre high; tilted by detect_phase
    int game_phase;               // phase of the last detect_phase call
};
extern EvalState evaluation;

// Upper bound of a working weight: random bumps stop raising an entry there,
// so no bump count can make the evaluation's sums overflow.
constexpr int MAX_ATTACK_WEIGHT = 100000;

// Copies the base weights into the working weights, adds n random bumps and
// builds the evaluation's tables from them.
void init_eval_weights(int n);
// Builds the tables evaluate reads (and the position's piece terms) from the
// working weights as they are now.
void build_eval_tables();

// Score of the current position from pos.side_to_move's view. Inside the window
// alpha..beta the score is exact; a score at or above beta may be given as
// any bound at or above beta, and one at or below alpha (and below beta) as
// any bound at or below alpha: all a fail-hard stand pat needs, and found
// sooner. The default window gives every score exactly.
int evaluate(int alpha = -INT_MAX, int beta = INT_MAX);
// Bounds of evaluate() found without looking at the line pieces: low <= evaluate() <= high.
void evaluation_bounds(int& low, int& high);

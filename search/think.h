// SPDX-License-Identifier: GPL-3.0-or-later
// Iterative deepening, the choice of the engine's move, and the draw tests
// of the game.
#pragma once

#include "search/context.h"

extern int root_ply;  // pos.game_ply when the last search began

// What search_move found.
struct SearchOutcome {
    int code;        // 0, or MATED_SCORE / STALEMATE_SCORE when there is no legal move
    int index;       // the move chosen: move_list[0][index] (with code 0)
    int result;      // the last root search result
    int depth;       // the depth of the final report
    int mate_moves;  // engine moves to a forced mate seen, else 0
};
// The search for the engine's move under the limits of ctx: the iterations,
// the final report, and the choice of the move, left in
// move_list[0][out->index] and not made. Returns out->code.
int search_move(SearchContext& ctx, SearchOutcome* out);

// The steps of search_move, each on its own.

// A root search window.
struct SearchWindow {
    int alpha;
    int beta;
};
// Re-search windows after a result at w.alpha (fail low) or at w.beta (fail high).
SearchWindow fail_low_window(SearchWindow w, int window);
SearchWindow fail_high_window(SearchWindow w, int window);
// The window of the next iteration around result (w itself when window is 0).
SearchWindow next_window(SearchWindow w, int result, int window);
// Budget of a fail-low or fail-high re-search: five budgets, saturated to INT_MAX.
int research_budget(int budget);
// Budget against which the test between iterations is made, (2 * budget) / 5,
// and the budget restored from it, (5 * x) / 2. Computed in 64 bits.
int iteration_start_budget(int budget);
int restored_iteration_budget(int start_budget);
// Engine moves to the mate announced by a mate score.
int mate_moves_for_score(int score);
// Moves row 0 of pv by the plies played since the previous search.
void shift_root_pv(int shift);
// After a move: FIFTY_MOVE_SCORE, REPETITION_SCORE (third occurrence) or NO_RESULT.
int game_draw_result();

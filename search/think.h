// SPDX-License-Identifier: GPL-3.0-or-later
// Iterative deepening, the choice and announcement of the engine's move, and
// the draw tests after it.
#pragma once

extern int failed_high;     // this iteration failed high and was searched again
extern int failed_low;      // this iteration failed low and was searched again
extern int mate_announced;  // the forced-mate kibitz was given in this game
extern int engine_move_cancelled;  // set during a search: think plays nothing after it

// One engine move; returns NO_RESULT or a result code.
int think();

// What search_move found.
// The session ended ("quit", end of input) before a root move was searched
// to its end: no move is chosen.
constexpr int SEARCH_ABANDONED = -1;
struct SearchOutcome {
    int code;        // 0, MATED_SCORE / STALEMATE_SCORE when there is no legal move, or SEARCH_ABANDONED
    int index;       // the move chosen: move_list[0][index] (with code 0)
    int result;      // the last root search result
    int depth;       // the depth of the final report
    int mate_moves;  // engine moves to a forced mate seen, else 0
};
// The search of think without playing its move: the iterations under
// move_time_budget and max_depth (and the limits of the poll), the final
// report, and the choice of the move, left in move_list[0][out->index] and
// not made. Returns out->code. think is this, then the move, the draw tests,
// the kibitz and the whisper.
int search_move(SearchOutcome* out);
// Announces and makes move_list[0][index]; returns 1.
int play_engine_move(int index);

// The steps of think, each on its own.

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

// SPDX-License-Identifier: GPL-3.0-or-later
// Iterative deepening inside an aspiration window, the choice and
// announcement of the engine's move, and the draw tests after it.
#include "search/think.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/notation.h"
#include "driver/command.h"
#include "driver/input.h"
#include "driver/options.h"
#include "driver/report.h"
#include "eval/eval.h"
#include "eval/phase.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/search.h"

int failed_high;
int failed_low;
int mate_announced;
int engine_move_cancelled;

constexpr int DEPTH_LIMIT = 64;          // iterations stop before this depth
constexpr int RESEARCH_BUDGET_FACTOR = 5;  // a failed iteration's re-search may use this many budgets
constexpr int FIFTY_MOVE_PLIES = 100;

namespace {

// The budget arithmetic is done in 64 bits and saturated to the int range:
// with "-x" the budget is large enough for the scalings to overflow an int.
int saturate(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// Re-searches the root with the window (a, b) under a temporarily enlarged
// budget, held to the clock once the clock is known; the budget is then
// restored exactly.
int research(int a, int b, int depth) {
    const int budget = move_time_budget;
    move_time_budget = clock_capped_budget(research_budget(budget));
    const int result = search(a, b, depth);
    move_time_budget = budget;
    return result;
}

// Does the move at index of row 0 keep the engine's king out of attack?
bool root_move_is_legal(int index) {
    return !leaves_king_attacked(king_safety(side_to_move), move_list[0][index]);
}

}  // namespace

SearchWindow fail_low_window(SearchWindow w, int window) { return {-INF_SCORE, w.beta - window + 1}; }

SearchWindow fail_high_window(SearchWindow w, int window) { return {w.alpha + window - 1, INF_SCORE}; }

SearchWindow next_window(SearchWindow w, int result, int window) {
    if (window > 0) return {result - window, result + window};
    return w;
}

int research_budget(int budget) { return saturate(int64_t{budget} * RESEARCH_BUDGET_FACTOR); }

int iteration_start_budget(int budget) { return saturate(int64_t{budget} * 2 / 5); }

int restored_iteration_budget(int start_budget) { return saturate(int64_t{start_budget} * 5 / 2); }

int mate_moves_for_score(int score) { return (INF_SCORE + 1 - score) / 2; }

void shift_root_pv(int shift) {
    // A negative shift (moves taken back or the position edited since the
    // last search) has no meaningful line to keep: nothing moves, and the
    // ordering merely sees a stale line.
    if (shift < 0 || shift >= MAX_PLY) return;
    for (int j = shift; j < MAX_PLY; j++) {
        pv[0][j - shift] = pv[0][j];
        pv_length[j - shift] = shift;
    }
}

int game_draw_result() {
    const int n = game_ply;
    // A set-up position brings its own count of quiet half-moves (a FEN's
    // halfmove clock); it counts when the quiet run reaches back to it.
    int quiet_before = 0;
    if (halfmove_clock_base > 0) {
        int i = n - 1;
        while (i >= 0 && move_history[i].flags == 0) i--;
        if (i < 0) quiet_before = halfmove_clock_base;
    }
    if (n < 2 && quiet_before == 0) return NO_RESULT;
    int quiet_moves = quiet_before;
    for (int i = n - 1; i >= 0; i--) {
        if (move_history[i].flags != 0) break;
        if (++quiet_moves >= FIFTY_MOVE_PLIES) return FIFTY_MOVE_SCORE;
        if (i <= n - 2 && key_history[i] == key_history[n]) {
            for (int j = i - 1; j >= 0; j--)
                if (key_history[j] == key_history[n]) return REPETITION_SCORE;
        }
    }
    return NO_RESULT;
}

int search_move(SearchOutcome* out) {
    // Set-up.
    const int shift = game_ply - root_ply;
    root_ply = game_ply;
    search_ply = 0;
    node_count = 0;
    selective_depth = 0;
    next_poll_nodes = POLL_INTERVAL;

    init_eval_weights(eval_noise);
    game_phase = detect_phase();
    age_hash();
    shift_root_pv(shift);
    clear_history();

    int depth = 1;
    SearchWindow w{-INF_SCORE, INF_SCORE};
    int mate_moves = 0;
    int result = 0;

    // Iterations.
    for (;;) {
        stop_search = STOP_NONE;
        best_move_changed = 0;
        failed_high = 0;
        failed_low = 0;

        // The first iteration is always completed: neither time nor waiting
        // input ends it, only a session about to end ("quit", end of input).
        first_iteration = depth == 1;
        result = search(w.alpha, w.beta, depth);
        if (result == w.alpha) {
            failed_low = 1;
            const SearchWindow r = fail_low_window(w, aspiration_window);
            result = research(r.alpha, r.beta, depth);
        }
        if (result == w.beta) {
            failed_high = 1;
            const SearchWindow r = fail_high_window(w, aspiration_window);
            result = research(r.alpha, r.beta, depth);
        }
        if (first_iteration) {
            first_iteration = 0;
            // Stopped for the session's end: a root move searched to its end
            // is still played; without one no move is made.
            if (stop_search && pv_length[0] == 0) return out->code = SEARCH_ABANDONED;
        }
        if (result == MATED_SCORE || result == STALEMATE_SCORE) return out->code = result;

        // A forced mate short enough to be certain at this depth ends the search.
        if (last_score > MATE_THRESHOLD) {
            mate_moves = mate_moves_for_score(last_score);
            if (2 * mate_moves - 1 <= depth + 2) break;
        }
        if (depth >= max_depth) break;
        if (stop_search) break;

        // A new iteration starts only while less than two fifths of the
        // budget have passed.
        move_time_budget = iteration_start_budget(move_time_budget);
        if (check_input_and_time()) stop_search = STOP_BETWEEN_ITERATIONS;
        move_time_budget = restored_iteration_budget(move_time_budget);
        if (stop_search) break;

        w = next_window(w, result, aspiration_window);
        if (++depth >= DEPTH_LIMIT) break;
    }

    // With max_depth 0 the first iteration is still searched; it is reported as 0.
    const int final_depth = depth == max_depth + 1 ? max_depth : depth;
    report_iteration(final_depth, last_score);

    // Choice of the move: the first of the principal variation, if it is
    // among the legal moves; otherwise the first legal move.
    const int count = generate_moves(move_list[0], side_to_move);
    int index = -1;
    for (int i = 0; i < count; i++)
        if (same_move(move_list[0][i], pv[0][0])) {
            index = i;
            break;
        }
    if (index < 0 || !root_move_is_legal(index)) {
        std::fputs("Illegal Move from engine !\n", stderr);
        index = -1;
        for (int i = 0; i < count && index < 0; i++)
            if (root_move_is_legal(i)) index = i;
        if (index < 0)
            return out->code = is_attacked(king_square[side_to_move], side_to_move) ? MATED_SCORE : STALEMATE_SCORE;
    }
    out->code = 0;
    out->index = index;
    out->result = result;
    out->depth = final_depth;
    out->mate_moves = mate_moves;
    return 0;
}

int think() {
    SearchOutcome r{};
    if (search_move(&r) != 0) return r.code == SEARCH_ABANDONED ? 0 : r.code;
    const int final_depth = r.depth;
    const int mate_moves = r.mate_moves;
    const int result = r.result;

    if (engine_move_cancelled) return 0;  // the game ended or was left during the search
    play_engine_move(r.index);
    position_key();

    // Draws after the move.
    const int draw = game_draw_result();
    if (draw != NO_RESULT) return draw;

    if (mate_moves != 0 && kibitz_enabled && !mate_announced) {
        std::printf("kibitz Forced mate in %d move(s) !\n", mate_moves);
        mate_announced = 1;
    }
    if (whisper_enabled && final_depth > 1) whisper_search(final_depth);

    return result == MATE_SCORE ? MATE_SCORE : NO_RESULT;
}

int play_engine_move(int index) {
    const Move m = move_list[0][index];
    char text[16];
    format_move_coord(text, m);
    announce_engine_move(text);
    side_to_move ^= 1;
    make_move(m);
    return 1;
}

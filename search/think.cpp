// SPDX-License-Identifier: GPL-3.0-or-later
// Iterative deepening inside an aspiration window, the choice of the
// engine's move, and the draw tests of the game.
#include "search/think.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/notation.h"
#include "eval/eval.h"
#include "eval/phase.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/search.h"

int root_ply;

constexpr int DEPTH_LIMIT = 64;          // iterations stop before this depth
constexpr int RESEARCH_BUDGET_FACTOR = 5;  // a failed iteration's re-search may use this many budgets
constexpr int FIFTY_MOVE_PLIES = 100;

namespace {

// The budget arithmetic is done in 64 bits and saturated to the int range:
// with "-x" the budget is large enough for the scalings to overflow an int.
int saturate(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// Re-searches the root with the window (a, b) under an enlarged budget,
// held to the context's ceiling.
int research(SearchContext& ctx, int a, int b, int depth, int budget) {
    ctx.poll_budget = std::min(research_budget(budget), ctx.time_ceiling);
    const int result = search(ctx, a, b, depth);
    ctx.poll_budget = budget;
    return result;
}

// Does the move at index of row 0 keep the engine's king out of attack?
bool root_move_is_legal(int index) {
    return !leaves_king_attacked(king_safety(pos.side_to_move), move_list[0][index]);
}

// The first legal root move in the order the first iteration tries them (its
// scores with the history of the search's start, which is empty), or none.
bool first_ordered_root_move(Move* out) {
    clear_history();
    const uint64_t key = position_key();
    const int count = generate_moves(move_list[0], pos.side_to_move);
    score_moves(count, move_list[0], move_score[0], key, pos.side_to_move);
    for (int k = 0; k < count; k++) {
        const int i = pick_best_move(move_score[0], count);
        if (root_move_is_legal(i)) {
            *out = move_list[0][i];
            return true;
        }
    }
    return false;
}

}  // namespace

SearchWindow fail_low_window(SearchWindow w, int window) { return {-INF_SCORE, w.beta - window + 1}; }

SearchWindow fail_high_window(SearchWindow w, int window) { return {w.alpha + window - 1, INF_SCORE}; }

SearchWindow next_window(SearchWindow w, int result, int window) {
    // Inside the score range: a bound past it says no more than the range's
    // end, and the table keeps bounds in 16 bits. The sums are formed in 64
    // bits, so that no window width overflows them.
    if (window > 0)
        return {static_cast<int>(std::max<int64_t>(int64_t{result} - window, -INF_SCORE)),
                static_cast<int>(std::min<int64_t>(int64_t{result} + window, INF_SCORE))};
    return w;
}

int research_budget(int budget) { return saturate(int64_t{budget} * RESEARCH_BUDGET_FACTOR); }

int iteration_start_budget(int budget) { return saturate(int64_t{budget} * 2 / 5); }

int restored_iteration_budget(int start_budget) { return saturate(int64_t{start_budget} * 5 / 2); }

int mate_moves_for_score(int score) { return (INF_SCORE + 1 - score) / 2; }

void shift_root_pv(int shift) {
    // No row holds a line of the new root yet: every row starts empty. The
    // moves of row 0 stay for the ordering, which reads them with or without
    // a length.
    for (int r = 0; r < MAX_PLY; r++) pv_length[r] = r;
    // A negative shift (moves taken back or the position edited since the
    // last search) has no meaningful line to keep: nothing moves, and the
    // ordering merely sees a stale line.
    if (shift < 0 || shift >= MAX_PLY) return;
    for (int j = shift; j < MAX_PLY; j++) pv[0][j - shift] = pv[0][j];
}

int game_draw_result() {
    const int n = pos.game_ply;
    // A set-up position brings its own count of quiet half-moves (a FEN's
    // halfmove clock); it counts when the quiet run reaches back to it.
    int quiet_before = 0;
    if (pos.halfmove_clock_base > 0) {
        int i = n - 1;
        while (i >= 0 && pos.move_history[i].flags == 0) i--;
        if (i < 0) quiet_before = pos.halfmove_clock_base;
    }
    if (n < 2 && quiet_before == 0) return NO_RESULT;
    int quiet_moves = quiet_before;
    for (int i = n - 1; i >= 0; i--) {
        if (pos.move_history[i].flags != 0) break;
        if (++quiet_moves >= FIFTY_MOVE_PLIES) return FIFTY_MOVE_SCORE;
        if (i <= n - 2 && pos.key_history[i] == pos.key_history[n]) {
            for (int j = i - 1; j >= 0; j--)
                if (pos.key_history[j] == pos.key_history[n]) return REPETITION_SCORE;
        }
    }
    return NO_RESULT;
}

int search_move(SearchContext& ctx, SearchOutcome* out) {
    // Set-up.
    const int shift = pos.game_ply - root_ply;
    root_ply = pos.game_ply;
    search_ply = 0;
    ctx.node_count = 0;
    ctx.selective_depth = 0;
    ctx.next_poll_nodes = POLL_INTERVAL;

    init_eval_weights(ctx.eval_noise);
    evaluation.game_phase = detect_phase();
    age_hash();
    shift_root_pv(shift);
    clear_history();

    int depth = 1;
    SearchWindow w{-INF_SCORE, INF_SCORE};
    int mate_moves = 0;
    int result = 0;
    // The budget the iterations are held to. Each test between iterations
    // takes two fifths of it and the iterations after it go on with five
    // halves of that, rounded down.
    int budget = ctx.time_budget;

    // Iterations.
    for (;;) {
        ctx.stop_search = STOP_NONE;
        ctx.best_move_changed = 0;
        ctx.failed_high = 0;
        ctx.failed_low = 0;
        ctx.poll_budget = budget;

        // The first iteration is completed whatever the budget says; only
        // the clock's end and input that must be answered end it (the
        // front end's poll says which).
        ctx.first_iteration = depth == 1;
        result = search(ctx, w.alpha, w.beta, depth);
        if (result == w.alpha) {
            ctx.failed_low = 1;
            const SearchWindow r = fail_low_window(w, ctx.aspiration_window);
            result = research(ctx, r.alpha, r.beta, depth, budget);
        }
        if (result == w.beta) {
            ctx.failed_high = 1;
            const SearchWindow r = fail_high_window(w, ctx.aspiration_window);
            result = research(ctx, r.alpha, r.beta, depth, budget);
        }
        if (ctx.first_iteration) {
            ctx.first_iteration = 0;
            // Stopped before a root move was searched to its end: the first
            // legal move in the root's order is the line, played and shown
            // as a searched one, with the static score.
            if (ctx.stop_search && pv_length[0] == 0) {
                Move first;
                if (first_ordered_root_move(&first)) {
                    pv[0][0] = first;
                    pv_length[0] = 1;
                    ctx.last_score = evaluate(-INF_SCORE, INF_SCORE);
                }
            }
        }
        if (result == MATED_SCORE || result == STALEMATE_SCORE) return out->code = result;

        // A forced mate short enough to be certain at this depth ends the search.
        if (ctx.last_score > MATE_THRESHOLD) {
            mate_moves = mate_moves_for_score(ctx.last_score);
            if (2 * mate_moves - 1 <= depth + 2) break;
        }
        if (depth >= ctx.max_depth) break;
        if (ctx.stop_search) break;

        // A new iteration starts only while less than two fifths of the
        // budget have passed.
        const int start_budget = iteration_start_budget(budget);
        if (ctx.poll(ctx, start_budget)) ctx.stop_search = STOP_BETWEEN_ITERATIONS;
        budget = restored_iteration_budget(start_budget);
        if (ctx.stop_search) break;

        w = next_window(w, result, ctx.aspiration_window);
        if (++depth >= DEPTH_LIMIT) break;
    }

    // With max_depth 0 the first iteration is still searched; it is reported as 0.
    const int final_depth = depth == ctx.max_depth + 1 ? ctx.max_depth : depth;
    report_root_line(ctx, final_depth, ctx.last_score);

    // Choice of the move: the first of the principal variation, if it is
    // among the legal moves; otherwise the first legal move.
    const int count = generate_moves(move_list[0], pos.side_to_move);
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
            return out->code = is_attacked(pos.king_square[pos.side_to_move], pos.side_to_move) ? MATED_SCORE : STALEMATE_SCORE;
    }
    out->code = 0;
    out->index = index;
    out->result = result;
    out->depth = final_depth;
    out->mate_moves = mate_moves;
    return 0;
}

SearchContext quiet_search_context(int max_depth) {
    SearchContext ctx{};
    ctx.max_depth = max_depth;
    ctx.time_budget = NO_TIME_LIMIT;
    ctx.time_ceiling = INT_MAX;
    ctx.time_limit = NO_TIME_LIMIT;
    ctx.node_limit = NO_NODE_LIMIT;
    ctx.deadline = NO_TIME_LIMIT;
    ctx.aspiration_window = 60;
    ctx.poll = [](SearchContext&, int) { return false; };
    ctx.report = [](SearchContext&, int, int) {};
    return ctx;
}

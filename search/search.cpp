// SPDX-License-Identifier: GPL-3.0-or-later
// The main search: fail-hard negamax alpha-beta over pseudo-legal moves, with
// legality tested before each move, a one-ply check extension, repetition
// detection against the game history, the transposition table, and the
// quiescence search at the horizon. Polls input and clock every
// POLL_INTERVAL nodes and unwinds as soon as stop_search is set.
#include "search/search.h"

#include <cassert>

#include "board/board.h"
#include "driver/input.h"
#include "driver/report.h"
#include "eval/eval.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/think.h"

int search_ply;
int selective_depth;
long long node_count;
long long next_poll_nodes;
int best_move_changed;

// A repetition counts this much against the engine, whichever side reaches it.
constexpr int REPETITION_PENALTY = 100;

namespace {

// A node that reached its moves: the transposition table, the moves and the
// result. Kept out of line from the tests before it, which end most nodes.
[[gnu::noinline]] int search_moves(int alpha, int beta, int depth, uint64_t key) {
    const int p = search_ply;
    const int side = side_to_move;
    const int entry_alpha = alpha;

    node_count++;
    const KingSafety safety = king_safety(side);
    const bool in_check = safety.checkers != 0;
    if (in_check) depth++;

    // Transposition table, below the root.
    if (p > 0) {
        Move hash_move{};
        int has_move = 0;
        const int hit = probe_hash(key, depth, side, &alpha, &beta, &has_move, &hash_move);
        if (hit == HASH_LOWER) return beta;
        if (hit == HASH_EXACT && has_move) update_pv(hash_move, p);
        if (hit == HASH_UPPER || hit == HASH_EXACT) {
            if (alpha <= beta) return alpha;
            // An exact score above the window: keep it as a lower bound,
            // its move marked as the entry had it.
            store_hash(key, depth, side, alpha, HASH_LOWER, has_move, pv[p][p]);
            return beta;
        }
    }

    // The picker's first move is searched before the whole list is generated
    // and scored where it is proved to be that move without it: the hash
    // move (checked against the generator's rules) or, with none, the best
    // capture or promotion when it scores above anything a quiet move can
    // get. Most such moves cut off. Where nothing is proved (the root among
    // them: it keeps its own order marks) the node takes the usual way. The
    // move is tried exactly as the loop below would try it first, and the
    // history the loop orders by is the one from before its search (a
    // history window keeps it).
    bool legal_found = false;
    const HashEntry& entry = hash_table[side][key & hash_mask];
    const bool has_hash_move = entry.key == key && entry.has_move;
    const Move hash_move = entry.move;
    Move tried;
    int outer_window = 0;
    bool first_proved = false;
    if (p > 0 && !stop_search) {
        if (has_hash_move) {
            first_proved = generated_move(hash_move, side, &tried) && hash_move_scored_first(tried);
        } else if (!in_check) {
            const int captures = generate_captures(move_list[p], side);
            if (captures > 0) {
                const int best = score_node_moves(captures, move_list[p], move_score[p], nullptr);
                tried = move_list[p][best];
                first_proved = tactical_move_scored_first(move_score[p][best]) && moves_fit_row(side);
            }
        }
    }
    const bool first_tried =
        first_proved && !leaves_king_attacked(safety, tried) && open_history_window(&outer_window);

    // Moves, best-first. A tried first move is the first pass of the loop;
    // the list is generated and scored on the pass after (with the history
    // from before the tried move's search), and its first pick, the tried
    // move, is not searched again.
    // In check most moves are illegal: below the root they are dropped before
    // picking (the others keep their order, which is all the picker looks
    // at). The root keeps them: best_move_changed counts the moves it tried.
    // The table keeps the number generated, illegal moves included; a node
    // that cuts off on its tried move has one at least and at most
    // MAX_MOVES, which the table marks as the count would.
    const bool evasions_only = in_check && p > 0;
    int count = 0, move_count = 1;
    bool listed = false;
    MovePicker picker(move_score[p], 0, 0);
    for (int i = 0;; i++) {
        const Move* next = &tried;
        bool legal = true;
        if (i > 0 || !first_tried) {
            if (!listed) {
                listed = true;
                if (evasions_only) {
                    count = generate_evasions(move_list[p], safety, &move_count);
                    // A stop noticed by this node's poll ends the loop at its
                    // first move, illegal or not; that holds without the
                    // moves dropped too. (A tried move returned on a stop.)
                    if (stop_search && move_count > 0) return alpha;
                } else {
                    count = generate_moves(move_list[p], side);
                    move_count = count;
                }
                const Move* const scored_hash_move = has_hash_move ? &hash_move : nullptr;
                if (first_tried) {
                    swap_history_window();
                    const int first = score_node_moves(count, move_list[p], move_score[p], scored_hash_move);
                    swap_history_window();
                    close_history_window(outer_window);
                    picker.start(count, first);
                    [[maybe_unused]] const int j = picker.next();
                    assert(same_move(move_list[p][j], tried) && "the tried move is the first pick");
                } else {
                    picker.start(count, score_node_moves(count, move_list[p], move_score[p], scored_hash_move));
                }
            }
            if (i >= count) break;
            if (stop_search) return alpha;
            next = &move_list[p][picker.next()];  // the row of this ply stays as it is below
            // The evasions are legal already.
            legal = evasions_only || !leaves_king_attacked(safety, *next);
        }
        const Move& m = *next;

        int score = -INF_SCORE;  // a move that leaves the king attacked
        if (legal) {
            legal_found = true;
            make_move(m);
            side_to_move ^= 1;
            search_ply++;
            score = -search(-beta, -alpha, depth - 1);
            search_ply--;
            side_to_move ^= 1;
            unmake_move();
        }

        if (stop_search) {  // an interrupted subtree's score is dropped
            if (!listed) close_history_window(outer_window);
            return alpha;
        }

        if (score > alpha) {
            add_history(m, depth);
            if (score >= beta) {
                if (!listed) close_history_window(outer_window);
                killer[p] = m;
                store_hash(key, depth, side, score, HASH_LOWER, move_count, m);
                return beta;
            }
            alpha = score;
            update_pv(m, p);
            if (p == 0) {
                if (i > 0) best_move_changed = 1;
                report_iteration(depth, score);
                // The marks of the iteration go with the line just reported.
                best_move_changed = failed_high = failed_low = 0;
            }
        }
    }

    // No legal move: mate or stalemate (result codes at the root).
    if (!legal_found) {
        if (in_check) {
            if (p == 0) return MATED_SCORE;
            alpha = p - INF_SCORE;
        } else {
            if (p == 0) return STALEMATE_SCORE;
            alpha = 0;
        }
    }

    store_hash(key, depth, side, alpha, alpha > entry_alpha ? HASH_EXACT : HASH_UPPER, move_count, pv[p][p]);
    return alpha;
}

}  // namespace

int search(int alpha, int beta, int depth) {
    const int p = search_ply;

    // Poll input and clock.
    if (node_count > next_poll_nodes) {
        next_poll_nodes += POLL_INTERVAL;
        if (check_input_and_time()) stop_search = STOP_NOW;
    }

    // A horizon node below the root wants its key for the repetition test
    // alone, and after a move with non-zero flags that test has nothing to
    // look at.
    if (depth <= 0 && p > 0 && move_history[game_ply - 1].flags != 0) {
        pv_length[p] = p;
        return quiescence(alpha, beta);
    }

    const uint64_t key = position_key();
    if (depth > 0 && p > 0) prefetch_hash(key, side_to_move);

    // Repetition: the same key since the last move with non-zero flags, in
    // the search line or in the game before the root.
    if (p > 0) {
        for (int i = game_ply - 1; i >= 0 && move_history[i].flags == 0; i--)
            if (key_history[i] == key) return side_to_move == engine_side ? -REPETITION_PENALTY : REPETITION_PENALTY;
    }

    pv_length[p] = p;

    // Horizon; also the last plies of the per-ply tables, where the
    // quiescence search answers with the static score.
    if (depth <= 0 || p >= MAX_PLY - 1) return quiescence(alpha, beta);
    return search_moves(alpha, beta, depth, key);
}

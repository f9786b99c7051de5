// SPDX-License-Identifier: GPL-3.0-or-later
// The main search: fail-hard negamax alpha-beta over pseudo-legal moves, with
// legality tested before each move, a one-ply check extension, repetition
// detection against the game history, the transposition table, and the
// quiescence search at the horizon. Polls input and clock every
// POLL_INTERVAL nodes through the context and unwinds as soon as its stop
// flag is set.
#include "search/search.h"

#include <cassert>

#include "board/board.h"
#include "eval/eval.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/think.h"

int search_ply;

// A repetition counts this much against the engine, whichever side reaches it.
constexpr int REPETITION_PENALTY = 100;

namespace {

// The moves of a node of the main search, best first: the one place of the
// tried-first move and of the history window it needs.
//
// The picker's first move is searched before the whole list is generated
// and scored where it is proved to be that move without it: the hash move
// (checked against the generator's rules) or, with none, the best capture
// or promotion when it scores above anything a quiet move can get. Most
// such moves cut off. Where nothing is proved (the root among them: it
// keeps its own order marks) the node takes the usual way. The move is
// tried exactly as the list would give it first, and the history the list
// is ordered by is the one from before its search (a history window keeps
// it; leaving the node closes the window if the list was never made).
//
// In check most moves are illegal: below the root they are dropped before
// picking (the others keep their order, which is all the picker looks at).
// The root keeps them: best_move_changed counts the moves it tried. The
// table keeps the number generated, illegal moves included; a node that
// cuts off on its tried move has one at least and at most MAX_MOVES, which
// the table marks as the count would.
class NodeMoves {
public:
    enum Step { MOVE, END, STOPPED };

    NodeMoves(const SearchContext& ctx, const KingSafety& safety, uint64_t key)
        : ctx_(ctx), safety_(safety), p_(search_ply), side_(safety.side), evasions_only_(safety.checkers != 0 && p_ > 0),
          picker_(move_score[p_], 0, 0) {
        const HashEntry& entry = hash.hash_table[side_][key & hash.hash_mask];
        has_hash_move_ = entry.key == key && entry.has_move;
        hash_move_ = entry.move;
        bool proved = false;
        if (p_ > 0 && !ctx.stop_search) {
            if (has_hash_move_) {
                proved = generated_move(hash_move_, side_, &tried_) && hash_move_scored_first(tried_);
            } else if (safety.checkers == 0) {
                const int captures = generate_captures(move_list[p_], side_);
                if (captures > 0) {
                    const int best = score_node_moves(captures, move_list[p_], move_score[p_], nullptr);
                    tried_ = move_list[p_][best];
                    proved = tactical_move_scored_first(move_score[p_][best]) && moves_fit_row(side_);
                }
            }
        }
        tried_first_ = proved && !leaves_king_attacked(safety, tried_) && open_history_window(&outer_window_);
        window_open_ = tried_first_;
    }

    ~NodeMoves() {
        if (window_open_) close_history_window(outer_window_);
    }

    // The next move in *m, with whether it is legal; END after the last,
    // STOPPED when the stop flag ends the node first.
    Step next(const Move** m, bool* legal) {
        if (tried_first_ && picked_ == 0) {
            picked_ = 1;
            *m = &tried_;
            *legal = true;
            return MOVE;
        }
        if (!listed_ && !make_list()) return STOPPED;
        if (picked_ >= count_) return END;
        if (ctx_.stop_search) return STOPPED;
        picked_++;
        *m = &move_list[p_][picker_.next()];  // the row of this ply stays as it is below
        // The evasions are legal already.
        *legal = evasions_only_ || !leaves_king_attacked(safety_, **m);
        return MOVE;
    }

    // The number of moves generated at the node, for the table.
    int move_count() const { return move_count_; }

private:
    // Generates and scores the list (with the history from before the tried
    // move's search), whose first pick, the tried move, is then passed over.
    // False when a stop noticed by this node's poll ends the evasions at
    // their first move, illegal or not (that holds without the moves dropped
    // too; a tried move returned on a stop).
    bool make_list() {
        listed_ = true;
        if (evasions_only_) {
            count_ = generate_evasions(move_list[p_], safety_, &move_count_);
            if (ctx_.stop_search && move_count_ > 0) return false;
        } else {
            count_ = generate_moves(move_list[p_], side_);
            move_count_ = count_;
        }
        const Move* const scored_hash_move = has_hash_move_ ? &hash_move_ : nullptr;
        if (tried_first_) {
            swap_history_window();
            const int first = score_node_moves(count_, move_list[p_], move_score[p_], scored_hash_move);
            swap_history_window();
            close_history_window(outer_window_);
            window_open_ = false;
            picker_.start(count_, first);
            [[maybe_unused]] const int j = picker_.next();
            assert(same_move(move_list[p_][j], tried_) && "the tried move is the first pick");
        } else {
            picker_.start(count_, score_node_moves(count_, move_list[p_], move_score[p_], scored_hash_move));
        }
        return true;
    }

    const SearchContext& ctx_;
    const KingSafety& safety_;
    const int p_;
    const int side_;
    const bool evasions_only_;
    MovePicker picker_;
    bool has_hash_move_ = false;
    Move hash_move_{};
    Move tried_{};
    bool tried_first_ = false;
    bool window_open_ = false;
    int outer_window_ = 0;
    bool listed_ = false;
    int count_ = 0;
    int move_count_ = 1;
    int picked_ = 0;
};

// A node that reached its moves: the transposition table, the moves and the
// result. Kept out of line from the tests before it, which end most nodes.
[[gnu::noinline]] int search_moves(SearchContext& ctx, int alpha, int beta, int depth, uint64_t key) {
    const int p = search_ply;
    const int side = pos.side_to_move;
    const int entry_alpha = alpha;

    ctx.node_count++;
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

    // Moves, best-first.
    bool legal_found = false;
    NodeMoves moves(ctx, safety, key);
    for (int i = 0;; i++) {
        const Move* next = nullptr;
        bool legal = false;
        const NodeMoves::Step step = moves.next(&next, &legal);
        if (step == NodeMoves::END) break;
        if (step == NodeMoves::STOPPED) return alpha;
        const Move& m = *next;

        int score = -INF_SCORE;  // a move that leaves the king attacked
        if (legal) {
            legal_found = true;
            make_move(m);
            search_ply++;
            score = -search(ctx, -beta, -alpha, depth - 1);
            search_ply--;
            unmake_move();
        }

        if (ctx.stop_search) return alpha;  // an interrupted subtree's score is dropped

        if (score > alpha) {
            add_history(m, depth);
            if (score >= beta) {
                killer[p] = m;
                store_hash(key, depth, side, score, HASH_LOWER, moves.move_count(), m);
                return beta;
            }
            alpha = score;
            update_pv(m, p);
            if (p == 0) {
                if (i > 0) ctx.best_move_changed = 1;
                report_root_line(ctx, depth, score);
                // The marks of the iteration go with the line just reported.
                ctx.best_move_changed = ctx.failed_high = ctx.failed_low = 0;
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

    store_hash(key, depth, side, alpha, alpha > entry_alpha ? HASH_EXACT : HASH_UPPER, moves.move_count(), pv[p][p]);
    return alpha;
}

}  // namespace

void report_root_line(SearchContext& ctx, int depth, int score) {
    if (score > -INF_SCORE && score < INF_SCORE) ctx.last_score = score;
    ctx.report(ctx, depth, score);
}

int search(SearchContext& ctx, int alpha, int beta, int depth) {
    const int p = search_ply;

    // Poll input and clock.
    if (ctx.node_count > ctx.next_poll_nodes) {
        ctx.next_poll_nodes += POLL_INTERVAL;
        if (ctx.poll(ctx, ctx.poll_budget)) ctx.stop_search = STOP_NOW;
    }

    const uint64_t key = position_key();
    if (depth > 0 && p > 0) prefetch_hash(key, pos.side_to_move);

    // Repetition: the same key since the last move with non-zero flags, in
    // the search line or in the game before the root.
    if (p > 0) {
        for (int i = pos.game_ply - 1; i >= 0 && pos.move_history[i].flags == 0; i--)
            if (pos.key_history[i] == key) {
                pv_length[p] = p;  // the line ends at the repeated position
                return pos.side_to_move == ctx.engine_side ? -REPETITION_PENALTY : REPETITION_PENALTY;
            }
    }

    pv_length[p] = p;

    // Horizon; also the last plies of the per-ply tables, where the
    // quiescence search answers with the static score.
    if (depth <= 0 || p >= MAX_PLY - 1) return quiescence(ctx, alpha, beta);
    return search_moves(ctx, alpha, beta, depth, key);
}

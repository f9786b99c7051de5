// SPDX-License-Identifier: GPL-3.0-or-later
// Capture search below the horizon: the side to move may stand pat on the
// static score unless it is in check, in which case every move is searched so
// that mates at the horizon are seen. Fail-hard.
#include "search/quiesce.h"

#include <algorithm>

#include "board/board.h"
#include "eval/eval.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "search/ordering.h"
#include "search/search.h"

namespace {

template <bool InCheck>
[[gnu::noinline]] int quiescence_moves(SearchContext& ctx, int alpha, int beta, KingLines lines);

// A node, up to its moves. The caller of the first node (First) may have set
// the stop flag; below it a node is entered only while the stop flag is clear,
// and only the poll sets it, so there the poll alone needs the test.
template <bool First>
[[gnu::always_inline]] inline int quiescence_node(SearchContext& ctx, int alpha, int beta) {
    const int p = search_ply;

    ctx.node_count++;
    pv_length[p] = p;
    if (p > ctx.selective_depth) ctx.selective_depth = p;

    // Capture trees can be vast (an edited board full of queens): poll input
    // and clock here as the main search does, and unwind once the stop flag is
    // set; the caller drops the score of an interrupted subtree.
    if (ctx.node_count > ctx.next_poll_nodes) {
        ctx.next_poll_nodes += POLL_INTERVAL;
        if (ctx.poll(ctx, ctx.poll_budget)) ctx.stop_search = STOP_NOW;
        if (!First && ctx.stop_search) return alpha;
    }
    if (First && ctx.stop_search) return alpha;

    // The per-ply tables end at MAX_PLY, and update_pv reads the row below
    // this one: the last ply takes the static score, inside the window.
    if (p >= MAX_PLY - 1) return std::clamp(evaluate(alpha, beta), alpha, beta);

    const KingLines lines = king_lines(pos.side_to_move);
    // Out of check the side to move may stand pat. That needs the static
    // score only where it falls between alpha and beta: bounds from the
    // position's piece terms settle many nodes without the line pieces'
    // control.
    if (lines.checkers == 0) {
        int low, high;
        evaluation_bounds(low, high);
        if (low >= beta) return beta;
        if (high > alpha) {
            const int stand = evaluate(alpha, beta);
            if (stand >= beta) return beta;
            if (stand > alpha) alpha = stand;
        }
    }
    return lines.checkers ? quiescence_moves<true>(ctx, alpha, beta, lines)
                          : quiescence_moves<false>(ctx, alpha, beta, lines);
}

// The moves of a node that the ply limit and the static score did not
// settle: out of check (InCheck false) the captures, in check the evasions.
// lines = king_lines(pos.side_to_move). Kept out of line: most nodes end before
// this, and those do without its frame and without building the KingSafety.
template <bool InCheck>
int quiescence_moves(SearchContext& ctx, int alpha, int beta, KingLines lines) {
    const int p = search_ply;
    const int side = pos.side_to_move;
    int count, first;
    KingSafety safety;
    if constexpr (InCheck) {
        safety = king_safety(side, lines);
        // Most moves do not meet the check: they are dropped before picking.
        // The others keep their order, which is all the picker looks at.
        count = generate_evasions(move_list[p], safety, nullptr);
        if (count == 0) return p - INF_SCORE;  // mated here
        // Key 0: the hash-move lookup of the ordering finds nothing here.
        first = count > 1 ? score_moves(count, move_list[p], move_score[p], 0, side) : 0;
    } else {
        count = generate_captures(move_list[p], side);
        if (count == 0) return alpha;
        safety = king_safety(side, lines);
        first = count > 1 ? score_captures(count, move_list[p], move_score[p]) : 0;
    }

    // A single move needs no scores: the picker's first pick is first.
    MovePicker picker(move_score[p], count, first);
    for (int n = 0; n < count; n++) {
        const int i = picker.next();
        const Move& m = move_list[p][i];  // the row of this ply stays as it is below
        // The evasions are legal already; a move that leaves the king
        // attacked is skipped.
        if (!InCheck && leaves_king_attacked(safety, m)) continue;
        make_move(m);
        search_ply++;
        const int score = -quiescence_node<false>(ctx, -beta, -alpha);
        search_ply--;
        unmake_move();
        if (ctx.stop_search) return alpha;  // only a searched move can have set it

        if (score > alpha) {
            if (score >= beta) return beta;
            alpha = score;
            update_pv(m, p);
        }
    }
    return alpha;
}

}  // namespace

int quiescence(SearchContext& ctx, int alpha, int beta) { return quiescence_node<true>(ctx, alpha, beta); }

// Capture search below the horizon: the side to move may stand pat on the
// static score unless it is in check, in which case every move is searched so
// that mates at the horizon are seen. Fail-hard.
#include "search/quiesce.h"

#include <algorithm>

#include "board/board.h"
#include "driver/input.h"
#include "eval/eval.h"
#include "movegen/attack.h"
#include "movegen/bitboard.h"
#include "movegen/movegen.h"
#include "search/node_sets.h"
#include "search/ordering.h"
#include "search/search.h"

int quiescence(int alpha, int beta) {
    const int p = search_ply;
    const int s = side_to_move;

    node_count++;
    pv_length[p] = p;
    if (p > selective_depth) selective_depth = p;

    // Capture trees can be vast (an edited board full of queens): poll input
    // and clock here as the main search does, and unwind once stop_search is
    // set; the caller drops the score of an interrupted subtree.
    if (node_count > next_poll_nodes) {
        next_poll_nodes += POLL_INTERVAL;
        if (check_input_and_time()) stop_search = 1;
    }
    if (stop_search) return alpha;

    // The per-ply tables end at MAX_PLY, and update_pv reads the row below
    // this one: the last ply takes the static score, inside the window.
    if (p >= MAX_PLY - 1) return std::clamp(evaluate(), alpha, beta);

    // A node its parent did not start starts a search tree: the working
    // weights may have changed since the last one.
    if (!node_sets_ready[p]) refresh_eval_tables();
    // One set of piece sets serves the check test, the evaluation and the
    // generators.
    const PieceSets& sets = sets_of_node(p);
    const bool in_check = is_attacked_in(sets, king_square[s], s);
    int count;
    if (in_check) {
        // Key 0: the hash-move lookup of the ordering finds nothing here.
        // Most moves do not meet the check: they are dropped before picking,
        // so that neither the picker nor make_move spends time on them. The
        // others keep their order, which is all the picker looks at.
        int generated;
        count = generate_evasions_in(move_list[p], move_score[p], 0, s, sets, &generated);
    } else {
        // Standing pat needs the static score only where it falls between
        // alpha and beta: bounds found from the handed-down terms settle
        // many nodes without the line pieces' control.
        int low, high;
        evaluation_bounds(node_eval_terms[p], low, high);
        if (low >= beta) return beta;
        if (high > alpha) {
            const int stand = evaluate_with_terms(sets, node_eval_terms[p]);
            if (stand >= beta) return beta;
            if (stand > alpha) alpha = stand;
        }
        count = generate_captures_in(move_list[p], move_score[p], s, sets);
    }

    bool legal_found = false;
    MovePicker picker(move_score[p], count);
    for (int n = 0; n < count; n++) {
        const int i = picker.next();
        const Move m = move_list[p][i];
        const WrittenSquares written = squares_written_by(m);
        int before[4];
        for (int k = 0; k < written.count; k++) before[k] = board[written.square[k]];
        make_move(m);
        int score = -INF_SCORE;  // a move that leaves the king attacked
        // is_attacked(king_square[s], s), cheaper; the evasions are legal already.
        if (in_check || !attacked_after_made_move(sets, m, s, 0)) {
            legal_found = true;
            hand_down_sets(p, written, before);
            search_ply++;
            side_to_move ^= 1;
            score = -quiescence(-beta, -alpha);
            search_ply--;
            side_to_move ^= 1;
            node_sets_ready[p + 1] = false;
        }
        unmake_move();
        if (stop_search) return alpha;

        if (score > alpha) {
            if (score >= beta) return beta;
            alpha = score;
            update_pv(m, p);
        }
    }

    if (!legal_found && in_check) return p - INF_SCORE;  // mated here
    return alpha;
}

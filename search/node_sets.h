// Piece sets handed from a node of either search to the child it searches.
//
// A node needs the piece sets of its board (check test, evaluation,
// generators). Rather than collect them from board[] at every node, the
// parent builds the child's from its own and the squares its move wrote
// (update_piece_sets), which is a few operations instead of a pass over the
// board. The evaluation terms that each piece brings by itself come along
// the same way. node_sets_ready[p] is set only while the parent's call of
// the child at ply p runs: a node started any other way (the root, a test
// calling a search directly) finds it clear and collects the sets itself.
#pragma once

#include "board/board.h"
#include "eval/eval.h"
#include "movegen/bitboard.h"

extern PieceSets node_sets[MAX_PLY];  // sets of the board at each search ply (valid as below)
extern EvalTerms node_eval_terms[MAX_PLY];  // eval_terms_of(node_sets[p]), valid with them
extern bool node_sets_ready[MAX_PLY];  // node_sets[p] was handed down for the node now at ply p

// The sets of the node at ply p, handed down or collected into node_sets[p]
// (with their evaluation terms, from the evaluation tables as they are now).
inline PieceSets& sets_of_node(int p) {
    if (!node_sets_ready[p]) {
        collect_piece_sets(node_sets[p]);
        node_eval_terms[p] = eval_terms_of(node_sets[p]);
    }
    return node_sets[p];
}

// Before searching the child of the node at ply p after move m (made, with
// before[] the values its written squares held): hands the child its sets
// and evaluation terms. A value that is no piece code is in no set and adds
// no term, as in eval_terms_of.
inline void hand_down_sets(int p, const WrittenSquares& written, const int* before) {
    node_sets[p + 1] = node_sets[p];
    update_piece_sets(node_sets[p + 1], written, before);
    EvalTerms terms = node_eval_terms[p];
    for (int i = 0; i < written.count; i++) {
        const int s = written.square[i];
        const unsigned old_index = static_cast<unsigned>(before[i] + KING);
        const unsigned new_index = static_cast<unsigned>(board[s] + KING);
        if (old_index < 13) subtract_terms(terms, square_terms[old_index][s]);
        if (new_index < 13) add_terms(terms, square_terms[new_index][s]);
    }
    node_eval_terms[p + 1] = terms;
    node_sets_ready[p + 1] = true;
}

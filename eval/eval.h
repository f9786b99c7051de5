// Static evaluation: material, attack control weighted by square tables, and
// in endings a king-placement term scaled by the game phase.
#pragma once

extern const int white_attack_weight_base[64];  // weights of squares attacked by White
extern const int black_attack_weight_base[64];  // the White table reflected between rank 1 and rank 8
extern int white_attack_weight[64];             // working weights, rebuilt by init_eval_weights
extern int black_attack_weight[64];
extern int king_endgame_table[64];              // king placement, centre high; tilted by detect_phase

// Adds White's attack increments into counts (cleared by the caller) and
// returns White's material.
int count_white_attacks(int counts[64]);
int count_black_attacks(int counts[64]);

// Score of the current position from side_to_move's view.
int evaluate();

struct PieceSets;
// evaluate() from the piece sets of the current board (collect_piece_sets),
// for a caller that has collected them anyway.
int evaluate_with(const PieceSets& sets);

// evaluate reads tables built from the working weights; this rebuilds them
// when the weights differ from the copy they were built from. evaluate and
// evaluate_with call it themselves.
void refresh_eval_tables();
// evaluate_with without that refresh, for a caller that has refreshed since
// the working weights last changed: the searches refresh at the node that
// starts a search tree, and nothing in a search writes the weights.
int evaluate_refreshed(const PieceSets& sets);

// The terms of evaluate (White's view) that each piece brings by itself,
// whatever else stands on the board. pieces: its material, and the control
// of a pawn, knight or king, which depends on its square alone. The control
// of a line piece depends on the other pieces too; lines_low and lines_high
// bound it by the least and the most it can be on its square. White's pieces
// count up, Black's down, the empty square 0.
struct EvalTerms {
    int pieces;
    int lines_low;
    int lines_high;
};

// [code + KING][square]; built with the tables evaluate reads (refresh_eval_tables).
extern EvalTerms square_terms[13][64];

inline void add_terms(EvalTerms& sum, const EvalTerms& terms) {
    sum.pieces += terms.pieces;
    sum.lines_low += terms.lines_low;
    sum.lines_high += terms.lines_high;
}

inline void subtract_terms(EvalTerms& sum, const EvalTerms& terms) {
    sum.pieces -= terms.pieces;
    sum.lines_low -= terms.lines_low;
    sum.lines_high -= terms.lines_high;
}

// The sums of square_terms over the pieces of sets. A search node gets them
// from its parent's sums and the squares the move wrote instead.
EvalTerms eval_terms_of(const PieceSets& sets);
// evaluate_refreshed, given eval_terms_of(sets).
int evaluate_with_terms(const PieceSets& sets, const EvalTerms& terms);
// Bounds of evaluate_with_terms(sets, terms) from the side to move's view,
// found without looking at the line pieces: low <= score <= high.
void evaluation_bounds(const EvalTerms& terms, int& low, int& high);

// Upper bound of a working weight: random bumps stop raising an entry there,
// so no bump count can make the evaluation's sums overflow.
constexpr int MAX_ATTACK_WEIGHT = 100000;

// Copies the base weights into the working weights, then adds n random bumps.
void init_eval_weights(int n);

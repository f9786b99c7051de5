// SPDX-License-Identifier: GPL-3.0-or-later
// Static evaluation: material, attack control weighted by square tables, and
// in endings a king-placement term scaled by the game phase.
//
// The control term is the attack count of every square dotted with the
// working weights. evaluate gets the same sum piece by piece from tables
// built from the weights (see below), without counting attacks square by
// square.
#include "eval/eval.h"

#include <algorithm>
#include <cstdlib>

#include "board/board.h"
#include "board/random.h"
#include "eval/phase.h"
#include "movegen/bitboard.h"

// Weights of squares attacked by White: the centre and Black's half count most.
const int white_attack_weight_base[64] = {
    1, 1, 1, 1, 1, 1, 1, 1,  // rank 1
    1, 1, 1, 1, 1, 1, 1, 1,  // rank 2
    1, 1, 2, 2, 2, 2, 1, 1,  // rank 3
    1, 2, 3, 3, 3, 3, 2, 1,  // rank 4
    1, 2, 4, 5, 5, 4, 2, 1,  // rank 5
    2, 3, 4, 5, 5, 4, 3, 2,  // rank 6
    2, 3, 5, 5, 5, 5, 3, 2,  // rank 7
    3, 4, 5, 5, 5, 5, 4, 3,  // rank 8
};

// Weights of squares attacked by Black: the White table with ranks reflected.
const int black_attack_weight_base[64] = {
    3, 4, 5, 5, 5, 5, 4, 3,  // rank 1
    2, 3, 5, 5, 5, 5, 3, 2,  // rank 2
    2, 3, 4, 5, 5, 4, 3, 2,  // rank 3
    1, 2, 4, 5, 5, 4, 2, 1,  // rank 4
    1, 2, 3, 3, 3, 3, 2, 1,  // rank 5
    1, 1, 2, 2, 2, 2, 1, 1,  // rank 6
    1, 1, 1, 1, 1, 1, 1, 1,  // rank 7
    1, 1, 1, 1, 1, 1, 1, 1,  // rank 8
};

EvalState evaluation = {
    {},
    {},
    // King placement, centre high. detect_phase tilts its corner triangles.
    {
        0, 1, 1, 1, 1, 1, 1, 0,  // rank 1
        1, 2, 3, 3, 3, 3, 2, 1,  // rank 2
        1, 3, 5, 5, 5, 5, 3, 1,  // rank 3
        1, 3, 5, 6, 6, 5, 3, 1,  // rank 4
        1, 3, 5, 6, 6, 5, 3, 1,  // rank 5
        1, 3, 5, 5, 5, 5, 3, 1,  // rank 6
        1, 2, 3, 3, 3, 3, 2, 1,  // rank 7
        0, 1, 1, 1, 1, 1, 1, 0,  // rank 8
    },
    PHASE_MIDDLE_GAME,
};

namespace {

// Attack increment of one attacked square, by piece kind.
constexpr int PAWN_ATTACK = 5;
constexpr int KNIGHT_ATTACK = 3;
constexpr int BISHOP_ATTACK = 3;
constexpr int ROOK_ATTACK = 3;
constexpr int QUEEN_ATTACK = 1;
constexpr int KING_ATTACK = 1;

// Material by piece kind (the king is not counted).
constexpr int PAWN_MATERIAL = piece_value[PAWN];
constexpr int KNIGHT_MATERIAL = piece_value[KNIGHT];
constexpr int BISHOP_MATERIAL = piece_value[BISHOP];
constexpr int ROOK_MATERIAL = piece_value[ROOK];
constexpr int QUEEN_MATERIAL = piece_value[QUEEN];

constexpr int FILE_A = 0, FILE_H = 7;

// The control term piece by piece.
//
// Grouped by piece instead of by square, the dot product of the weights with
// the counts is the sum over all pieces of increment x (the weights of the
// squares the piece attacks). A pawn, knight or king adds one table entry,
// which the position keeps summed (piece_terms); a line piece adds one entry
// per line through its square, looked up by the occupancy of the line.
//
// The position keeps the least and the most score its pieces can make
// (piece_terms): the line pieces' control at its least and at its most on
// their squares. evaluate adds to the least score how far each line piece's
// control is from the end of its range that the least score counts: above
// its least for a White piece, below its most for a Black one. So the line
// tables hold White's entries less their least, Black's most less their
// entries.
//
// build_eval_tables builds the tables from the working weights.

// Everything evaluate reads of one side's working weights.
struct ControlTables {
    int pawn[64];                     // PAWN_ATTACK x weights of the squares a pawn on s attacks
    int knight[64];                   // KNIGHT_ATTACK x weights of the knight targets of s
    int king[64];                     // KING_ATTACK x weights of the king targets of s
    // The weights of the squares a line piece on s reaches along both
    // directions of a line, s left out, by the line's occupancy index: above
    // their least (White) or below their most (Black).
    int line[LINE_ORIENTATIONS][64][LINE_INDEXES];
    // The least and the most weights of each line over all indexes.
    int line_least[LINE_ORIENTATIONS][64];
    int line_most[LINE_ORIENTATIONS][64];
    // How far a bishop's, rook's or queen's control on s can vary, times
    // its increment: [kind - BISHOP][s].
    int range[3][64];
};

ControlTables control_tables[2];  // [side]

// Weights of the squares of a set.
int set_weight(const int* weights, Bitboard squares) {
    int sum = 0;
    for (; squares; squares &= squares - 1) sum += weights[lowest_square(squares)];
    return sum;
}

// The line tables, and the tables that do not depend on the pawns' direction.
// A line piece's squares by line index are the line reach table's entries.
void fill_shared_tables(ControlTables& t, const int* weights, int side) {
    for (int s = A1; s <= H8; s++) {
        t.knight[s] = KNIGHT_ATTACK * set_weight(weights, step_masks.knight[s]);
        t.king[s] = KING_ATTACK * set_weight(weights, step_masks.king[s]);
    }
    for (int o = 0; o < LINE_ORIENTATIONS; o++) {
        for (int s = A1; s <= H8; s++) {
            int* entries = t.line[o][s];
            for (int index = 0; index < LINE_INDEXES; index++)
                entries[index] = set_weight(weights, line_attacks_table.reach[o][s][index]);
            const int least = *std::min_element(entries, entries + LINE_INDEXES);
            const int most = *std::max_element(entries, entries + LINE_INDEXES);
            for (int index = 0; index < LINE_INDEXES; index++)
                entries[index] = side == WHITE ? entries[index] - least : most - entries[index];
            t.line_least[o][s] = least;
            t.line_most[o][s] = most;
        }
    }
}

// The least and the most a line piece of kind on s can add by its control:
// each of its lines at its least and at its most, over every occupancy.
void line_bounds(const ControlTables& t, int kind, int s, int& low, int& high) {
    int first = 0, last = -1, factor = 0;
    if (kind == BISHOP) first = DIAGONAL_LINES, last = LINE_ORIENTATIONS - 1, factor = BISHOP_ATTACK;
    if (kind == ROOK) first = RANK_LINE, last = FILE_LINE, factor = ROOK_ATTACK;
    if (kind == QUEEN) first = 0, last = LINE_ORIENTATIONS - 1, factor = QUEEN_ATTACK;
    low = high = 0;
    for (int o = first; o <= last; o++) {
        low += factor * t.line_least[o][s];
        high += factor * t.line_most[o][s];
    }
}

// One side's tables from its working weights. A pawn on its last rank (only
// by position editing) attacks nothing.
void build_side_tables(ControlTables& t, int side) {
    const int* weights = side == WHITE ? evaluation.white_attack_weight : evaluation.black_attack_weight;
    const PawnSteps& pawn = pawn_steps[side];
    fill_shared_tables(t, weights, side);
    for (int kind = BISHOP; kind <= QUEEN; kind++) {
        for (int s = A1; s <= H8; s++) {
            int low, high;
            line_bounds(t, kind, s, low, high);
            t.range[kind - BISHOP][s] = high - low;
        }
    }
    for (int s = A1; s <= H8; s++) {
        int sum = 0;
        if (rank_of(s) != pawn.last_rank) {  // no square in front
            if (file_of(s) != FILE_H) sum += weights[s + pawn.toward_h];
            if (file_of(s) != FILE_A) sum += weights[s + pawn.toward_a];
        }
        t.pawn[s] = PAWN_ATTACK * sum;
    }
}

// What a piece adds by itself: its material, and for a pawn, knight or king
// its control, which depends on its square alone.
int own_term(const ControlTables& t, int kind, int s) {
    switch (kind) {
    case PAWN: return PAWN_MATERIAL + t.pawn[s];
    case KNIGHT: return KNIGHT_MATERIAL + t.knight[s];
    case BISHOP: return BISHOP_MATERIAL;
    case ROOK: return ROOK_MATERIAL;
    case QUEEN: return QUEEN_MATERIAL;
    case KING: return t.king[s];
    default: return 0;
    }
}

// The least and the most score each piece brings, White's view: White's
// pieces count up, Black's down, the empty square 0. Both hold its material,
// and the control of a pawn, knight or king, which depends on its square
// alone. The control of a line piece depends on the other pieces too: the
// least and the most it can be on its square.
void build_piece_terms() {
    for (int s = A1; s <= H8; s++) {
        piece_terms[code_index(EMPTY)][s] = PieceTerms{0, 0};
        for (int kind = PAWN; kind <= KING; kind++) {
            int white_low, white_high, black_low, black_high;
            line_bounds(control_tables[WHITE], kind, s, white_low, white_high);
            line_bounds(control_tables[BLACK], kind, s, black_low, black_high);
            const int white_own = own_term(control_tables[WHITE], kind, s);
            const int black_own = own_term(control_tables[BLACK], kind, s);
            piece_terms[code_index(kind)][s] = PieceTerms{white_own + white_low, white_own + white_high};
            piece_terms[code_index(-kind)][s] = PieceTerms{-black_own - black_high, -black_own - black_low};
        }
    }
}

// Weights a line piece of kind on s attacks along its lines, from the end
// of their range (see ControlTables), times the kind's increment.
template <int Kind>
inline int line_control(const ControlTables& t, int s, Bitboard occupied) {
    constexpr int first = Kind == BISHOP ? DIAGONAL_LINES : RANK_LINE;
    constexpr int last = Kind == ROOK ? FILE_LINE : LINE_ORIENTATIONS - 1;
    constexpr int factor = Kind == BISHOP ? BISHOP_ATTACK : Kind == ROOK ? ROOK_ATTACK : QUEEN_ATTACK;
    int sum = 0;
    for (int o = first; o <= last; o++) sum += t.line[o][s][line_index(o, s, occupied)];
    return factor * sum;
}

// What evaluate knows of the score, White's view, as it adds the line
// pieces: at least low, at most low + open; and the window, White's view,
// whose outside needs no exact score.
struct ScoreRange {
    int low;
    int open;
    int floor;    // a score at or below this (and below ceiling) may be given as any such bound
    int ceiling;  // one at or above this (and above floor) likewise
};

// Whether the range lies outside the window; then low is the bound to give
// (the least score at or above the ceiling, or the most at or below the floor).
inline bool range_settled(ScoreRange& r) {
    if (r.low >= r.ceiling && r.low > r.floor) return true;
    const int high = r.low + r.open;
    if (high <= r.floor && high < r.ceiling) {
        r.low = high;
        return true;
    }
    return false;
}

// Adds the control of the line pieces of kind on the squares of pieces (one
// side's) to the range: each piece's range closes onto its value. True once
// the range settles the window.
template <int Kind>
inline bool add_line_pieces(const ControlTables& t, Bitboard pieces, Bitboard occupied, ScoreRange& r) {
    for (; pieces; pieces &= pieces - 1) {
        const int s = lowest_square(pieces);
        r.low += line_control<Kind>(t, s, occupied);
        r.open -= t.range[Kind - BISHOP][s];
        if ((r.low >= r.ceiling || r.low + r.open <= r.floor) && range_settled(r)) return true;
    }
    return false;
}

}  // namespace

void build_eval_tables() {
    for (int side : {WHITE, BLACK}) build_side_tables(control_tables[side], side);
    build_piece_terms();
    collect_position_sets();
}

namespace {

// The king placement term, White's view.
inline int king_placement() {
    if (evaluation.game_phase == PHASE_MIDDLE_GAME) return 0;  // the factor is 0
    const int king_factor = 5 * evaluation.game_phase * evaluation.game_phase;
    return king_factor * evaluation.king_endgame_table[pos.king_square[WHITE]] - king_factor * evaluation.king_endgame_table[pos.king_square[BLACK]];
}

}  // namespace

// The rooks first, then the bishops and the queens last (their four lines
// cost most): the window is most often settled early in this order.
int evaluate(int alpha, int beta) {
    const bool white = pos.side_to_move == WHITE;
    const PieceSets& sets = pos.piece_sets;
    const Bitboard occupied = sets.occupied;
    const ControlTables& w = control_tables[WHITE];
    const ControlTables& b = control_tables[BLACK];
    ScoreRange r{pos.position_terms.low + king_placement(), pos.position_terms.high - pos.position_terms.low,
                 white ? alpha : -beta, white ? beta : -alpha};
    (void)(add_line_pieces<ROOK>(w, sets.of(ROOK), occupied, r) || add_line_pieces<ROOK>(b, sets.of(-ROOK), occupied, r) ||
           add_line_pieces<BISHOP>(w, sets.of(BISHOP), occupied, r) ||
           add_line_pieces<BISHOP>(b, sets.of(-BISHOP), occupied, r) ||
           add_line_pieces<QUEEN>(w, sets.of(QUEEN), occupied, r) ||
           add_line_pieces<QUEEN>(b, sets.of(-QUEEN), occupied, r));
    return white ? r.low : -r.low;
}

void evaluation_bounds(int& low, int& high) {
    const PieceTerms& terms = pos.position_terms;
    const int king = king_placement();
    low = terms.low + king;
    high = terms.high + king;
    if (pos.side_to_move != WHITE) {
        const int white_low = low;
        low = -high;
        high = -white_low;
    }
}

void init_eval_weights(int n) {
    for (int s = A1; s <= H8; s++) {
        evaluation.white_attack_weight[s] = white_attack_weight_base[s];
        evaluation.black_attack_weight[s] = black_attack_weight_base[s];
    }
    // Each bump raises one square for White and the same square seen from
    // Black's side (same file, mirrored rank), so the tables stay reflections.
    // The cap keeps the sums of evaluate inside an int whatever the count: a
    // full board adds up a few thousand increments per side, times the cap.
    for (int i = 0; i < n; i++) {
        int s = next_random() % 64;
        int mirrored = (7 - rank_of(s)) * 8 + file_of(s);
        if (evaluation.white_attack_weight[s] < MAX_ATTACK_WEIGHT) evaluation.white_attack_weight[s]++;
        if (evaluation.black_attack_weight[mirrored] < MAX_ATTACK_WEIGHT) evaluation.black_attack_weight[mirrored]++;
    }
    build_eval_tables();
}

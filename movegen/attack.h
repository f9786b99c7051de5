// Is a square attacked by the pieces of one colour on the current board?
#pragma once

#include "board/move.h"
#include "movegen/bitboard.h"

// First occupied square along ray[square][direction]: 1 when it holds a or b,
// or k when it is the nearest square of the line.
int scan_ray(int square, int direction, int slider_a, int slider_b, int king);
int attacked_by_white(int square);
int attacked_by_black(int square);
// Attacked by the opponent of side (WHITE asks attacked_by_black).
int is_attacked(int square, int side);

// is_attacked(king_square[side], side) after side's move m has been made,
// given that same test's answer before the move (attacked_before). When the
// square was not attacked before a move that is neither a king move nor an
// en-passant capture, only a line opened through m.from can attack it now:
// that one line is scanned instead of every attacker. The answer is always
// the one is_attacked gives.
int attacked_after_move(Move m, int side, int attacked_before);

// is_attacked(square, side) from the piece sets of the current board, for a
// caller that has collected them anyway (the quiescence search, for its
// evaluation): a few mask operations instead of the walk along every line.
int is_attacked_in(const PieceSets& sets, int square, int side);

// is_attacked(king_square[side], side) as it will be after make_move(m) of
// side's move m, answered before the move from the piece sets of the current
// board: a move found illegal this way need not be made at all.
int attacked_after_move_in(const PieceSets& sets, Move m, int side);

// attacked_after_move, called the same way (after make_move(m)), with the
// cases that need the full attack test (in check before, a king move, en
// passant) answered by attacked_after_move_in from before_move, the piece
// sets of the board before m: a few mask operations instead of the walk
// along every line. That test reads only the sets and king_square, which
// make_move has moved along with a king move, as attacked_after_move_in
// expects.
int attacked_after_made_move(const PieceSets& before_move, Move m, int side, int attacked_before);

// Checks and pins on side's king on the current board, found once for the
// legality tests of many moves.
struct KingSafety {
    int square;         // king_square[side]
    Bitboard checkers;  // enemy pieces that attack it
    Bitboard pinned;    // side's pieces that alone stand between it and an enemy line piece
    Bitboard blocks;    // with one checker: its square and the squares between it and the king
};
void find_king_safety(const PieceSets& sets, int side, KingSafety& safety);

// attacked_after_move_in, answered for most moves by the checks and pins:
// a move that is neither a king move, nor en passant, nor one of a pinned
// piece opens no line to the king, so it is legal exactly when it takes or
// blocks every checker. The others get the full test.
int attacked_after_move_safe(const PieceSets& sets, const KingSafety& safety, Move m, int side);

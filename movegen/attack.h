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

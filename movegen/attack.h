// Attack detection and the legality test, on the piece sets of the current
// position.
#pragma once

#include "board/board.h"

// Is square attacked by the opponent of side? An enemy king next to the
// square counts as attacking it.
int is_attacked(int square, int side);

// The pieces that check side's king (on king_square[side]), found once for
// the legality tests of a node's moves.
struct KingSafety {
    int side;
    int square;         // king_square[side]
    Bitboard checkers;  // enemy pieces that attack it
    Bitboard blocks;    // with one checker: its square and the squares between it and the king; else 0
    Bitboard pinned;    // squares that alone stand between the king and an enemy line piece on that line
};
KingSafety king_safety(int side);

// Would side's move m (generated for the current position) leave side's king
// attacked? Asked before the move, with safety = king_safety(side).
bool leaves_king_attacked(const KingSafety& safety, Move m);

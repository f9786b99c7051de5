// Attack detection and the legality test, on the piece sets of the current
// position.
#pragma once

#include <cassert>

#include "board/board.h"

// Is square attacked by the opponent of side? An enemy king next to the
// square counts as attacking it.
int is_attacked(int square, int side);

// The pieces that check side's king (on king_square[side]), found once for
// the legality tests of a node's moves.
struct KingSafety {
    int side;
    int square;         // king_square[side]
    int king;           // side's king code
    Bitboard checkers;  // enemy pieces that attack it
    Bitboard blocks;    // with one checker: its square and the squares between it and the king; else 0
    Bitboard pinned;    // squares that alone stand between the king and an enemy line piece on that line
};
KingSafety king_safety(int side);

// The full test of side's move m: is side's king attacked on the board as
// make_move(m) leaves it? Answered from the sets before the move.
bool attacked_after_move(Move m, int side);

// Does the move m of the piece on a square of safety.pinned leave the line
// through it and safety.square?
bool leaves_pin_line(const KingSafety& safety, Move m);

// Would side's move m (generated for the current position) leave side's king
// attacked? Asked before the move, with safety = king_safety(side). Inline,
// since the search asks it for most moves and most answers need no more
// than its first tests.
inline bool leaves_king_attacked(const KingSafety& safety, Move m) {
    assert(m.from < 64 && m.to < 64);
    // A king move, en passant (two squares leave the line of the king) and a
    // piece standing on king_square (no king there, on an edited board) get
    // the full test.
    if (m.piece == safety.king || (m.flags & MOVE_EN_PASSANT) || m.from == safety.square)
        return attacked_after_move(m, safety.side);
    // Every checker stays unless m.to takes or blocks it. One square cannot
    // do that for two checkers (the farther of two on one line would not be
    // checking), and blocks is empty in double check.
    if (safety.checkers != 0 && !(safety.blocks & square_bit(m.to))) return true;
    // Moving away opens a line to the king only for the one piece between
    // the king and an enemy line piece, and only when it leaves that line:
    // along the line it stays between them or takes the line piece.
    if (!(safety.pinned & square_bit(m.from))) return false;
    return leaves_pin_line(safety, m);
}

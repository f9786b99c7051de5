// SPDX-License-Identifier: GPL-3.0-or-later
// Attack detection and the legality test, on the piece sets of the current
// position.
#pragma once

#include <cassert>

#include "board/board.h"

// Is square attacked by the opponent of side? An enemy king next to the
// square counts as attacking it.
int is_attacked(int square, int side);

// The enemy pieces that check side's king (on pos.king_square[side]) and the
// squares that alone stand between it and an enemy line piece on their line,
// found in one pass over the enemy line pieces on the king's lines. Two sets,
// returned in registers: most quiescence nodes need only the checkers.
struct KingLines {
    Bitboard checkers;
    Bitboard pinned;
};
KingLines king_lines(int side);
// The squares where a move meets the checks of checkers (not empty) on a
// king on square: with one checker its square and the squares between it
// and the king; none in double check.
Bitboard check_blocks(int square, Bitboard checkers);

// What the legality tests of a node's moves need about side's king, found
// once per node.
struct KingSafety {
    int side;
    int square;         // pos.king_square[side]
    int king;           // side's king code
    Bitboard checkers;  // enemy pieces that attack it
    Bitboard blocks;    // with one checker: its square and the squares between it and the king; else 0
    Bitboard pinned;    // squares that alone stand between the king and an enemy line piece on that line
};
// With lines = king_lines(side). Inline, so that a caller builds it only
// where it needs it, and keeps the fields it reads where it likes.
inline KingSafety king_safety(int side, KingLines lines) {
    const int square = pos.king_square[side];
    return KingSafety{side,
                      square,
                      side == WHITE ? KING : -KING,
                      lines.checkers,
                      lines.checkers ? check_blocks(square, lines.checkers) : 0,
                      lines.pinned};
}
inline KingSafety king_safety(int side) { return king_safety(side, king_lines(side)); }

// The full test of side's move m: is side's king attacked on the board as
// make_move(m) leaves it? Answered from the sets before the move.
bool attacked_after_move(Move m, int side);

// The squares from safety.square along the line through from, a square of
// safety.pinned: where the pinned piece may go.
Bitboard pin_line(const KingSafety& safety, int from);

// The legality rule, the one every legal list, count and test uses (the
// searches, perft, move input, the book, the evasions):
// - a king move, en passant (two squares leave the line of the king) and a
//   move of a piece standing on the king's square (no king there, on an
//   edited board) get the full test, attacked_after_move;
// - any other move is legal exactly when it goes to a square of
//   legal_destinations.
inline bool needs_full_test(const KingSafety& safety, int from, int piece, uint16_t flags) {
    return piece == safety.king || (flags & MOVE_EN_PASSANT) || from == safety.square;
}
// Every checker stays unless the move takes or blocks it (one square cannot
// do that for two checkers: the farther of two on one line would not be
// checking, and blocks is empty in double check).
inline Bitboard check_destinations(const KingSafety& safety) {
    return safety.checkers != 0 ? safety.blocks : ~Bitboard{0};
}
// Moving away opens a line to the king only for the one piece between the
// king and an enemy line piece, and only when it leaves that line.
inline Bitboard legal_destinations(const KingSafety& safety, int from) {
    const Bitboard meets_checks = check_destinations(safety);
    if (!(safety.pinned & square_bit(from))) return meets_checks;
    return meets_checks & pin_line(safety, from);
}

// Would side's move m (generated for the current position) leave side's king
// attacked? Asked before the move, with safety = king_safety(side). Inline,
// since the search asks it for most moves.
inline bool leaves_king_attacked(const KingSafety& safety, Move m) {
    assert(m.from < 64 && m.to < 64);
    if (needs_full_test(safety, m.from, m.piece, m.flags)) return attacked_after_move(m, safety.side);
    return !(legal_destinations(safety, m.from) & square_bit(m.to));
}

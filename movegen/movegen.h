// SPDX-License-Identifier: GPL-3.0-or-later
// Pseudo-legal moves, captures, check evasions and legal moves of one side,
// in a fixed order.
#pragma once

#include "board/board.h"

struct KingSafety;

extern Move move_list[MAX_PLY][MAX_MOVES];  // working move list of each search ply (row 0 also for input and book)
extern int move_score[MAX_PLY][MAX_MOVES];  // ordering scores parallel to move_list

// Each generator writes from index 0 and returns the count. A position that
// would yield more than MAX_MOVES moves (only edited positions can) keeps the
// first MAX_MOVES in generation order.

// Every pseudo-legal move of side.
int generate_moves(Move* list, int side);
// The captures, en-passant captures and promotions of side.
int generate_captures(Move* list, int side);
// The legal moves of generate_moves(list, safety.side) in their order, for
// safety = king_safety(side) (the search calls it in check); *generated gets
// the count generate_moves returns, unless generated is nullptr (which spares
// counting them). Illegal moves are never written.
int generate_evasions(Move* list, const KingSafety& safety, int* generated);
// The legal moves of side, in generation order.
int generate_legal_moves(Move* list, int side);
// The count generate_legal_moves returns, from the same generator, without
// writing the moves.
int count_legal_moves(int side);
// Whether side's full list surely fits a row (fewer than MAX_MOVES, from the
// most moves each of its pieces could have): then no generator drops a
// move. A full army with promoted pieces can fail the bound.
bool moves_fit_row(int side);
// Whether generate_moves(list, side) writes a move with candidate's from, to
// and flags (the fields same_move compares; the others may hold anything);
// if so *move gets the record it writes. Without generating: for a hash
// move, which may be stale. A position whose list could hold MAX_MOVES
// moves (only edited ones) answers false, as the row might drop the move.
bool generated_move(Move candidate, int side, Move* move);

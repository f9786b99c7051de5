// SPDX-License-Identifier: GPL-3.0-or-later
// Move text in both directions: input in coordinate or algebraic form,
// output in five-character coordinate form and in short algebraic form.
#pragma once

#include "board/move.h"

// Matches text against the legal moves of side_to_move (generated into row 0
// of move_list). Returns 1 with the move in out, 0 otherwise; a rejected text
// in coordinate form writes its error line on standard error.
int parse_move(const char* text, Move* out);
// parse_move without the error line: the same answer, nothing printed.
int match_move(const char* text, Move* out);
// match_move against moves, count legal moves of pos.side_to_move in the order
// generate_legal_moves gives them (match_move generates them first).
int match_move_in(const char* text, const Move* moves, int count, Move* out);

// "e2e4 " or "e7e8q": always five characters plus the terminating zero.
// out must hold at least 8 bytes. Returns 1.
int format_move_coord(char* out, Move m);

// The coordinate form without its padding: "e2e4", "e7e8q" (the text of
// the protocols other than version 1). out must hold at least 8 bytes.
void format_move_text(char* out, Move m);

// "Nf3", "exd5", "e8=Q", "Kg1"; "*" and 0 for a record without a piece.
// out must hold at least 8 bytes.
int format_move_san(char* out, Move m);

// SPDX-License-Identifier: GPL-3.0-or-later
// Loads a FEN into the engine's own position (the front ends, the developer
// tools and the tests all use this one loader).
#pragma once

#include <cstddef>

// Room for any error text load_fen writes.
constexpr size_t FEN_ERROR_SIZE = 96;

// Sets board, side_to_move and the game history from fen: setup_position()
// derives king squares and castle_word[0] from the placement, the castling
// field then removes the rights it does not list, and an en-passant field
// becomes a previous double-push move so the generator sees it. The halfmove
// clock becomes halfmove_clock_base (the fifty-move rule counts from it) and
// the fullmove number game_ply_base, so that game_ply_base + game_ply is the
// half-move count of the game. The position keys are not recorded: the
// caller's game_position_changed() does that. Returns 1 on success; 0 for a malformed FEN,
// with the position unchanged and, when error is given, a text naming the
// field and the fault ("castling: 'X' is not K, Q, k or q").
//
// Accepted: the placement (eight ranks of exactly eight files, one king of
// each colour; pawns may stand on any rank, as in edited positions), "w" or
// "b", the castling field ("-" or K, Q, k, q each at most once; a right whose
// king or rook is not at home is dropped), the en-passant field ("-" or a
// square behind a pawn of the side not to move that can just have made its
// double step), then optionally the halfmove clock and the fullmove number
// (digits). Fields are separated by blanks or tabs.
int load_fen(const char* fen, char* error = nullptr, size_t error_size = 0);

// Writes the colour-flipped twin of fen into out (ranks mirrored, colours and
// side to move swapped, castling rights and en-passant square mirrored).
// Returns 1, or 0 when fen is malformed or out is too small.
int mirror_fen(const char* fen, char* out, size_t out_size);

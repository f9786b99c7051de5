// SPDX-License-Identifier: GPL-3.0-or-later
// Loads a FEN into the engine's own position (the front ends, the developer
// tools and the tests all use this one loader).
#pragma once

#include <cstddef>

// Room for any error text load_fen writes.
constexpr size_t FEN_ERROR_SIZE = 96;

// Sets board, pos.side_to_move and the game history from fen: setup_position()
// derives king squares and pos.castle_word[0] from the placement, the castling
// field then removes the rights it does not list, and an en-passant field
// becomes a previous double-push move so the generator sees it. The halfmove
// clock becomes halfmove_clock_base (the fifty-move rule counts from it) and
// the fullmove number pos.game_ply_base, so that pos.game_ply_base + pos.game_ply is the
// half-move count of the game. The position keys are not recorded: the
// caller's game_position_changed() does that. Returns 1 on success; 0 for a
// malformed FEN or one of a position no game reaches, with the position
// unchanged and, when error is given, a text naming the field and the fault
// ("castling: 'X' is not K, Q, k or q").
//
// Accepted: the placement (eight ranks of exactly eight files) of a position
// that setup_fault finds nothing wrong with, "w" or "b", the castling field
// ("-" or K, Q, k, q each at most once; a right whose king or rook is not at
// home is dropped), the en-passant field ("-" or a
// square behind a pawn of the side not to move that can just have made its
// double step), then optionally the halfmove clock and the fullmove number
// (digits). Fields are separated by blanks or tabs.
int load_fen(const char* fen, char* error = nullptr, size_t error_size = 0);

// Why a placement (64 piece codes) with side to move cannot be a position of
// a game: one king of each colour, no pawn on the first or last rank, and
// the side not to move not in check. Returns 1 and writes "field: fault"
// into error (when given) for the first fault found, 0 for none. Every way
// into a position checks it: the FEN loader, and so UCI "position" and
// version-2 "setboard", and the edit sub-protocol.
int setup_fault(const int* squares, int side, char* error = nullptr, size_t error_size = 0);

// Writes the colour-flipped twin of fen into out (ranks mirrored, colours and
// side to move swapped, castling rights and en-passant square mirrored).
// Returns 1, or 0 when load_fen would refuse fen or out is too small.
int mirror_fen(const char* fen, char* out, size_t out_size);

// Loads a FEN into the engine's own position (developer tools and tests).
#pragma once

#include <cstddef>

// Sets board, side_to_move and the game history from fen: setup_position()
// derives king squares and castle_word[0] from the placement, the castling
// field then removes the rights it does not list, and an en-passant field
// becomes a previous double-push move so the generator sees it. Returns 1 on
// success, 0 (position unchanged) for a malformed FEN.
//
// Accepted: the placement (eight ranks of exactly eight files, one king of
// each colour; pawns may stand on any rank, as in edited positions), "w" or
// "b", the castling field ("-" or K, Q, k, q each at most once), the
// en-passant field ("-" or a square behind a pawn of the side not to move that
// can just have made its double step), then optionally the two move counters
// (digits, ignored). Fields are separated by blanks or tabs.
int load_fen(const char* fen);

// Writes the colour-flipped twin of fen into out (ranks mirrored, colours and
// side to move swapped, castling rights and en-passant square mirrored).
// Returns 1, or 0 when fen is malformed or out is too small.
int mirror_fen(const char* fen, char* out, size_t out_size);

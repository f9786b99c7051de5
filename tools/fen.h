// Loads a FEN into the engine's own position (developer tools and tests).
#pragma once

// Sets board, side_to_move and the game history from fen: setup_position()
// derives king squares and castle_word[0] from the placement, the castling
// field then removes the rights it does not list, and an en-passant field
// becomes a previous double-push move so the generator sees it. Returns 1 on
// success, 0 (position unchanged) for a malformed FEN.
int load_fen(const char* fen);

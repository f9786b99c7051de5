// The one game position of the process and its per-ply history.
//
// Squares are 0..63 with square = rank * 8 + file (a1 = 0, h8 = 63). Piece
// codes are 1..6 for White, the negated codes for Black, 0 for an empty square.
// Entry p of castle_word, move_history and key_history belongs to the position
// after p half-moves of the game (search moves included while searching).
#pragma once

#include <cstdint>

#include "board/move.h"

constexpr int EMPTY = 0, PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6;
constexpr int WHITE = 1, BLACK = 0;

constexpr int MAX_PLY = 128;       // search plies
constexpr int MAX_MOVES = 200;     // moves per row of the move list
constexpr int MAX_GAME_PLY = 900;  // half-moves a game may hold

// A game accepts no further move (user, book or engine) once game_ply reaches
// GAME_PLY_LIMIT. The history arrays have MAX_PLY spare entries beyond the
// game's limit, so the deepest search line on top of the longest game still
// writes inside them.
constexpr int GAME_PLY_LIMIT = MAX_GAME_PLY - 1;
constexpr int HISTORY_SIZE = MAX_GAME_PLY + MAX_PLY + 1;

// Scores and result codes (centipawns, side to move's view).
constexpr int INF_SCORE = 30000;
constexpr int MATE_THRESHOLD = 29000;
constexpr int MATE_SCORE = 29999;
constexpr int MATED_SCORE = -29999;
constexpr int STALEMATE_SCORE = 31111;
constexpr int REPETITION_SCORE = 31113;
constexpr int FIFTY_MOVE_SCORE = 31114;

// Castle word bits: a set bit means the right is gone or the castling happened.
constexpr int NO_CASTLE_WHITE_SHORT = 0x01;
constexpr int NO_CASTLE_WHITE_LONG = 0x02;
constexpr int NO_CASTLE_BLACK_SHORT = 0x04;
constexpr int NO_CASTLE_BLACK_LONG = 0x08;
constexpr int CASTLED_WHITE = 0x10;
constexpr int CASTLED_BLACK = 0x20;

// Named squares used by the rules.
enum Square : int {
    A1 = 0, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
};

inline int file_of(int square) { return square & 7; }
inline int rank_of(int square) { return square >> 3; }

extern int board[64];            // piece code on each square
extern int king_square[2];       // king square by side; kept when a side has no king
extern int side_to_move;         // WHITE or BLACK
extern int engine_side;          // WHITE, BLACK, or -1 in force mode
extern int game_ply;             // half-moves since set-up; index of the current position
extern int root_ply;             // game_ply when the last search began
extern int game_ply_base;        // half-moves of the game before ply 0 of the history (a FEN's move number); 0 after setup_position
extern int halfmove_clock_base;  // quiet half-moves before ply 0 of the history (a FEN's halfmove clock); 0 after setup_position
extern int castle_word[HISTORY_SIZE];        // castle word of the position at each ply
extern Move* const move_history;             // move made at each ply; move_history[-1] is the empty move
extern uint64_t key_history[HISTORY_SIZE];   // position key at each ply (written by position_key)

extern const int initial_board[64];  // the start position
extern const char piece_chars[16];   // " pnbrqk\0.PNBRQK\0": black letters at -code, white at 8 + code
extern const int* const piece_value; // material by piece code -6..6 (a pointer into the middle of its table)

// Letter of a piece code as piece_chars gives it ("." for EMPTY); '?' for a
// value outside -6..6, so no caller can index piece_chars outside its size.
char piece_letter(int code);

// True while the game may take one more move.
inline bool game_move_allowed() { return game_ply < GAME_PLY_LIMIT; }

// Derives king squares, castle_word[0], game_phase from board; restarts the
// game history at ply 0 (with no half-moves before it), clears the search
// tables and prints the board.
void setup_position();
// Empties the board, then setup_position().
void clear_board();
// Prints the board (with -d only); never flushes.
void print_board();

// SPDX-License-Identifier: GPL-3.0-or-later
// The one game position of the process and its per-ply history.
//
// Squares are 0..63 with square = rank * 8 + file (a1 = 0, h8 = 63). Piece
// codes are 1..6 for White, the negated codes for Black, 0 for an empty square.
// Entry p of castle_word, move_history and key_history belongs to the position
// after p half-moves of the game (search moves included while searching).
// The position also keeps what the generators, the attack test and the
// evaluation read of it at every node: the squares of each piece code and
// the sum of the pieces' own evaluation terms, kept by make_move and
// unmake_move. The board knows nothing of the search, the evaluation or the
// options; the evaluation fills the terms table.
#pragma once

#include <cstddef>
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

// Scores and result codes (centipawns, side to move's view). NO_RESULT and the
// codes from STALEMATE_SCORE on are no scores: think returns them.
constexpr int NO_RESULT = 0;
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
constexpr int CASTLE_WORD_BITS = 0x3F;  // every bit a castle word may hold
constexpr int NO_CASTLE_WHITE = NO_CASTLE_WHITE_SHORT | NO_CASTLE_WHITE_LONG;
constexpr int NO_CASTLE_BLACK = NO_CASTLE_BLACK_SHORT | NO_CASTLE_BLACK_LONG;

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

// Piece codes -KING..KING as table indices 0..PIECE_CODES - 1. Widened to
// an address-sized index before KING is added, so that the compiler folds
// the addition into the table address.
constexpr int PIECE_CODES = 2 * KING + 1;
constexpr std::ptrdiff_t code_index(int code) { return std::ptrdiff_t{code} + KING; }

// The four castlings: the king's and the rook's squares, the right the move
// needs (and every move of that king or rook, or a capture of the rook on its
// corner, takes away), and the bit it sets. The squares between king and rook
// must be empty; the king's square, the square it crosses (the rook's
// destination) and its destination must not be attacked. Long before short
// per side, the order in which they are generated.
struct CastleRule {
    uint16_t flag;  // the move's exact flags
    int side;
    int king_from, king_to;
    int rook_from, rook_to;
    int right;    // NO_CASTLE_* bit
    int castled;  // CASTLED_* bit
};

inline constexpr CastleRule castle_rules[4] = {
    {MOVE_CASTLE_WHITE_LONG, WHITE, E1, C1, A1, D1, NO_CASTLE_WHITE_LONG, CASTLED_WHITE},
    {MOVE_CASTLE_WHITE_SHORT, WHITE, E1, G1, H1, F1, NO_CASTLE_WHITE_SHORT, CASTLED_WHITE},
    {MOVE_CASTLE_BLACK_LONG, BLACK, E8, C8, A8, D8, NO_CASTLE_BLACK_LONG, CASTLED_BLACK},
    {MOVE_CASTLE_BLACK_SHORT, BLACK, E8, G8, H8, F8, NO_CASTLE_BLACK_SHORT, CASTLED_BLACK},
};

// The rule of a castling move's flags; nullptr for any other flags (a record
// with a castling bit among others is not castling).
inline const CastleRule* castle_rule_of(uint16_t flags) {
    if (!(flags & MOVE_CASTLE_MASK)) return nullptr;
    for (const CastleRule& r : castle_rules)
        if (r.flag == flags) return &r;
    return nullptr;
}

// Sets of squares: bit s stands for square s.
using Bitboard = uint64_t;
// The set of square s alone, read from a table: one load costs fewer
// instructions than a shift by a variable count on the baseline x86-64.
struct SquareBits {
    Bitboard of[64];
};
constexpr SquareBits make_square_bits() {
    SquareBits b{};
    for (int s = 0; s < 64; s++) b.of[s] = Bitboard{1} << s;
    return b;
}
inline constexpr SquareBits square_bits = make_square_bits();
constexpr Bitboard square_bit(int s) { return square_bits.of[s]; }

// The squares of each piece code and all occupied squares of board[]. A value
// on board[] that is no piece code (only a board written directly can hold
// one) is in no code's set and counts as occupied.
struct PieceSets {
    Bitboard by_code[PIECE_CODES];  // [code_index(code)]; the EMPTY entry stays 0
    Bitboard occupied;

    Bitboard of(int code) const { return by_code[code_index(code)]; }
};

// What one piece brings to a sum over the pieces wherever the others stand,
// by code and square (the evaluation fills piece_terms; the position keeps
// their sum over its pieces in position_terms).
// Eight bytes, so that a table entry's address is a shift.
struct alignas(8) PieceTerms {
    int low;   // the least the piece brings wherever the others stand
    int high;  // the most

    PieceTerms& operator+=(const PieceTerms& t) {
        low += t.low;
        high += t.high;
        return *this;
    }
    PieceTerms& operator-=(const PieceTerms& t) {
        low -= t.low;
        high -= t.high;
        return *this;
    }
};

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

// Kept by make_move and unmake_move; set up from board[] by setup_position
// and collect_position_sets.
extern PieceSets piece_sets;       // the sets of board[]
extern PieceTerms position_terms;  // piece_terms summed over board[]
extern PieceTerms piece_terms[PIECE_CODES][64];  // [code_index(code)][square]; the EMPTY entries 0

extern const int initial_board[64];  // the start position
extern const char piece_chars[16];   // " pnbrqk\0.PNBRQK\0": black letters at -code, white at 8 + code
extern const int* const piece_value; // material by piece code -6..6 (a pointer into the middle of its table)

// Letter of a piece code as piece_chars gives it ("." for EMPTY); '?' for a
// value outside -6..6, so no caller can index piece_chars outside its size.
char piece_letter(int code);

// True while the game may take one more move.
inline bool game_move_allowed() { return game_ply < GAME_PLY_LIMIT; }

// Derives king squares, castle_word[0] and the piece sets and terms from
// board and restarts the game history at ply 0 (with no half-moves before it).
void setup_position();
// Rebuilds piece_sets and position_terms from board[] alone (after board[] or
// piece_terms was written directly).
void collect_position_sets();
// The record check: piece_sets and position_terms agree with board[], the
// king squares and game_ply are in range, and the castle word of the current
// ply holds only its six bits. make_move and unmake_move assert it before and
// after (in builds with assertions).
bool board_is_ok();
// Empties the board, then setup_position().
void clear_board();
// Prints the board on standard output; never flushes.
void write_board();

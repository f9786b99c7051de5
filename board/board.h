// SPDX-License-Identifier: GPL-3.0-or-later
// The one game position of the process, pos, and its per-ply history.
//
// Squares are 0..63 with square = rank * 8 + file (a1 = 0, h8 = 63). Piece
// codes are 1..6 for White, the negated codes for Black, 0 for an empty square.
// Entry p of castle_word, move_history and key_history belongs to the position
// after p half-moves of the game (search moves included while searching).
// The position also keeps what the generators, the attack test and the
// evaluation read of it at every node: the squares of each piece code and
// the sum of the pieces' own evaluation terms. make_move and unmake_move keep
// all of it consistent, the side to move and the key included. The board
// knows nothing of the search or the options; the evaluation fills the terms
// table, the hash module the key tables.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "board/move.h"

constexpr int EMPTY = 0, PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6;
constexpr int WHITE = 1, BLACK = 0;

constexpr int MAX_PLY = 128;       // search plies
constexpr int MAX_MOVES = 200;     // moves per row of the move list

// The longest game the rules of chess allow. From the start position at most
// 96 moves are pawn moves (six for each pawn) and 30 are captures, and the
// seventy-five-move rule ends a game after 150 half-moves without either: at
// most 149 such half-moves come before, between and after those 126 moves,
// and 150 at the end. Every game a manager may send under the fifty-move
// rule (100 half-moves) or the seventy-five-move rule is shorter. About
// 19 000 half-moves; the histories take 20 bytes for each.
constexpr int IRREVERSIBLE_PLIES = 16 * 6 + 30;
constexpr int SEVENTY_FIVE_MOVE_PLIES = 150;
constexpr int LONGEST_GAME_PLIES =
    IRREVERSIBLE_PLIES + IRREVERSIBLE_PLIES * (SEVENTY_FIVE_MOVE_PLIES - 1) + SEVENTY_FIVE_MOVE_PLIES;

// A game accepts no further move (user, book or engine) once game_ply reaches
// GAME_PLY_LIMIT: only a set-up position with more pieces or pawns than a
// game has, or a game that ran past both rules, gets there. The history
// arrays have MAX_PLY spare entries beyond the game's limit, so the deepest
// search line on top of the longest game still writes inside them.
constexpr int GAME_PLY_LIMIT = LONGEST_GAME_PLIES;
constexpr int MAX_GAME_PLY = GAME_PLY_LIMIT + 1;  // positions a game may hold
constexpr int HISTORY_SIZE = MAX_GAME_PLY + MAX_PLY + 1;

// Scores and result codes (centipawns, side to move's view). NO_RESULT and the
// codes from STALEMATE_SCORE on are no scores: the search for a move returns them.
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

constexpr int file_of(int square) { return square & 7; }
constexpr int rank_of(int square) { return square >> 3; }

// Piece type (no colour) by promotion bit: flags & MOVE_PROMOTION_MASK indexes it
// directly; every entry that is not a single promotion bit holds 0.
constexpr int PROMOTION_TABLE_SIZE = MOVE_PROMOTE_KING + 1;
inline constexpr std::array<int, PROMOTION_TABLE_SIZE> promotion_piece = [] {
    std::array<int, PROMOTION_TABLE_SIZE> t{};
    t[MOVE_PROMOTE_KNIGHT] = KNIGHT;
    t[MOVE_PROMOTE_ROOK] = ROOK;
    t[MOVE_PROMOTE_BISHOP] = BISHOP;
    t[MOVE_PROMOTE_QUEEN] = QUEEN;
    t[MOVE_PROMOTE_KING] = KING;
    return t;
}();

// Piece type (no colour) of the promotion bit in flags, 0 for none. A record
// with several promotion bits (never generated) also gives 0 instead of
// indexing promotion_piece outside its size.
inline int promotion_type(uint16_t flags) {
    unsigned bits = flags & MOVE_PROMOTION_MASK;
    return bits < PROMOTION_TABLE_SIZE ? promotion_piece[bits] : 0;
}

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
    char letter;  // the right's letter in a FEN
};

inline constexpr CastleRule castle_rules[4] = {
    {MOVE_CASTLE_WHITE_LONG, WHITE, E1, C1, A1, D1, NO_CASTLE_WHITE_LONG, CASTLED_WHITE, 'Q'},
    {MOVE_CASTLE_WHITE_SHORT, WHITE, E1, G1, H1, F1, NO_CASTLE_WHITE_SHORT, CASTLED_WHITE, 'K'},
    {MOVE_CASTLE_BLACK_LONG, BLACK, E8, C8, A8, D8, NO_CASTLE_BLACK_LONG, CASTLED_BLACK, 'q'},
    {MOVE_CASTLE_BLACK_SHORT, BLACK, E8, G8, H8, F8, NO_CASTLE_BLACK_SHORT, CASTLED_BLACK, 'k'},
};

// The castling of side to the long (queen's) or the short (king's) side.
inline const CastleRule& castle_rule_for(int side, bool long_side) {
    return castle_rules[(side == WHITE ? 0 : 2) + (long_side ? 0 : 1)];
}

// The rule whose right a FEN writes as letter; nullptr for any other character.
inline const CastleRule* castle_rule_of_letter(char letter) {
    for (const CastleRule& r : castle_rules)
        if (r.letter == letter) return &r;
    return nullptr;
}

// The rule of a castling move's flags; nullptr for any other flags (a record
// with a castling bit among others is not castling).
inline const CastleRule* castle_rule_of(uint16_t flags) {
    if (!(flags & MOVE_CASTLE_MASK)) return nullptr;
    for (const CastleRule& r : castle_rules)
        if (r.flag == flags) return &r;
    return nullptr;
}

// Material by piece code -KING..KING, negative for Black: the one table of
// the piece values (the evaluation and the game phase read it).
struct PieceValues {
    int by_index[PIECE_CODES];  // [code_index(code)]

    constexpr int operator[](int code) const { return by_index[code_index(code)]; }
};
inline constexpr PieceValues piece_value{{-10000, -950, -480, -325, -324, -100, 0, 100, 324, 325, 480, 950, 10000}};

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

// What the take-back restores as it was before the move made at a game ply,
// side by side so that one address reaches both.
struct SavedState {
    // position_terms, so that the take-back restores the sum instead of
    // working it out again (resum_saved_terms works the entries out again
    // after piece_terms or the sum was rebuilt).
    PieceTerms terms;
    // king_square. The take-back restores it from here rather than from the
    // move's origin: on an edited board with two kings of one colour, or
    // after the king it named was taken, the square before the move need not
    // be the moving king's.
    int king_square[2];
};

// The move made at each game ply, with one entry in front of ply 0 that
// always holds the all-zero move: the "previous move" at game ply 0 carries
// no flags. Nothing writes that entry.
struct MoveHistory {
    Move slot[HISTORY_SIZE + 1];  // slot[ply + 1] is the move made at ply

    Move& operator[](int ply) { return slot[ply + 1]; }
    const Move& operator[](int ply) const { return slot[ply + 1]; }
};

// The one game position of the process: the board and everything kept with
// it, valid at every node of the search (game_ply counts the search's moves
// too). make_move and unmake_move keep all of it consistent; setup_position
// derives it from board[] as a whole.
struct Position {
    int board[64];            // piece code on each square
    int king_square[2];       // king square by side; kept when a side has no king
    int side_to_move;         // WHITE or BLACK
    int game_ply;             // half-moves since set-up; index of the current position
    int game_ply_base;        // half-moves of the game before ply 0 of the history (a FEN's move number); 0 after setup_position
    int halfmove_clock_base;  // quiet half-moves before ply 0 of the history (a FEN's halfmove clock); 0 after setup_position
    PieceSets piece_sets;     // the sets of board[]
    PieceTerms position_terms;             // piece_terms summed over board[]
    int castle_word[HISTORY_SIZE];         // castle word of the position at each ply
    MoveHistory move_history;              // move made at each ply; move_history[-1] is the empty move
    uint64_t key_history[HISTORY_SIZE];    // position key at each ply
    SavedState saved_state[HISTORY_SIZE];  // what the take-back of the move made at each ply restores
};

extern Position pos;

// Position keys. Every castle word value 0..63 has a key of its own.
constexpr int CASTLE_WORD_KEYS = 64;
// Keys drawn per square: one per piece code and one more, never read (the
// order of the draws fixes every key).
constexpr int ZOBRIST_PIECE_SLOTS = PIECE_CODES + 1;
// A row holds its square's draws and is padded to sixteen keys (0, never
// read), so that the key of a square and code is found by a shift.
constexpr int ZOBRIST_ROW_KEYS = 16;
static_assert(ZOBRIST_PIECE_SLOTS <= ZOBRIST_ROW_KEYS, "a row holds the keys drawn for its square");
// Filled once at start-up (init_hash), before a position is set up.
struct PositionKeys {
    uint64_t zobrist_piece[64][ZOBRIST_ROW_KEYS];  // [square][code_index(code)]
    uint64_t zobrist_ep[10];                       // by file of a double push's destination (0..7 read)
    uint64_t zobrist_castle[CASTLE_WORD_KEYS];     // by castle word
};
extern PositionKeys position_keys;

inline uint64_t piece_key(int square, int code) {
    assert(square >= 0 && square < 64 && code >= -KING && code <= KING);
    return position_keys.zobrist_piece[square][code_index(code)];
}
// Castle words only ever hold the six castle bits, so the mask changes
// nothing; it keeps the read inside the key table whatever the word holds.
inline uint64_t castle_key(int word) { return position_keys.zobrist_castle[word & (CASTLE_WORD_KEYS - 1)]; }

// The key of the current position. At ply 0 it is built from the board and
// the castle word (board_key); make_move builds each later one from the key
// before it and the move, so that two move orders to one placement may
// differ in their keys.
inline uint64_t position_key() { return pos.key_history[pos.game_ply]; }
// The key of ply 0: the piece keys of the board and the key of castle_word[0].
uint64_t board_key();


// The evaluation fills it; make_move and unmake_move sum it into
// pos.position_terms.
extern PieceTerms piece_terms[PIECE_CODES][64];  // [code_index(code)][square]; the EMPTY entries 0

extern const int initial_board[64];  // the start position
extern const char piece_chars[16];   // " pnbrqk\0.PNBRQK\0": black letters at -code, white at 8 + code

// Letter of a piece code as piece_chars gives it ("." for EMPTY); '?' for a
// value outside -6..6, so no caller can index piece_chars outside its size.
char piece_letter(int code);

// True while the game may take one more move.
inline bool game_move_allowed() { return pos.game_ply < GAME_PLY_LIMIT; }

// Derives king squares, castle_word[0] (adding lost_rights, NO_CASTLE_* bits,
// to what the placement allows), the key and the piece sets and terms from
// board and restarts the game history at ply 0 (with no half-moves before
// it). The side to move is set by the caller.
void setup_position(int lost_rights = 0);
// The piece sets of any placement of 64 piece codes (collect_position_sets
// takes those of board[]).
PieceSets sets_of_placement(const int* squares);
// Rebuilds piece_sets and position_terms from board[] alone (after board[] or
// piece_terms was written directly).
void collect_position_sets();
// The record check: piece_sets and position_terms agree with board[], the
// king squares and game_ply are in range, and the castle word of the current
// ply holds only its six bits. make_move and unmake_move assert it before and
// after (in builds with assertions).
bool board_is_ok();
// The start position with White to move, set up as a whole.
void start_position();
// Empties the board, then setup_position().
void clear_board();
// Prints the board on standard output; never flushes.
void write_board();

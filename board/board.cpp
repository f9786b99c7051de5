// SPDX-License-Identifier: GPL-3.0-or-later
// The game position, its per-ply history, the constant piece tables, and the
// routines that set a position up as a whole and print it.
#include "board/board.h"

#include <cstdio>
#include <cstring>


int board[64];
int king_square[2];
int side_to_move;
int engine_side;
int game_ply;
int root_ply;
int game_ply_base;
int halfmove_clock_base;
int castle_word[HISTORY_SIZE];
uint64_t key_history[HISTORY_SIZE];
PieceSets piece_sets;
PieceTerms position_terms;
PieceTerms piece_terms[PIECE_CODES][64];

// One slot in front of the history proper: move_history[-1] is always the
// all-zero move, so the "previous move" at game ply 0 carries no flags.
// Nothing writes that slot.
static Move move_history_slots[HISTORY_SIZE + 1];
Move* const move_history = move_history_slots + 1;

const int initial_board[64] = {
    ROOK,  KNIGHT,  BISHOP,  QUEEN,  KING,  BISHOP,  KNIGHT,  ROOK,
    PAWN,  PAWN,    PAWN,    PAWN,   PAWN,  PAWN,    PAWN,    PAWN,
    EMPTY, EMPTY,   EMPTY,   EMPTY,  EMPTY, EMPTY,   EMPTY,   EMPTY,
    EMPTY, EMPTY,   EMPTY,   EMPTY,  EMPTY, EMPTY,   EMPTY,   EMPTY,
    EMPTY, EMPTY,   EMPTY,   EMPTY,  EMPTY, EMPTY,   EMPTY,   EMPTY,
    EMPTY, EMPTY,   EMPTY,   EMPTY,  EMPTY, EMPTY,   EMPTY,   EMPTY,
    -PAWN, -PAWN,   -PAWN,   -PAWN,  -PAWN, -PAWN,   -PAWN,   -PAWN,
    -ROOK, -KNIGHT, -BISHOP, -QUEEN, -KING, -BISHOP, -KNIGHT, -ROOK,
};

// Black letters at index -code, white letters (and "." for EMPTY) at 8 + code.
const char piece_chars[16] = {' ', 'p', 'n', 'b', 'r', 'q', 'k', '\0',
                              '.', 'P', 'N', 'B', 'R', 'Q', 'K', '\0'};

// Material by piece code; piece_value points at the entry of EMPTY.
static const int piece_value_table[PIECE_CODES] = {-10000, -950, -480, -325, -324, -100, 0,
                                          100,    324,  325,  480,  950,  10000};
const int* const piece_value = piece_value_table + 6;

char piece_letter(int code) {
    if (code < -KING || code > KING) return '?';
    return code < 0 ? piece_chars[-code] : piece_chars[8 + code];
}

void setup_position() {
    game_ply = 0;
    game_ply_base = 0;
    halfmove_clock_base = 0;
    std::memset(castle_word, 0, sizeof castle_word);

    for (int s = A1; s <= H8; s++) {
        if (board[s] == KING) king_square[WHITE] = s;
        if (board[s] == -KING) king_square[BLACK] = s;
    }

    // Rights follow from the placement alone: a king and rook on their home
    // squares count as able to castle.
    int w = 0;
    for (const CastleRule& r : castle_rules) {
        const int sign = r.side == WHITE ? 1 : -1;
        if (board[r.king_from] != sign * KING || board[r.rook_from] != sign * ROOK) w |= r.right;
    }
    castle_word[0] = w;
    collect_position_sets();
}

namespace {

bool same_terms(const PieceTerms& a, const PieceTerms& b) {
    return a.low == b.low && a.high == b.high;
}

// The sets and terms of board[] as collect_position_sets builds them.
void sets_of_board(PieceSets& sets, PieceTerms& terms) {
    sets = PieceSets{};
    terms = PieceTerms{0, 0};
    for (int square = A1; square <= H8; square++) {
        const int code = board[square];
        if (code == EMPTY) continue;
        sets.occupied |= square_bit(square);
        if (code < -KING || code > KING) continue;
        sets.by_code[code_index(code)] |= square_bit(square);
        terms += piece_terms[code_index(code)][square];
    }
}

}  // namespace

void collect_position_sets() {
    sets_of_board(piece_sets, position_terms);
    resum_saved_terms();
}

bool board_is_ok() {
    PieceSets sets;
    PieceTerms terms;
    sets_of_board(sets, terms);
    for (int i = 0; i < PIECE_CODES; i++)
        if (sets.by_code[i] != piece_sets.by_code[i]) return false;
    if (sets.occupied != piece_sets.occupied || !same_terms(terms, position_terms)) return false;
    for (int square : king_square)
        if (square < A1 || square > H8) return false;
    if (game_ply < 0 || game_ply >= HISTORY_SIZE) return false;
    return (castle_word[game_ply] & ~CASTLE_WORD_BITS) == 0;
}

void clear_board() {
    for (int s = A1; s <= H8; s++) board[s] = EMPTY;
    setup_position();
}

void write_board() {
    for (int rank = 7; rank >= 0; rank--) {
        for (int file = 0; file < 8; file++) {
            int code = board[rank * 8 + file];
            std::printf(" %c%c", code > 0 ? '*' : ' ', piece_letter(code));
        }
        std::printf("\n");
    }
}

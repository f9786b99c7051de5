// SPDX-License-Identifier: GPL-3.0-or-later
// The game position, its per-ply history, the constant piece tables, and the
// routines that set a position up as a whole and print it.
#include "board/board.h"

#include <cstdio>
#include <cstring>


// Holds the process's single position and rebuilds everything derived from its board. A caller
// writes pos.board and the side to move; setup_position then works out the king squares, the
// castle word, the key and the piece sets and terms, in that order. One helper recomputes sets and
// terms from the squares, both to store them and to check the stored ones. piece_terms and
// position_keys must be filled before a set-up, or sums and key come out of zeroed tables.
Position pos;
PieceTerms piece_terms[PIECE_CODES][64];
PositionKeys position_keys;

// Index 0 is a1, so the first row below is rank 1 and White appears at the top.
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


char piece_letter(int code) {
    if (code < -KING || code > KING) return '?';
    // A queen, code 5, reads index 13, 'Q'; code -5 reads index 5, 'q'.
    return code < 0 ? piece_chars[-code] : piece_chars[8 + code];
}

// XOR makes the result independent of the order of the squares. The side to move does not enter
// it.
uint64_t board_key() {
    uint64_t key = 0;
    for (int s = A1; s <= H8; s++)
        if (pos.board[s] != EMPTY) key ^= piece_key(s, pos.board[s]);
    return key ^ castle_key(pos.castle_word[0]);
}

void setup_position(int lost_rights) {
    pos.game_ply = 0;
    pos.game_ply_base = 0;
    pos.halfmove_clock_base = 0;
    std::memset(pos.castle_word, 0, sizeof pos.castle_word);

    for (int s = A1; s <= H8; s++) {
        // A side without a king keeps its earlier square; with two kings the higher square wins.
        if (pos.board[s] == KING) pos.king_square[WHITE] = s;
        if (pos.board[s] == -KING) pos.king_square[BLACK] = s;
    }

    // Rights follow from the placement alone: a king and rook on their home
    // squares count as able to castle.
    int w = 0;
    for (const CastleRule& r : castle_rules) {
        const int sign = r.side == WHITE ? 1 : -1;
        if (pos.board[r.king_from] != sign * KING || pos.board[r.rook_from] != sign * ROOK) w |= r.right;
    }
    // lost_rights can only remove rights. With h1 empty and all else at home, w is 0x01; a FEN
    // listing just Q passes 0x0D, and the word becomes 0x0D. It must be stored before board_key
    // reads it.
    pos.castle_word[0] = w | lost_rights;
    pos.key_history[0] = board_key();
    collect_position_sets();
}

namespace {

bool same_terms(const PieceTerms& a, const PieceTerms& b) {
    return a.low == b.low && a.high == b.high;
}

// The sets and terms of pos.board[] as collect_position_sets builds them.
void sets_of_board(PieceSets& sets, PieceTerms& terms) {
    sets = sets_of_placement(pos.board);
    terms = PieceTerms{0, 0};
    for (int square = A1; square <= H8; square++) {
        const int code = pos.board[square];
        // A value outside the piece codes would index past piece_terms.
        if (code == EMPTY || code < -KING || code > KING) continue;
        terms += piece_terms[code_index(code)][square];
    }
}

}  // namespace

PieceSets sets_of_placement(const int* squares) {
    PieceSets sets{};
    for (int square = A1; square <= H8; square++) {
        const int code = squares[square];
        if (code == EMPTY) continue;
        sets.occupied |= square_bit(square);
        if (code < -KING || code > KING) continue;
        // A black pawn on a7 sets bit 48 of entry 5 (-1 + 6).
        sets.by_code[code_index(code)] |= square_bit(square);
    }
    return sets;
}

void collect_position_sets() {
    sets_of_board(pos.piece_sets, pos.position_terms);
    resum_saved_terms();
}

bool board_is_ok() {
    PieceSets sets;
    PieceTerms terms;
    sets_of_board(sets, terms);
    for (int i = 0; i < PIECE_CODES; i++)
        if (sets.by_code[i] != pos.piece_sets.by_code[i]) return false;
    if (sets.occupied != pos.piece_sets.occupied || !same_terms(terms, pos.position_terms)) return false;
    // Only the range is tested, so a board without kings can pass.
    for (int square : pos.king_square)
        if (square < A1 || square > H8) return false;
    // Must precede the castle word test, which uses game_ply as an index.
    if (pos.game_ply < 0 || pos.game_ply >= HISTORY_SIZE) return false;
    return (pos.castle_word[pos.game_ply] & ~CASTLE_WORD_BITS) == 0;
}

void start_position() {
    std::memcpy(pos.board, initial_board, sizeof pos.board);
    pos.side_to_move = WHITE;
    setup_position();
}

// Leaves side_to_move as it was; with no king at home, all four rights are marked lost.
void clear_board() {
    for (int s = A1; s <= H8; s++) pos.board[s] = EMPTY;
    setup_position();
}

void write_board() {
    // Rank 8 prints first. A white knight shows as "*N", a black one as " n".
    for (int rank = 7; rank >= 0; rank--) {
        for (int file = 0; file < 8; file++) {
            int code = pos.board[rank * 8 + file];
            std::printf(" %c%c", code > 0 ? '*' : ' ', piece_letter(code));
        }
        std::printf("\n");
    }
}

// The game position, its per-ply history, the constant piece tables, and the
// routines that set a position up as a whole and print it.
#include "board/board.h"

#include <cstdio>
#include <cstring>

#include "driver/options.h"
#include "eval/phase.h"
#include "search/ordering.h"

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
static const int piece_value_table[13] = {-10000, -950, -480, -325, -324, -100, 0,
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
    if (board[E1] != KING) w |= NO_CASTLE_WHITE_SHORT | NO_CASTLE_WHITE_LONG;
    if (board[A1] != ROOK) w |= NO_CASTLE_WHITE_LONG;
    if (board[H1] != ROOK) w |= NO_CASTLE_WHITE_SHORT;
    if (board[E8] != -KING) w |= NO_CASTLE_BLACK_SHORT | NO_CASTLE_BLACK_LONG;
    if (board[A8] != -ROOK) w |= NO_CASTLE_BLACK_LONG;
    if (board[H8] != -ROOK) w |= NO_CASTLE_BLACK_SHORT;
    castle_word[0] = w;

    clear_search_tables();
    game_phase = detect_phase();
    print_board();
}

void clear_board() {
    for (int s = A1; s <= H8; s++) board[s] = EMPTY;
    setup_position();
}

void print_board() {
    if (!show_board) return;
    for (int rank = 7; rank >= 0; rank--) {
        for (int file = 0; file < 8; file++) {
            int code = board[rank * 8 + file];
            std::printf(" %c%c", code > 0 ? '*' : ' ', piece_letter(code));
        }
        std::printf("\n");
    }
}

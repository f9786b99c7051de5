// SPDX-License-Identifier: GPL-3.0-or-later
// Checks shared by the fuzz targets: a violated property ends the run at once
// (__builtin_trap), so libFuzzer saves the input that caused it.
#pragma once

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/move.h"
#include "movegen/movegen.h"

namespace fuzz {

#define FUZZ_CHECK(condition)                                                       \
    do {                                                                            \
        if (!(condition)) {                                                         \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            __builtin_trap();                                                       \
        }                                                                           \
    } while (0)

// Every square holds a piece code, and the game's counters are in range.
inline void check_position_sane() {
    for (int s = A1; s <= H8; s++) FUZZ_CHECK(pos.board[s] >= -KING && pos.board[s] <= KING);
    FUZZ_CHECK(pos.game_ply >= 0 && pos.game_ply <= GAME_PLY_LIMIT);
    FUZZ_CHECK(pos.side_to_move == WHITE || pos.side_to_move == BLACK);
    FUZZ_CHECK(engine_side >= -1 && engine_side <= 1);
    FUZZ_CHECK(pos.king_square[WHITE] >= A1 && pos.king_square[WHITE] <= H8);
    FUZZ_CHECK(pos.king_square[BLACK] >= A1 && pos.king_square[BLACK] <= H8);
}

// Exactly one king of each colour, on the square pos.king_square names: the
// positions the differential check is run on (edited boards may hold others).
inline bool one_king_each_where_named() {
    int kings[2] = {0, 0};
    for (int s = A1; s <= H8; s++) {
        if (pos.board[s] == KING) kings[WHITE]++;
        if (pos.board[s] == -KING) kings[BLACK]++;
    }
    return kings[WHITE] == 1 && kings[BLACK] == 1 && pos.board[pos.king_square[WHITE]] == KING &&
           pos.board[pos.king_square[BLACK]] == -KING;
}

// The two moves are the same record, byte for byte.
inline bool identical(Move a, Move b) { return move_bits(a) == move_bits(b); }

// m is one of the legal moves the generator gives for side in the current
// position (the whole record agrees, not only from, to and flags).
inline bool is_generated_legal_move(Move m, int side) {
    static Move legal[MAX_MOVES];
    const int count = generate_legal_moves(legal, side);
    for (int i = 0; i < count; i++)
        if (identical(legal[i], m)) return true;
    return false;
}

// Takes the whole game back to its first position and plays it forward again:
// every recorded move must be a legal move of the position it was played in,
// and the replay must end on the same board, king squares and castle words.
// This is what "the game is not corrupt" means for the history arrays. False
// at the first violation (the game is then left where the replay stopped).
inline bool game_replays() {
    const int n = pos.game_ply;
    if (n < 0 || n > GAME_PLY_LIMIT) return false;
    static int final_board[64];
    static int final_castle[HISTORY_SIZE];
    static Move moves[HISTORY_SIZE];
    std::memcpy(final_board, pos.board, sizeof pos.board);
    std::memcpy(final_castle, pos.castle_word, sizeof(int) * (n + 1));
    std::memcpy(moves, &pos.move_history[0], sizeof(Move) * n);
    const int final_kings[2] = {pos.king_square[0], pos.king_square[1]};
    const int final_side = pos.side_to_move;

    for (int i = 0; i < n; i++) unmake_move();
    if (pos.game_ply != 0 || pos.castle_word[0] != final_castle[0] || pos.side_to_move != (final_side ^ (n & 1)))
        return false;

    for (int i = 0; i < n; i++) {
        if (!is_generated_legal_move(moves[i], pos.side_to_move)) return false;
        make_move(moves[i]);
        if (pos.castle_word[i + 1] != final_castle[i + 1]) return false;
    }
    return pos.game_ply == n && pos.side_to_move == final_side &&
           std::memcmp(pos.board, final_board, sizeof pos.board) == 0 &&
           pos.king_square[0] == final_kings[0] && pos.king_square[1] == final_kings[1];
}

inline void check_game_replays() {
    check_position_sane();
    FUZZ_CHECK(game_replays());
}

}  // namespace fuzz

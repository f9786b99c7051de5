// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the evaluation and phase tests: place pieces from the placement
// field of a FEN straight into board and pos.king_square, reflect positions, and
// keep the process-wide king table and phase as they were around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "eval/eval.h"
#include "eval/phase.h"
#include "movegen/geometry.h"
#include "engine_fixture.h"
#include "oracle/oracle.h"

namespace eval_test {

inline int piece_code(char c) {
    switch (c) {
    case 'P': return PAWN;    case 'p': return -PAWN;
    case 'N': return KNIGHT;  case 'n': return -KNIGHT;
    case 'B': return BISHOP;  case 'b': return -BISHOP;
    case 'R': return ROOK;    case 'r': return -ROOK;
    case 'Q': return QUEEN;   case 'q': return -QUEEN;
    case 'K': return KING;    case 'k': return -KING;
    default: return EMPTY;
    }
}

// Fills board from a FEN placement field (rank 8 first) and sets pos.king_square
// and pos.side_to_move. Asserts the field is well formed.
inline void place(const std::string& placement, int side) {
    for (int s = A1; s <= H8; s++) pos.board[s] = EMPTY;
    int rank = 7, file = 0;
    for (char c : placement) {
        if (c == '/') {
            ASSERT_EQ(file, 8) << placement;
            rank--;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            ASSERT_NE(piece_code(c), EMPTY) << placement;
            ASSERT_LT(file, 8) << placement;
            ASSERT_GE(rank, 0) << placement;
            pos.board[rank * 8 + file] = piece_code(c);
            if (c == 'K') pos.king_square[WHITE] = rank * 8 + file;
            if (c == 'k') pos.king_square[BLACK] = rank * 8 + file;
            file++;
        }
    }
    ASSERT_EQ(rank, 0) << placement;
    ASSERT_EQ(file, 8) << placement;
    pos.side_to_move = side;
    collect_position_sets();
}

inline int mirror_square(int s) { return (7 - rank_of(s)) * 8 + file_of(s); }

// Reflects the current position between rank 1 and rank 8, swaps the colours
// of all pieces and the side to move.
inline void reflect_position() {
    int reflected[64];
    for (int s = A1; s <= H8; s++) reflected[mirror_square(s)] = -pos.board[s];
    std::memcpy(pos.board, reflected, sizeof pos.board);
    int white_king = pos.king_square[WHITE];
    pos.king_square[WHITE] = mirror_square(pos.king_square[BLACK]);
    pos.king_square[BLACK] = mirror_square(white_king);
    pos.side_to_move ^= 1;
    collect_position_sets();
}

// The initial king table, as the evaluation starts with it.
constexpr int initial_king_table[64] = {
    0, 1, 1, 1, 1, 1, 1, 0,  // rank 1
    1, 2, 3, 3, 3, 3, 2, 1,  // rank 2
    1, 3, 5, 5, 5, 5, 3, 1,  // rank 3
    1, 3, 5, 6, 6, 5, 3, 1,  // rank 4
    1, 3, 5, 6, 6, 5, 3, 1,  // rank 5
    1, 3, 5, 5, 5, 5, 3, 1,  // rank 6
    1, 2, 3, 3, 3, 3, 2, 1,  // rank 7
    0, 1, 1, 1, 1, 1, 1, 0,  // rank 8
};

// Starts every test from the initial king table, phase 0 and the base
// weights (EngineFixture puts everything back afterwards: the phase-3 tilt
// persists, so no test may depend on another's leftovers).
class EvalFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::memcpy(evaluation.king_endgame_table, initial_king_table, sizeof initial_king_table);
        evaluation.game_phase = 0;
        init_eval_weights(0);
    }
};

// The score by the plain sums of the evaluation's definition, from
// pos.side_to_move's view.
inline int plain_sum_score() { return oracle::evaluate(); }

}  // namespace eval_test

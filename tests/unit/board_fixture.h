// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up for the board, move-generation, notation and perft tests:
// fresh tables, no board print, and small helpers to build positions and to
// look moves up in the generated lists.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/move.h"
#include "driver/engine.h"
#include "driver/options.h"
#include "engine_fixture.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "tools/dev.h"

struct Placed {
    int square;
    int piece;
};

// Everything a move and its take-back must leave as it was.
struct PositionSnapshot {
    int squares[64];
    int kings[2];
    int ply;
    int castle;

    static PositionSnapshot take() {
        PositionSnapshot s;
        std::memcpy(s.squares, board, sizeof board);
        s.kings[0] = king_square[0];
        s.kings[1] = king_square[1];
        s.ply = game_ply;
        s.castle = castle_word[game_ply];
        return s;
    }
    bool operator==(const PositionSnapshot& o) const {
        return std::memcmp(squares, o.squares, sizeof squares) == 0 && kings[0] == o.kings[0] &&
               kings[1] == o.kings[1] && ply == o.ply && castle == o.castle;
    }
};

class BoardFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dev_init(1 << 20);
        show_board = 0;
        search_ply = 0;
        side_to_move = WHITE;
    }

    // An edited position: exactly these pieces, then setup_position().
    static void place(std::initializer_list<Placed> pieces) {
        for (int& sq : board) sq = EMPTY;
        for (const Placed& p : pieces) board[p.square] = p.piece;
        setup_position();
        game_position_changed();
    }

    static void load(const char* fen) {
        ASSERT_EQ(load_fen(fen), 1) << fen;
        game_position_changed();
    }

    static std::vector<Move> pseudo_moves(int side) {
        int n = generate_moves(move_list[0], side);
        return std::vector<Move>(move_list[0], move_list[0] + n);
    }
    static std::vector<Move> captures(int side) {
        int n = generate_captures(move_list[0], side);
        return std::vector<Move>(move_list[0], move_list[0] + n);
    }
    static std::vector<Move> legal_moves(int side) {
        int n = generate_legal_moves(move_list[0], side);
        return std::vector<Move>(move_list[0], move_list[0] + n);
    }

    // The generated move with these squares and flags (flags -1: any).
    static bool find(const std::vector<Move>& moves, int from, int to, int flags, Move* out) {
        for (const Move& m : moves)
            if (m.from == from && m.to == to && (flags < 0 || m.flags == flags)) {
                *out = m;
                return true;
            }
        return false;
    }
};

inline const char* const START_POSITION_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

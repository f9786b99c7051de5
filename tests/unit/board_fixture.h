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
    int side;
    uint64_t key;

    static PositionSnapshot take() {
        PositionSnapshot s;
        std::memcpy(s.squares, pos.board, sizeof pos.board);
        s.kings[0] = pos.king_square[0];
        s.kings[1] = pos.king_square[1];
        s.ply = pos.game_ply;
        s.castle = pos.castle_word[pos.game_ply];
        s.side = pos.side_to_move;
        s.key = position_key();
        return s;
    }
    bool operator==(const PositionSnapshot& o) const {
        return std::memcmp(squares, o.squares, sizeof squares) == 0 && kings[0] == o.kings[0] &&
               kings[1] == o.kings[1] && ply == o.ply && castle == o.castle &&
               side == o.side && key == o.key;
    }
};

class BoardFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dev_init(1 << 20);
        settings.show_board = 0;
        search_ply = 0;
        pos.side_to_move = WHITE;
    }

    // An edited position: exactly these pieces, then setup_position().
    static void place(std::initializer_list<Placed> pieces) {
        for (int& sq : pos.board) sq = EMPTY;
        for (const Placed& p : pieces) pos.board[p.square] = p.piece;
        setup_position();
        game_position_changed();
    }

    static void load(const char* fen) {
        ASSERT_EQ(load_fen(fen), 1) << fen;
        game_position_changed();
    }

    // A board no game reaches (the loaders refuse it), for the generators:
    // the placement and side of a FEN written as they are, no castling right
    // and no en-passant square. The text is read here, not by the loader.
    static void place_fen(const char* fen);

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

// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up for the search tests: engine tables, positions from FEN,
// moves by their squares, a quiet input, and the settings the tests touch.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "driver/engine.h"
#include "driver/input.h"
#include "driver/options.h"
#include "driver/report.h"
#include "engine_fixture.h"
#include "movegen/movegen.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/think.h"
#include "tools/dev.h"

namespace search_test {

constexpr int64_t TEST_HASH_BYTES = 4194304;

// The legal move from -> to (first match, so the knight promotion for a
// promoting pawn unless flags says otherwise); fails the test when absent.
inline Move legal_move(int from, int to, int flags = -1) {
    const int count = generate_legal_moves(move_list[0], side_to_move);
    for (int i = 0; i < count; i++) {
        const Move m = move_list[0][i];
        if (m.from == from && m.to == to && (flags < 0 || m.flags == flags)) return m;
    }
    ADD_FAILURE() << "no legal move " << from << "-" << to;
    return Move{};
}

// Makes a legal move the way the game does: the move with its keys
// recorded, then the side flips.
inline void play(int from, int to) {
    make_move_recorded(legal_move(from, to));
    side_to_move ^= 1;
}

// Engine tables, a quiet input (a pipe that stays open and empty) and the
// settings the search reads, restored after each test.
class SearchTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dev_init(TEST_HASH_BYTES);
        ASSERT_EQ(pipe(fds_), 0);
        input_fd = fds_[0];
        post_thinking = 0;
        kibitz_enabled = 1;
        whisper_enabled = 0;
        move_time_budget = NO_TIME_LIMIT;
        max_depth = 64;
        eval_noise = 0;
        aspiration_window = 60;
        show_board = 0;
        stop_search = 0;
        search_ply = 0;
        node_count = 0;
        next_poll_nodes = POLL_INTERVAL;
        root_ply = 0;
        mate_announced = 0;
        search_start_cs = now_centis();
    }

    void TearDown() override {
        EngineFixture::TearDown();
        close(fds_[0]);
        close(fds_[1]);
    }

    // Loads fen with the engine to move.
    void load(const char* fen) {
        ASSERT_EQ(load_fen(fen), 1) << fen;
        game_position_changed();
        engine_side = side_to_move;
        root_ply = 0;
    }

private:
    int fds_[2] = {-1, -1};
};

}  // namespace search_test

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
    const int count = generate_legal_moves(move_list[0], pos.side_to_move);
    for (int i = 0; i < count; i++) {
        const Move m = move_list[0][i];
        if (m.from == from && m.to == to && (flags < 0 || m.flags == flags)) return m;
    }
    ADD_FAILURE() << "no legal move " << from << "-" << to;
    return Move{};
}

// Makes a legal move of the side to move.
inline void play(int from, int to) {
    make_move(legal_move(from, to));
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
        settings.post_thinking = 0;
        settings.kibitz_enabled = 1;
        settings.whisper_enabled = 0;
        settings.move_time_budget = NO_TIME_LIMIT;
        settings.max_depth = 64;
        settings.eval_noise = 0;
        settings.aspiration_window = 60;
        settings.show_board = 0;
        search_ply = 0;
        root_ply = 0;
        mate_announced = 0;
        search_start_cs = now_centis();
        fresh_context();
    }

    // A context of the engine's for the settings above, ready for a search()
    // called directly: polled against its budget, the engine the side to move.
    void fresh_context() {
        game_search = engine_search_context({settings.move_time_budget, NO_TIME_LIMIT, settings.max_depth, NO_NODE_LIMIT, search_deadline});
        game_search.poll_budget = game_search.time_budget;
        game_search.next_poll_nodes = POLL_INTERVAL;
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
        engine_side = pos.side_to_move;
        root_ply = 0;
        fresh_context();
    }

private:
    int fds_[2] = {-1, -1};
};

}  // namespace search_test

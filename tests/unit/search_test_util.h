// Shared set-up for the search tests: engine tables, positions from FEN,
// moves by their squares, a quiet input, and the settings the tests touch.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "board/board.h"
#include "driver/engine.h"
#include "driver/input.h"
#include "driver/options.h"
#include "driver/report.h"
#include "movegen/movegen.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/think.h"
#include "tools/dev.h"
#include "tools/fen.h"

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
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        dev_init(TEST_HASH_BYTES);
        ASSERT_EQ(pipe(fds_), 0);
        saved_fd_ = input_fd;
        input_fd = fds_[0];
        saved_ = {post_thinking, kibitz_enabled, whisper_enabled, move_time_budget,
                  max_depth,     eval_noise,     aspiration_window, show_board};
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
        input_fd = saved_fd_;
        close(fds_[0]);
        close(fds_[1]);
        post_thinking = saved_.post;
        kibitz_enabled = saved_.kibitz;
        whisper_enabled = saved_.whisper;
        move_time_budget = saved_.budget;
        max_depth = saved_.depth;
        eval_noise = saved_.noise;
        aspiration_window = saved_.window;
        show_board = saved_.board;
        stop_search = 0;
        search_ply = 0;
    }

    // Loads fen with the engine to move.
    void load(const char* fen) {
        ASSERT_EQ(load_fen(fen), 1) << fen;
        game_position_changed();
        engine_side = side_to_move;
        root_ply = 0;
    }

private:
    struct Saved {
        int post, kibitz, whisper, budget, depth, noise, window, board;
    };
    int fds_[2] = {-1, -1};
    int saved_fd_ = 0;
    Saved saved_{};
};

}  // namespace search_test

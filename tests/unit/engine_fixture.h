// SPDX-License-Identifier: GPL-3.0-or-later
// The one fixture that keeps the engine's process-wide state from leaking
// between tests: everything a test may change is taken before it and put back
// after it (the settings, the position with its history, the evaluation's
// weights, king table and phase, the search's counters and flags, the input
// descriptor). The other fixtures derive from it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "board/board.h"
#include "driver/command.h"
#include "driver/input.h"
#include "driver/protocol.h"
#include "eval/eval.h"
#include "eval/phase.h"
#include "search/search.h"
#include "settings_snapshot.h"

struct EngineState {
    Settings settings;
    int squares[64];
    int kings[2];
    int side, engine, ply, root;
    int castle[HISTORY_SIZE];
    Move moves[HISTORY_SIZE];
    uint64_t keys[HISTORY_SIZE];
    int white_weights[64], black_weights[64], king_table[64];
    int phase;
    int stop, search_depth_ply, input, start_cs, clock, increment;
    int known_clock, first, ply_base, halfmove_base, spoken;
    InputClassifier classifier;
    int time_limit;
    long long node_limit;

    void take() {
        settings = Settings::take();
        std::memcpy(squares, board, sizeof squares);
        std::memcpy(kings, king_square, sizeof kings);
        side = side_to_move, engine = engine_side, ply = game_ply, root = root_ply;
        std::memcpy(castle, castle_word, sizeof castle);
        std::memcpy(moves, move_history, sizeof moves);
        std::memcpy(keys, key_history, sizeof keys);
        std::memcpy(white_weights, white_attack_weight, sizeof white_weights);
        std::memcpy(black_weights, black_attack_weight, sizeof black_weights);
        std::memcpy(king_table, king_endgame_table, sizeof king_table);
        phase = game_phase;
        stop = stop_search, search_depth_ply = search_ply, input = input_fd;
        start_cs = search_start_cs, clock = my_time, increment = level_increment;
        known_clock = clock_known, first = first_iteration, spoken = protocol;
        ply_base = game_ply_base, halfmove_base = halfmove_clock_base;
        classifier = search_input_classifier, time_limit = search_time_limit, node_limit = search_node_limit;
    }

    void restore() const {
        settings.restore();
        std::memcpy(board, squares, sizeof squares);
        std::memcpy(king_square, kings, sizeof kings);
        side_to_move = side, engine_side = engine, game_ply = ply, root_ply = root;
        std::memcpy(castle_word, castle, sizeof castle);
        std::memcpy(move_history, moves, sizeof moves);
        std::memcpy(key_history, keys, sizeof keys);
        std::memcpy(white_attack_weight, white_weights, sizeof white_weights);
        std::memcpy(black_attack_weight, black_weights, sizeof black_weights);
        std::memcpy(king_endgame_table, king_table, sizeof king_table);
        game_phase = phase;
        stop_search = stop, search_ply = search_depth_ply, input_fd = input;
        search_start_cs = start_cs, my_time = clock, level_increment = increment;
        clock_known = known_clock, first_iteration = first, protocol = spoken;
        game_ply_base = ply_base, halfmove_clock_base = halfmove_base;
        search_input_classifier = classifier, search_time_limit = time_limit, search_node_limit = node_limit;
        build_eval_tables();  // the tables and the position's sets and terms follow
    }
};

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override { saved_.take(); }
    void TearDown() override { saved_.restore(); }

private:
    // Kept off the stack: the histories make it large.
    static inline EngineState saved_{};
};

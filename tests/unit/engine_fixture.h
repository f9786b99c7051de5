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
#include "driver/engine.h"
#include "driver/input.h"
#include "driver/protocol.h"
#include "driver/report.h"
#include "eval/eval.h"
#include "eval/phase.h"
#include "search/search.h"
#include "search/think.h"
#include "settings_snapshot.h"

struct EngineState {
    SettingsSnapshot saved_settings;
    Position position;
    int engine, root;
    SearchContext search;
    int white_weights[64], black_weights[64], king_table[64];
    int phase;
    int search_depth_ply, input, start_cs, clock, increment;
    int known_clock, spoken;
    InputClassifier classifier;
    SearchReport report;
    int time_limit, deadline;

    void take() {
        saved_settings = SettingsSnapshot::take();
        position = pos;
        engine = engine_side, root = root_ply;
        search = game_search;
        std::memcpy(white_weights, evaluation.white_attack_weight, sizeof white_weights);
        std::memcpy(black_weights, evaluation.black_attack_weight, sizeof black_weights);
        std::memcpy(king_table, evaluation.king_endgame_table, sizeof king_table);
        phase = evaluation.game_phase;
        search_depth_ply = search_ply, input = input_fd;
        start_cs = search_start_cs, clock = my_time, increment = level_increment;
        known_clock = clock_known, spoken = protocol;
        classifier = search_input_classifier, report = iteration_report, time_limit = search_time_limit;
        deadline = search_deadline;
    }

    void restore() const {
        saved_settings.restore();
        pos = position;
        engine_side = engine, root_ply = root;
        game_search = search;
        std::memcpy(evaluation.white_attack_weight, white_weights, sizeof white_weights);
        std::memcpy(evaluation.black_attack_weight, black_weights, sizeof black_weights);
        std::memcpy(evaluation.king_endgame_table, king_table, sizeof king_table);
        evaluation.game_phase = phase;
        search_ply = search_depth_ply, input_fd = input;
        search_start_cs = start_cs, my_time = clock, level_increment = increment;
        clock_known = known_clock, protocol = spoken;
        search_input_classifier = classifier, iteration_report = report, search_time_limit = time_limit;
        search_deadline = deadline;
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

// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of every command-line setting, so tests can compare them and put
// them back for the other tests of the binary.
#pragma once

#include <cstdint>

#include "driver/options.h"

struct Settings {
    int show_board, book_enabled, post_thinking, kibitz_enabled, whisper_enabled, move_time_budget;
    int64_t hash_bytes;
    int max_depth, eval_noise, aspiration_window;

    static Settings take() {
        return {::show_board,       ::book_enabled, ::post_thinking, ::kibitz_enabled, ::whisper_enabled,
                ::move_time_budget, ::hash_bytes,   ::max_depth,     ::eval_noise,     ::aspiration_window};
    }

    void restore() const {
        ::show_board = show_board;
        ::book_enabled = book_enabled;
        ::post_thinking = post_thinking;
        ::kibitz_enabled = kibitz_enabled;
        ::whisper_enabled = whisper_enabled;
        ::move_time_budget = move_time_budget;
        ::hash_bytes = hash_bytes;
        ::max_depth = max_depth;
        ::eval_noise = eval_noise;
        ::aspiration_window = aspiration_window;
    }
};

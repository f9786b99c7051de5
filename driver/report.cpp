// SPDX-License-Identifier: GPL-3.0-or-later
// Thinking lines for each new best root line and the whisper lines after the
// engine's move.
#include "driver/report.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/notation.h"
#include "driver/input.h"
#include "driver/options.h"
#include "driver/protocol.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/think.h"

int last_score;
int now_cs;
IterationReport iteration_report;

namespace {

char iteration_marker() {
    if (stop_search == STOP_BETWEEN_ITERATIONS) return '#';
    if (stop_search != STOP_NONE) return '!';
    if (failed_low) return '-';
    if (failed_high) return '+';
    if (best_move_changed) return '&';
    return '.';
}

}  // namespace

void announce_engine_move(const char* text) {
    if (protocol == PROTOCOL_XBOARD_1) {
        std::printf("%d. ... %s\n", (game_ply + 2) / 2, text);
    } else {
        // Without the blank that ends a non-promotion in the coordinate text.
        const int length = text[4] == ' ' ? 4 : static_cast<int>(std::strlen(text));
        std::printf("move %.*s\n", length, text);
    }
    std::fflush(stdout);
}

void report_iteration(int depth, int score) {
    if (score > -INF_SCORE && score < INF_SCORE) last_score = score;
    if (iteration_report != nullptr) {
        iteration_report(depth, score);
        best_move_changed = 0;
        failed_high = 0;
        failed_low = 0;
        return;
    }
    if (!post_thinking) return;

    const int count = std::max(depth, pv_length[0]);
    std::printf("%2d%c%6d %5lld %2d        ", depth, iteration_marker(), last_score, node_count, count);
    print_pv(count);
    std::fflush(stdout);
}

void print_pv(int count) {
    // Entries past the line are printed as they stand in the row.
    count = std::clamp(count, 0, MAX_PLY);
    char text[16];
    for (int i = 0; i < count; i++) {
        format_move_san(text, pv[0][i]);
        std::printf(" %s", text);
    }
    std::printf("\n");
}

void whisper_search(int depth) {
    const int count = std::max(depth, pv_length[0]);

    // The clock wraps: the step and the difference are taken on unsigned values.
    now_cs = now_centis();
    if (now_cs == search_start_cs) now_cs = static_cast<int>(static_cast<unsigned>(now_cs) + 1u);
    long long elapsed = static_cast<int>(static_cast<unsigned>(now_cs) - static_cast<unsigned>(search_start_cs));
    if (elapsed < 1) elapsed = 1;  // a clock that stepped back

    const int score = last_score;
    std::printf("whisper %c%d.%02d (ply %d)", score < 0 ? '-' : '+', std::abs(score / 100), std::abs(score % 100),
                depth);
    std::printf(" %lld nodes, %lld nps\nwhisper", node_count, node_count * 100 / elapsed);
    print_pv(count);
    std::fflush(stdout);
}

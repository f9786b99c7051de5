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

int now_cs;
SearchReport iteration_report = report_iteration;

namespace {

char iteration_marker(const SearchContext& ctx) {
    if (ctx.stop_search == STOP_BETWEEN_ITERATIONS) return '#';
    if (ctx.stop_search != STOP_NONE) return '!';
    if (ctx.failed_low) return '-';
    if (ctx.failed_high) return '+';
    if (ctx.best_move_changed) return '&';
    return '.';
}

}  // namespace

void announce_engine_move(const Move& m) {
    char text[8];
    if (protocol == PROTOCOL_XBOARD_1) {
        format_move_coord(text, m);
        std::printf("%d. ... %s\n", (pos.game_ply + 2) / 2, text);
    } else {
        format_move_text(text, m);
        std::printf("move %s\n", text);
    }
    std::fflush(stdout);
}

void report_iteration(SearchContext& ctx, int depth, int) {
    if (!settings.post_thinking) return;

    const int count = std::max(depth, pv_length[0]);
    std::printf("%2d%c%6d %5lld %2d        ", depth, iteration_marker(ctx), ctx.last_score, ctx.node_count, count);
    print_pv(count, playable_line_length(pv[0], count));
    std::fflush(stdout);
}

void print_pv(int count, int shown) {
    // Entries past the line are printed as they stand in the row while they
    // go on playing from it; from the first that does not, each is an empty
    // slot.
    count = std::clamp(count, 0, MAX_PLY);
    char text[16];
    for (int i = 0; i < count; i++) {
        if (i < shown) format_move_san(text, pv[0][i]);
        else std::snprintf(text, sizeof text, "*");
        std::printf(" %s", text);
    }
    std::printf("\n");
}

void whisper_search(const SearchContext& ctx, int depth) {
    const int count = std::max(depth, pv_length[0]);

    // The clock wraps: the step and the difference are taken on unsigned values.
    now_cs = now_centis();
    if (now_cs == ctx.start_cs) now_cs = static_cast<int>(static_cast<unsigned>(now_cs) + 1u);
    long long elapsed = static_cast<int>(static_cast<unsigned>(now_cs) - static_cast<unsigned>(ctx.start_cs));
    if (elapsed < 1) elapsed = 1;  // a clock that stepped back

    const int score = ctx.last_score;
    std::printf("whisper %c%d.%02d (ply %d)", score < 0 ? '-' : '+', std::abs(score / 100), std::abs(score % 100),
                depth);
    std::printf(" %lld nodes, %lld nps\nwhisper", ctx.node_count, ctx.node_count * 100 / elapsed);
    // The line's first move is the one just made: the rest plays from here.
    int shown = 0;
    if (pos.game_ply > 0) {
        const Move made = pos.move_history[pos.game_ply - 1];
        if (same_move(made, pv[0][0]) && made.piece == pv[0][0].piece)
            shown = 1 + playable_line_length(pv[0] + 1, count - 1);
    }
    print_pv(count, shown);
    std::fflush(stdout);
}

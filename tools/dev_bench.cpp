// SPDX-License-Identifier: GPL-3.0-or-later
// velmarch-dev bench: fixed positions searched to fixed depths by the
// engine's search for its move (no book, no limit but the depth). The total
// node count is a signature of the search: a change that should not alter
// the search must keep it.
#include <chrono>
#include <cstdio>

#include "board/board.h"
#include "board/fen.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/think.h"
#include "tools/dev.h"

namespace {

struct BenchPosition {
    const char* fen;
    int depth;
};

// Opening, middlegames, tactics and endings.
const BenchPosition bench_positions[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", 7},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 6},
    {"r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9", 6},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 6},
    {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 6},
    {"5rk1/1ppb3p/p1pb4/6q1/3P1p1Q/2P3P1/PP1N4/1K2RR2 b - - 0 1", 7},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 6},
    {"8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1", 9},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 10},
    {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", 20},
    {"8/8/8/8/8/3k4/8/2BNK3 w - - 0 1", 9},
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long long nodes_per_second(long long nodes, double seconds) {
    return seconds > 0 ? static_cast<long long>(nodes / seconds) : 0;
}

}  // namespace

int dev_bench(int, char**) {
    dev_init(4194304);

    long long total_nodes = 0;
    double total_seconds = 0;
    int number = 0;
    for (const BenchPosition& position : bench_positions) {
        number++;
        if (!load_fen(position.fen)) {
            std::fprintf(stderr, "bench: bad FEN %s\n", position.fen);
            return 1;
        }
        clear_search_tables();
        root_ply = 0;
        // No limit but the depth, no noise, the engine the side to move.
        SearchContext ctx = quiet_search_context(position.depth);
        ctx.engine_side = pos.side_to_move;

        const auto start = std::chrono::steady_clock::now();
        SearchOutcome outcome{};
        search_move(ctx, &outcome);
        const double seconds = seconds_since(start);

        total_nodes += ctx.node_count;
        total_seconds += seconds;
        std::printf("position %2d  depth %2d  nodes %11lld  time %8.3f s  nps %9lld\n", number, position.depth,
                    ctx.node_count, seconds, nodes_per_second(ctx.node_count, seconds));
        std::fflush(stdout);
    }

    std::printf("total        nodes %11lld  time %8.3f s  nps %9lld\n", total_nodes, total_seconds,
                nodes_per_second(total_nodes, total_seconds));
    std::printf("bench nodes %lld\n", total_nodes);
    std::fflush(stdout);
    return 0;
}

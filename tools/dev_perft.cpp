// SPDX-License-Identifier: GPL-3.0-or-later
// perft and divide: leaf counts of the legal-move tree, counted with the
// engine's own generator, make, unmake and attack test.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/fen.h"
#include "board/notation.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "tools/dev.h"
#include "tools/perft.h"

namespace {

constexpr char START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr size_t FEN_TEXT_SIZE = 256;

// The legal moves in row `row`. The last ply is counted in bulk: its legal
// moves are counted, not made. The side to move flips around each deeper
// step, as in the search.
uint64_t count_leaves(int depth, int row) {
    if (depth == 0) return 1;
    if (depth == 1) return static_cast<uint64_t>(count_legal_moves(pos.side_to_move));
    Move* list = move_list[row];
    const int count = generate_legal_moves(list, pos.side_to_move);
    uint64_t leaves = 0;
    for (int i = 0; i < count; i++) {
        make_move(list[i]);
        leaves += count_leaves(depth - 1, row + 1);
        unmake_move();
    }
    return leaves;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report_speed(uint64_t nodes, double seconds) {
    const double rate = seconds > 0 ? static_cast<double>(nodes) / seconds : 0;
    std::fprintf(stderr, "time %.3f s, %.0f nodes/s\n", seconds, rate);
}

// FEN DEPTH: the FEN may come as one argument or as several (its fields
// unquoted); "startpos" names the start position. Loads the position and
// returns the depth, or -1 after a message on stderr.
int read_arguments(const char* command, int argc, char** argv, int min_depth) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: velmarch-dev %s FEN DEPTH\n", command);
        return -1;
    }

    char fen[FEN_TEXT_SIZE];
    size_t used = 0;
    fen[0] = '\0';
    for (int i = 0; i < argc - 1; i++) {
        const size_t len = std::strlen(argv[i]);
        if (used + len + 2 > sizeof fen) {
            std::fprintf(stderr, "velmarch-dev %s: FEN too long\n", command);
            return -1;
        }
        if (i > 0) fen[used++] = ' ';
        std::memcpy(fen + used, argv[i], len);
        used += len;
        fen[used] = '\0';
    }
    const char* text = std::strcmp(fen, "startpos") == 0 ? START_FEN : fen;

    const char* depth_text = argv[argc - 1];
    int depth = 0;
    bool digits = *depth_text != '\0';
    for (const char* p = depth_text; *p && digits; p++) {
        if (*p < '0' || *p > '9' || depth > MAX_PERFT_DEPTH) digits = false;
        else depth = depth * 10 + (*p - '0');
    }
    if (!digits || depth < min_depth || depth > MAX_PERFT_DEPTH) {
        std::fprintf(stderr, "velmarch-dev %s: DEPTH must be a number from %d to %d, not \"%s\"\n", command,
                     min_depth, MAX_PERFT_DEPTH, depth_text);
        return -1;
    }

    build_eval_tables();  // counting needs no hash table
    if (!load_fen(text)) {
        std::fprintf(stderr, "velmarch-dev %s: malformed FEN \"%s\"\n", command, text);
        return -1;
    }
    return depth;
}

}  // namespace

uint64_t perft_count(int depth) {
    if (depth < 0 || depth > MAX_PERFT_DEPTH) return 0;
    return count_leaves(depth, 0);
}

int perft_divide(int depth, Move* moves, uint64_t* counts, int max_moves) {
    if (depth < 1 || depth > MAX_PERFT_DEPTH) return 0;
    const int count = generate_legal_moves(move_list[0], pos.side_to_move);
    int written = 0;
    for (int i = 0; i < count && written < max_moves; i++) {
        const Move m = move_list[0][i];
        make_move(m);
        moves[written] = m;
        counts[written] = count_leaves(depth - 1, 1);
        written++;
        unmake_move();
    }
    return written;
}

int dev_perft(int argc, char** argv) {
    const int depth = read_arguments("perft", argc, argv, 0);
    if (depth < 0) return 2;

    const auto start = std::chrono::steady_clock::now();
    const uint64_t leaves = perft_count(depth);
    report_speed(leaves, seconds_since(start));
    std::printf("%" PRIu64 "\n", leaves);
    return 0;
}

int dev_divide(int argc, char** argv) {
    const int depth = read_arguments("divide", argc, argv, 1);
    if (depth < 0) return 2;

    static Move moves[MAX_MOVES];
    static uint64_t counts[MAX_MOVES];
    const auto start = std::chrono::steady_clock::now();
    const int n = perft_divide(depth, moves, counts, MAX_MOVES);
    const double seconds = seconds_since(start);

    uint64_t total = 0;
    for (int i = 0; i < n; i++) {
        char text[8];
        format_move_text(text, moves[i]);
        std::printf("%s: %" PRIu64 "\n", text, counts[i]);
        total += counts[i];
    }
    report_speed(total, seconds);
    std::printf("%" PRIu64 "\n", total);
    return 0;
}

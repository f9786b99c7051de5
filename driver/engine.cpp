// SPDX-License-Identifier: GPL-3.0-or-later
// One-time start-up, the reset for a new game, and the main loop that
// alternates between the engine's turn and reading a command line.
#include "driver/engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/move.h"
#include "board/random.h"
#include "book/book.h"
#include "driver/command.h"
#include "driver/input.h"
#include "driver/options.h"
#include "driver/protocol.h"
#include "driver/xboard2.h"
#include "eval/eval.h"
#include "eval/phase.h"
#include "movegen/geometry.h"
#include "movegen/movegen.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/think.h"

int engine_turn_concluded;

constexpr int NEW_GAME_CLOCK = 30000;  // centiseconds on the engine's clock at the start of a game
constexpr int EXIT_QUIT = 1;

namespace {

// The engine's turn: a book move if a surviving line offers one, else a
// search. At the game length limit no move is made at all.
void take_engine_turn() {
    const int t = now_centis();
    search_start_cs = t;
    seed_random(static_cast<unsigned>(t));

    if (!game_move_allowed()) {
        std::printf("1/2-1/2 {Game length limit reached}\n");
        std::fflush(stdout);
        return;
    }
    if (in_book) {
        if (book_side != engine_side) load_book();
        play_book_move();
        if (in_book) return;  // a book move was played
    }
    const int code = think();
    if (code != NO_RESULT) announce_result(code);
}

}  // namespace

void init_tables() {
    init_promotion_table();
    init_knight_targets();
    init_king_targets();
    init_rays();
    build_eval_tables();
}

int init_engine() {
    if (!init_hash()) return 0;
    init_tables();
    return 1;
}

void new_game() {
    level_increment = 0;
    game_ply = 0;
    root_ply = 0;
    engine_side = BLACK;
    mate_announced = 0;
    side_to_move = WHITE;
    book_side = -1;
    in_book = book_enabled;
    my_time = NEW_GAME_CLOCK;
    clock_known = 0;
    std::memcpy(board, initial_board, sizeof board);
    engine_turn_concluded = 0;
    setup_position();
    game_position_changed();
}

void game_position_changed() {
    record_position_keys();
    clear_search_tables();
    game_phase = detect_phase();
    print_board();
}

void print_board() {
    if (show_board) write_board();
}

void announce_result(int code) {
    if (protocol != PROTOCOL_XBOARD_1) {
        // The winner is the engine when its move mates, its opponent when it is mated.
        const int winner = code == MATE_SCORE ? engine_side : engine_side ^ 1;
        switch (code) {
            case MATE_SCORE:
            case MATED_SCORE: std::printf(winner == WHITE ? "1-0 {White mates}\n" : "0-1 {Black mates}\n"); break;
            case STALEMATE_SCORE: std::printf("1/2-1/2 {Stalemate}\n"); break;
            case REPETITION_SCORE: std::printf("1/2-1/2 {Draw by repetition}\n"); break;
            case FIFTY_MOVE_SCORE: std::printf("1/2-1/2 {50 move rule}\n"); break;
            default: break;
        }
        std::fflush(stdout);
        return;
    }
    switch (code) {
        case MATE_SCORE: std::printf(engine_side == BLACK ? "Black mates!\n" : "White mates!\n"); break;
        case MATED_SCORE: std::printf(engine_side == WHITE ? "Black mates!\n" : "White mates!\n"); break;
        case STALEMATE_SCORE: std::printf("Drawn by Stalemate!\n"); break;
        case REPETITION_SCORE: std::printf("draw\nDrawn by repitition!\n"); break;
        case FIFTY_MOVE_SCORE: std::printf("draw\nDrawn by 50 moves rule!\n"); break;
        default: break;
    }
    std::fflush(stdout);
}

int search_for_move(const SearchLimits& limits, Move* best) {
    const int t = now_centis();
    search_start_cs = t;
    seed_random(static_cast<unsigned>(t));
    engine_side = side_to_move;

    const int saved_budget = move_time_budget;
    const int saved_depth = max_depth;
    move_time_budget = limits.budget_cs;
    max_depth = limits.depth;
    search_time_limit = limits.hard_limit_cs;
    search_node_limit = limits.nodes;

    SearchOutcome outcome{};
    const int code = search_move(&outcome);
    if (code == 0) *best = move_list[0][outcome.index];

    move_time_budget = saved_budget;
    max_depth = saved_depth;
    search_time_limit = NO_TIME_LIMIT;
    search_node_limit = NO_NODE_LIMIT;
    return code;
}

int main_loop() {
    for (;;) {
        if (analysis_due()) {
            analyze_position();
            continue;
        }
        if (side_to_move == engine_side && !engine_turn_concluded) {
            take_engine_turn();
            // Still the engine's turn: no move was made (mated, stalemate, the
            // length limit). Input is read before this position is taken up again.
            if (side_to_move == engine_side) engine_turn_concluded = 1;
            continue;
        }
        if (handle_command() == COMMAND_QUIT) return EXIT_QUIT;
    }
}

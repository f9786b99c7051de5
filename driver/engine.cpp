// SPDX-License-Identifier: GPL-3.0-or-later
// One-time start-up, the reset for a new game, and the main loop that
// alternates between the engine's turn and reading a command line.
#include "driver/engine.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/move.h"
#include "board/notation.h"
#include "board/random.h"
#include "book/book.h"
#include "driver/command.h"
#include "driver/input.h"
#include "driver/options.h"
#include "driver/protocol.h"
#include "driver/report.h"
#include "driver/xboard2.h"
#include "eval/eval.h"
#include "eval/phase.h"
#include "movegen/geometry.h"
#include "movegen/movegen.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/think.h"

// Drives a game through the shared position pos and a few globals. main_loop decides on each pass
// whether to analyse, take the engine's turn or read a command. A turn tries the book first and
// falls back to think; either way the move is announced, then made, which passes the turn to the
// other side. engine_side, book.in_book and engine_turn_concluded carry the state from one pass to
// the next, so code that changes the position has to keep them in step.
int engine_turn_concluded;
int engine_side;
int mate_announced;
int engine_move_cancelled;
SearchContext game_search;

constexpr int NEW_GAME_CLOCK = 30000;  // centiseconds on the engine's clock at the start of a game
constexpr int EXIT_QUIT = 1;

namespace {

// The engine's turn: a book move if a surviving line offers one, else a
// search. At the game length limit no move is made at all.
void take_engine_turn() {
    const int t = now_centis();
    // Set before the book is tried: engine_search_context copies it into start_cs, so a fruitless
    // book lookup counts against the move's time.
    search_start_cs = t;
    seed_random(static_cast<unsigned>(t));

    if (!game_move_allowed()) {
        std::printf("1/2-1/2 {Game length limit reached}\n");
        std::fflush(stdout);
        return;
    }
    if (book.in_book) {
        // new_game leaves book_side at -1, which equals neither side, so the first book turn loads
        // a file; a change of the engine's side loads the other one.
        if (book.book_side != engine_side) load_book(engine_side);
        play_book_move();
        // choose_book_move clears in_book when it finds nothing, and the same turn then goes on to
        // a search.
        if (book.in_book) return;  // a book move was played
    }
    const int code = think();
    if (code != NO_RESULT) announce_result(code);
}

}  // namespace

int init_engine() {
    if (!init_hash(settings.hash_bytes)) return 0;
    build_eval_tables();
    return 1;
}

void new_game() {
    level_increment = 0;
    root_ply = 0;
    engine_side = BLACK;
    mate_announced = 0;
    book.book_side = -1;
    book.in_book = settings.book_enabled;
    my_time = NEW_GAME_CLOCK;
    // While this is 0, clock_capped_budget ignores my_time and returns budgets unchanged, so the
    // 300 seconds set above cap nothing.
    clock_known = 0;
    search_deadline = NO_TIME_LIMIT;
    engine_turn_concluded = 0;
    // Has to precede game_position_changed, which detects the phase from the position now on the
    // board.
    start_position();
    game_position_changed();
}

void game_position_changed() {
    clear_search_tables();
    evaluation.game_phase = detect_phase();
    print_board();
}

void print_board() {
    if (settings.show_board) write_board();
}

void announce_result(int code) {
    // The winner is the engine when its move mates, its opponent when it is mated.
    const int winner = code == MATE_SCORE ? engine_side : engine_side ^ 1;
    // The ^ 1 above swaps sides 0 and 1, so engine_side must be a real side here, not the -1 of
    // force mode.
    const bool v1 = protocol == PROTOCOL_XBOARD_1;
    const char* line = nullptr;
    switch (code) {
        case MATE_SCORE:
        case MATED_SCORE:
            if (v1) line = winner == BLACK ? "Black mates!\n" : "White mates!\n";
            else line = winner == WHITE ? "1-0 {White mates}\n" : "0-1 {Black mates}\n";
            break;
        case STALEMATE_SCORE: line = v1 ? "Drawn by Stalemate!\n" : "1/2-1/2 {Stalemate}\n"; break;
        case REPETITION_SCORE: line = v1 ? "draw\nDrawn by repitition!\n" : "1/2-1/2 {Draw by repetition}\n"; break;
        case FIFTY_MOVE_SCORE: line = v1 ? "draw\nDrawn by 50 moves rule!\n" : "1/2-1/2 {50 move rule}\n"; break;
        default: break;
    }
    // A code without a case leaves line null: nothing is printed, but stdout is still flushed.
    if (line != nullptr) std::fputs(line, stdout);
    std::fflush(stdout);
}

bool limits_unbounded(const SearchLimits& limits) {
    return limits.budget_cs >= NO_TIME_LIMIT && limits.hard_limit_cs >= NO_TIME_LIMIT &&
           limits.depth >= MAX_DEPTH_SETTING && limits.nodes == NO_NODE_LIMIT;
}

int search_for_move(const SearchLimits& limits, Move* best) {
    const int t = now_centis();
    search_start_cs = t;
    seed_random(static_cast<unsigned>(t));
    // Must come before engine_search_context, which copies engine_side into the context.
    engine_side = pos.side_to_move;
    // Lets the poll stop this search when the input queue is full of deferred lines; with no limit
    // to end it, a stop command behind them would otherwise never be read.
    search_unbounded = limits_unbounded(limits) ? 1 : 0;

    game_search = engine_search_context(limits);
    note_input_at_search_start();
    SearchOutcome outcome{};
    const int code = search_move(game_search, &outcome);
    // The outcome is an index into move_list[0], so the move is copied out at once; with any other
    // code *best stays untouched.
    if (code == 0) *best = move_list[0][outcome.index];
    search_unbounded = 0;
    return code;
}

SearchContext engine_search_context(const SearchLimits& limits) {
    SearchContext ctx{};
    ctx.max_depth = limits.depth;
    ctx.time_budget = limits.budget_cs;
    // Passing INT_MAX yields the bare ceiling: with my_time at 6000 it is 5950, and before any
    // "time" command it stays INT_MAX.
    ctx.time_ceiling = clock_capped_budget(INT_MAX);
    ctx.time_limit = limits.hard_limit_cs;
    ctx.node_limit = limits.nodes;
    ctx.deadline = limits.deadline_cs;
    ctx.aspiration_window = settings.aspiration_window;
    ctx.eval_noise = settings.eval_noise;
    ctx.engine_side = engine_side;
    ctx.start_cs = search_start_cs;
    ctx.poll = poll_input_and_time;
    ctx.report = iteration_report;
    return ctx;
}

int think() {
    // Filled by position, so the order must match the fields of SearchLimits: budget, hard limit,
    // depth, nodes, deadline.
    const SearchLimits limits{settings.move_time_budget, search_time_limit, settings.max_depth, NO_NODE_LIMIT, search_deadline};
    game_search = engine_search_context(limits);
    note_input_at_search_start();
    SearchOutcome r{};
    if (search_move(game_search, &r) != 0) return r.code;

    if (engine_move_cancelled) return 0;  // the game ended or was left during the search
    play_engine_move(r.index);

    // Draws after the move.
    const int draw = game_draw_result();
    // A draw returns here, ahead of the kibitz and the whisper.
    if (draw != NO_RESULT) return draw;

    if (r.mate_moves != 0 && settings.kibitz_enabled && !mate_announced) {
        std::printf("kibitz Forced mate in %d move(s) !\n", r.mate_moves);
        mate_announced = 1;
    }
    if (settings.whisper_enabled && r.depth > 1) whisper_search(game_search, r.depth);

    return r.result == MATE_SCORE ? MATE_SCORE : NO_RESULT;
}

void play_engine_move(int index) {
    const Move m = move_list[0][index];
    announce_engine_move(m);
    make_move(m);
}

void play_book_move() {
    Move m;
    // On failure m was never filled in, so it must not be used.
    if (!choose_book_move(&m)) return;
    announce_engine_move(m);
    make_move(m);
    // Runs after make_move so that lines which continue differently from the move just played drop
    // out.
    filter_book_lines();
}

void play_user_move(const Move& m) {
    make_move(m);
    if (book.in_book) filter_book_lines();
    print_board();
    engine_turn_concluded = 0;
}

bool take_back_moves(int plies) {
    // Tested before anything is unmade: "remove" after a single half-move (1 < 2) changes nothing
    // and returns false.
    if (pos.game_ply < plies) return false;
    for (int i = 0; i < plies; i++) unmake_move();
    print_board();
    filter_book_lines();
    engine_turn_concluded = 0;
    return true;
}

bool resize_hash(int64_t request_bytes) {
    const int64_t previous = settings.hash_bytes;
    settings.hash_bytes = request_bytes;
    if (init_hash(settings.hash_bytes)) return true;
    // Restored before the retry, so that the setting again names the size requested; false is
    // returned even when this second allocation succeeds.
    settings.hash_bytes = previous;
    if (!init_hash(settings.hash_bytes)) std::exit(0);
    return false;
}

int main_loop() {
    for (;;) {
        if (analysis_due()) {
            analyze_position();
            continue;
        }
        // An engine_side of -1 equals no side to move, so in force mode control falls through to
        // handle_command.
        if (pos.side_to_move == engine_side && !engine_turn_concluded && !xboard2_paused()) {
            take_engine_turn();
            // Still the engine's turn: no move was made (mated, stalemate, the
            // length limit). Input is read before this position is taken up again.
            if (pos.side_to_move == engine_side) engine_turn_concluded = 1;
            continue;
        }
        // The other codes just start a new pass, where the effect of a command such as "go" on
        // engine_side is seen.
        if (handle_command() == COMMAND_QUIT) return EXIT_QUIT;
    }
}

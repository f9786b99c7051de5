// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, a new game, the main loop and the result lines.
#pragma once

#include "board/move.h"
#include "search/context.h"

extern int engine_side;            // the side the engine plays: WHITE, BLACK, or -1 in force mode
extern int mate_announced;         // the forced-mate kibitz was given in this game
extern int engine_move_cancelled;  // set during a search: think plays nothing after it
extern SearchContext game_search;  // the context of the engine's latest search

// The engine's turn in the current position has ended without a move (the
// engine is mated or stalemated, or the game has reached its length limit)
// and the result was announced. Cleared whenever the position changes (a
// move, a take-back, "new", an edit); while it is set the main loop reads
// input instead of taking the same turn again.
extern int engine_turn_concluded;

// The hash tables for hash_bytes (0 when memory is lacking), then the
// evaluation's tables.
int init_engine();
void new_game();
// After a new position was set up (setup_position, clear_board, load_fen):
// clears the search tables, finds the game phase and prints the board.
void game_position_changed();
// Prints the board with -d only; never flushes.
void print_board();
void announce_result(int code);
// Alternates between the engine's turn and the interpreter; returns the
// process exit code.
int main_loop();

// One engine move in a game: the search under the game's settings, the move
// announced and made, the draw tests, the kibitz and the whisper. Returns
// NO_RESULT or a result code.
int think();
// Announces and makes move_list[0][index].
void play_engine_move(int index);
// choose_book_move, then announces and makes the move.
void play_book_move();

// The steps every xboard front end takes alike.
// The opponent's move m (legal, the game not at its length limit): made,
// the book lines filtered, the board shown; the engine's turn is open again.
void play_user_move(const Move& m);
// Takes back plies moves when the game has that many (false otherwise), and
// shows the board, filters the book and opens the engine's turn again.
bool take_back_moves(int plies);
// Sizes the hash tables for request_bytes, which becomes hash_bytes; when
// memory is lacking the previous request is allocated again and false is
// returned. Without memory even for that the process ends (exit code 0, as
// at start-up).
bool resize_hash(int64_t request_bytes);

// What a front end asks of one search (all limits together; the first
// reached ends it).
struct SearchLimits {
    int budget_cs;        // the move's time budget
    int hard_limit_cs;    // time the search never runs past (NO_TIME_LIMIT for none)
    int depth;            // last iteration depth, 1..MAX_DEPTH_SETTING
    long long nodes;      // node limit, checked at each poll (NO_NODE_LIMIT for none)
    int deadline_cs;      // the clock's end, which even the first iteration keeps (NO_TIME_LIMIT for none)
};
// The context of a search of the engine's under limits: the settings' window
// and noise, the clock's ceiling, the input poll and the installed report.
SearchContext engine_search_context(const SearchLimits& limits);
// No limit ends a search with these limits: only a line does ("go
// infinite", analysis).
bool limits_unbounded(const SearchLimits& limits);
// A search of the current position for the side to move, as a front end
// asks for it: starts the clock and reseeds the random generator as the
// engine's turn does, makes the engine the side to move and runs search_move
// in game_search under limits. Returns its code; with 0, *best is the move
// chosen, not made. Prints only the reports.
int search_for_move(const SearchLimits& limits, Move* best);

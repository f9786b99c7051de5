// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, a new game, the main loop and the result lines.
#pragma once

#include "board/move.h"

// The engine's turn in the current position has ended without a move (the
// engine is mated or stalemated, or the game has reached its length limit)
// and the result was announced. Cleared whenever the position changes (a
// move, a take-back, "new", an edit); while it is set the main loop reads
// input instead of taking the same turn again.
extern int engine_turn_concluded;

// The constant tables of the board, the generators and the evaluation (the
// tools that neither search nor probe the hash tables need only these).
void init_tables();
// The hash tables (0 when memory is lacking), then init_tables().
int init_engine();
void new_game();
// After a new position was set up (setup_position, clear_board, load_fen):
// records its keys, clears the search tables, finds the game phase and prints
// the board.
void game_position_changed();
// Prints the board with -d only; never flushes.
void print_board();
void announce_result(int code);
// Alternates between the engine's turn and the interpreter; returns the
// process exit code.
int main_loop();

// What a front end asks of one search (all limits together; the first
// reached ends it).
struct SearchLimits {
    int budget_cs;        // the move's time budget, scaled by the iterations as in think
    int hard_limit_cs;    // time the search never runs past (NO_TIME_LIMIT for none)
    int depth;            // last iteration depth, 1..MAX_DEPTH_SETTING
    long long nodes;      // node limit, checked at each poll (NO_NODE_LIMIT for none)
};
// A search of the current position for the side to move, as a front end
// asks for it: starts the clock and reseeds the random generator as the
// engine's turn does, makes the engine the side to move, applies the limits
// for this search only (move_time_budget and max_depth come back as they
// were) and runs search_move. Returns its code; with 0, *best is the move
// chosen, not made. Prints only the reports.
int search_for_move(const SearchLimits& limits, Move* best);

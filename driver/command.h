// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol command interpreter: commands and the opponent's moves.
#pragma once

#include <cstdint>

constexpr int COMMAND_DONE = 0, COMMAND_SKIPPED = 1, COMMAND_QUIT = 9;

extern int level_increment;     // third number of "level": seconds added per move
extern int my_time;             // engine's remaining clock in centiseconds ("time")
extern int clock_known;         // a "time" command has set my_time in this game
extern char opponent_name[60];  // "name": one word of at most 59 characters

// Buffer sizes of the interpreter: a line read (at most 254 characters), the
// command line cut from it (its first 127), the short algebraic hint.
constexpr int INPUT_LINE_SIZE = 255;
constexpr int COMMAND_LINE_SIZE = 128;
constexpr int HINT_TEXT_SIZE = 16;
constexpr int OPPONENT_NAME_SIZE = 60;

// Reads lines until one ends the sequence; returns a command code. The end
// of the input returns COMMAND_QUIT (also in the middle of an edit).
int handle_command();
// The time budget for my_time, level_increment and the game's half-move
// count ("time"), computed in 64 bits and saturated to the int range.
int compute_time_budget();
// A scaled budget held to the ceiling of compute_time_budget (the clock less
// its reserve) once a "time" command has told the clock; unchanged before.
int clock_capped_budget(int budget);
// The same formula for any clock, all in centiseconds: a share of the clock
// by the game's ply, plus most of the increment, never beyond the clock less
// the reserve. moves_to_go (when above 0) replaces a larger divisor of the
// share.
int time_budget_for(int64_t clock_cs, int64_t increment_cs, int ply, int moves_to_go);
// The hard limit of a move on a clock of clock_cs with this budget: the
// budget or a fixed share of the clock, whichever is larger, and never within
// the reserve of the clock's end. The scalings of a search (re-searches after
// a failed aspiration window) stay within it.
int clock_time_limit(int64_t clock_cs, int budget);
// The deadline (search_deadline) of a clock of clock_cs: the clock less the
// little a move takes to reach the interface, at least 0.
int clock_deadline(int64_t clock_cs);

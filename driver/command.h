// The protocol command interpreter: commands and the opponent's moves.
#pragma once

#include <cstdint>

constexpr int COMMAND_DONE = 0, COMMAND_SKIPPED = 1, COMMAND_QUIT = 9;

extern int level_increment;     // third number of "level": seconds added per move
extern int my_time;             // engine's remaining clock in centiseconds ("time")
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
// The time budget for my_time, level_increment and game_ply ("time"),
// computed in 64 bits and saturated to the int range.
int compute_time_budget();
// The same budget for a clock and an increment in centiseconds at game_ply.
int clock_time_budget(int clock_centis, int64_t increment_centis);

// The protocol command interpreter: commands and the opponent's moves.
#pragma once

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
// The time budget for my_time, level_increment and game_ply ("time"),
// computed in 64 bits and saturated to the int range.
int compute_time_budget();
// A scaled budget held to the ceiling of compute_time_budget (the clock less
// its reserve) once a "time" command has told the clock; unchanged before.
int clock_capped_budget(int budget);

// The protocol command interpreter: commands and the opponent's moves.
#pragma once

constexpr int COMMAND_DONE = 0, COMMAND_SKIPPED = 1, COMMAND_QUIT = 9;

extern int level_increment;     // third number of "level": seconds added per move
extern int my_time;             // engine's remaining clock in centiseconds ("time")
extern char opponent_name[60];  // "name": one word of at most 59 characters

// Reads lines until one ends the sequence; returns a command code.
int handle_command();
// The time budget for my_time, level_increment and game_ply ("time").
int compute_time_budget();

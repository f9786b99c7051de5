// Settings from the command line (some also changed by protocol commands).
#pragma once

#include <cstdint>

extern int show_board;        // -d: print the board after set-ups and moves
extern int book_enabled;      // -n clears: copied into in_book by new_game
extern int post_thinking;     // -p, "post"/"nopost": thinking lines while searching
extern int kibitz_enabled;    // -k clears: forced-mate announcement
extern int whisper_enabled;   // -w (its default): whisper lines after each searched move
extern int move_time_budget;  // centiseconds for this move; -x: no practical limit
extern int64_t hash_bytes;    // -h bytes / -H mebibytes: memory request of both hash tables
extern int max_depth;         // -s, "sd": last iteration depth, at most 64
extern int eval_noise;        // -r: random weight bumps per search, at least 0
extern int aspiration_window; // -ab: half-width of the aspiration window, at least 0

constexpr int NO_TIME_LIMIT = 1073741824;

// Assigns every default, then applies the arguments. Always returns 1.
int parse_options(int argc, char** argv);

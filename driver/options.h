// SPDX-License-Identifier: GPL-3.0-or-later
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
extern int eval_noise;        // -r: random weight bumps per search, 0 .. MAX_EVAL_NOISE
extern int aspiration_window; // -ab: half-width of the aspiration window, at least 0

constexpr int NO_TIME_LIMIT = 1073741824;
constexpr int MAX_DEPTH_SETTING = 64;  // "-s" and "sd" lower a larger depth to this
// "-r" lowers a larger count to this: far above any count that varies play
// (a hundred bumps already do), and small enough that the bumps before a
// search take a few milliseconds, during which no input is read.
constexpr int MAX_EVAL_NOISE = 100000;

// Bounds of the hash memory request: a request outside them (a negative
// "-h", a "-H" of a gigabyte or more) is clamped instead of overflowing.
constexpr int64_t MIN_HASH_BYTES = 1;
constexpr int64_t MAX_HASH_BYTES = int64_t{1} << 30;
constexpr int64_t MAX_HASH_MEBIBYTES = MAX_HASH_BYTES >> 20;

// Assigns every default, then applies the arguments. Always returns 1.
int parse_options(int argc, char** argv);

// Reads a decimal integer the way "%d" does (leading blanks, an optional
// sign); a value beyond the range is saturated. Returns the text just past
// the number, or nullptr when the text holds no number (value untouched).
const char* scan_int64(const char* text, int64_t* value);
const char* scan_int(const char* text, int* value);

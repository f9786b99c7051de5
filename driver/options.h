// SPDX-License-Identifier: GPL-3.0-or-later
// Settings from the command line (some also changed by protocol commands).
#pragma once

#include <cstdint>

#include "search/context.h"

// The options, one record: the command line sets them, some protocol
// commands change them, and the front ends read them into each search's
// context.
struct Settings {
    int show_board;         // -d: print the board after set-ups and moves
    int book_enabled;       // -n clears: copied into book.in_book by new_game
    int post_thinking;      // -p, "post"/"nopost": thinking lines while searching
    int kibitz_enabled;     // -k clears: forced-mate announcement
    int whisper_enabled;    // -w (its default): whisper lines after each searched move
    int move_time_budget;   // centiseconds for this move; -x: no practical limit
    int64_t hash_bytes;     // -h bytes / -H mebibytes: memory request of both hash tables
    int max_depth;          // -s, "sd": last iteration depth, at most 64
    int eval_noise;         // -r: random weight bumps per search, 0 .. MAX_EVAL_NOISE
    int aspiration_window;  // -ab: half-width of the aspiration window, 0 .. MAX_ASPIRATION_WINDOW
};
extern Settings settings;

constexpr int MAX_DEPTH_SETTING = 64;  // "-s" and "sd" lower a larger depth to this
// "-r" lowers a larger count to this: far above any count that varies play
// (a hundred bumps already do), and small enough that the bumps before a
// search take a few milliseconds, during which no input is read.
constexpr int MAX_EVAL_NOISE = 100000;
// "-ab" lowers a larger half-width to this, twice the bound of the scores:
// from any score a window this wide already spans the whole score range, and
// the window's arithmetic stays far inside an int.
constexpr int MAX_ASPIRATION_WINDOW = 60000;

// Bounds of the hash memory request: a request outside them (a negative
// "-h", a "-H" of a gigabyte or more) is clamped instead of overflowing.
constexpr int64_t MIN_HASH_BYTES = 1;
constexpr int64_t MAX_HASH_BYTES = int64_t{1} << 30;
constexpr int64_t MAX_HASH_MEBIBYTES = MAX_HASH_BYTES >> 20;

// A request in mebibytes ("-H", "memory", the UCI Hash option) in bytes,
// the mebibytes clamped to 1 .. MAX_HASH_MEBIBYTES.
int64_t hash_request_for_mebibytes(int64_t mebibytes);

// Assigns every default, then applies the arguments. Always returns 1.
int parse_options(int argc, char** argv);

// Reads a decimal integer the way "%d" does (leading blanks, an optional
// sign); a value beyond the range is saturated. Returns the text just past
// the number, or nullptr when the text holds no number (value untouched).
const char* scan_int64(const char* text, int64_t* value);
const char* scan_int(const char* text, int* value);

// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's own bounded line reader on standard input, the non-blocking
// test for waiting input, the lines read while searching, and the
// centisecond clock.
#pragma once

#include <cstdint>

extern int input_fd;          // descriptor the reader and the poll use (standard input)
extern int input_initialized; // the one-time probe of the input has been done
extern int input_is_pipe;     // 1 when the input is not a terminal
extern int search_start_cs;   // clock reading when the engine's turn began
extern int stop_search;       // STOP_NONE, STOP_NOW or STOP_BETWEEN_ITERATIONS
extern int first_iteration;   // 1 while the first iteration of a search runs

// Values of stop_search.
constexpr int STOP_NONE = 0;                // the search runs
constexpr int STOP_NOW = 1;                 // input is waiting, or the time ran out during an iteration
constexpr int STOP_BETWEEN_ITERATIONS = 2;  // the time ran out between two iterations

// Reads one line into out (at most size - 1 characters, the newline included
// when it fits, always terminated); a longer line is split and its rest is
// the next line. Returns the number of characters, or -1 at end of input.
int read_input_line(char* out, int size);

// Points the reader and the poll at fd and forgets everything buffered and
// any end of input seen (tests and fuzzers feed the engine this way).
void reset_input(int fd);

// Wall clock in centiseconds, wrapping 32-bit; only differences are used.
int now_centis();
// The clock reading for a time of seconds and nanoseconds: seconds * 100 +
// milliseconds / 10, formed in wrapping 32-bit arithmetic.
int centis_from_time(int64_t seconds, int64_t nanoseconds);
// later - earlier on the wrapping clock, read as a signed value.
int elapsed_centis(int later, int earlier);
// 0 when no input is waiting; a positive count when a line is buffered,
// bytes are waiting, or the input has ended. Never reads or blocks.
unsigned input_waiting();
// The search's poll. Without a classifier (version 1) it sets stop_search to
// 1 whenever input is waiting, reading nothing. With one, it takes the
// complete lines waiting (see below) and sets stop_search to 1 when one of
// them stops the search. Returns 1 when the move's time budget is used up,
// the hard limit search_time_limit is reached, or node_count has reached
// search_node_limit. During the first iteration neither time nor input stops
// the search: only a waiting "quit" or "exit" line, or the end of the input,
// sets stop_search, and 0 is returned.
int check_input_and_time();
// True when the input has ended or a "quit" or "exit" line is waiting; takes
// in what has arrived without blocking (what fits in the reader's buffer).
bool session_end_waiting();

// --- Lines read while searching ---------------------------------------------
//
// A front end other than version 1 installs a classifier. While a search
// runs, every poll then reads what input is waiting without blocking and
// hands each complete line (never a partial one), in order, to the
// classifier, which says what becomes of it:
//   INPUT_STOP      the search ends; the line stays queued and is the next
//                   line read_input_line gives once the search is over (the
//                   lines behind it are not classified, they wait too);
//   INPUT_ANSWERED  the classifier has answered it (UCI "isready" prints
//                   "readyok"); the line is consumed;
//   INPUT_DEFER     the line stays queued for after the search, which goes on.
// The classifier sees at most the first CLASSIFIED_LINE_SIZE - 1 characters
// of the line, its newline included when within them, always terminated. It
// must not read input itself. The queued lines live in the reader's fixed
// buffer: when it is full, or the input has ended, the search is stopped so
// the lines get read. read_input_line hands out the queued lines first, in
// their order, then the input that follows.
//
// Version 2, for example, installs one that stops on "?", "result", "new",
// "force", "quit" (and in analysis "exit", moves, "setboard", "undo", "new"),
// answers "ping N" and "." at once, and defers everything else:
//   search_input_classifier = version2_classifier;
enum InputVerdict { INPUT_STOP, INPUT_ANSWERED, INPUT_DEFER };
using InputClassifier = InputVerdict (*)(const char* line);
constexpr int CLASSIFIED_LINE_SIZE = 256;
extern InputClassifier search_input_classifier;  // nullptr: version 1, waiting input stops the search unread

// Hard limits of the current search, applied by check_input_and_time on top
// of move_time_budget and left alone by the scalings of iterative deepening.
// A front end sets them before a search and clears them afterwards.
constexpr long long NO_NODE_LIMIT = 0;
extern int search_time_limit;         // centiseconds since search_start_cs; NO_TIME_LIMIT for none
extern long long search_node_limit;   // node count; NO_NODE_LIMIT for none

// Blocks until input arrives that would stop a search (a line classified
// INPUT_STOP, a full buffer or the end of input), classifying lines as the
// poll does meanwhile. For a search that must not end on its own ("go
// infinite") and has: it waits for "stop" or "quit".
void wait_for_stopping_input();

// Puts line (at most INPUT_LINE_QUEUE_SIZE - 1 characters) back in front of
// the input, as the next line read_input_line gives. Used once, for the
// first line that chose the protocol. Returns 0 when it does not fit.
constexpr int INPUT_LINE_QUEUE_SIZE = 256;
int unread_input_line(const char* line);

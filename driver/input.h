// The engine's own bounded line reader on standard input, the non-blocking
// test for waiting input, and the centisecond clock.
#pragma once

#include <cstdint>

extern int input_fd;          // descriptor the reader and the poll use (standard input)
extern int input_initialized; // the one-time probe of the input has been done
extern int input_is_pipe;     // 1 when the input is not a terminal
extern int search_start_cs;   // clock reading when the engine's turn began
extern int stop_search;       // STOP_NONE, STOP_NOW or STOP_BETWEEN_ITERATIONS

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
// Sets stop_search to 1 when input is waiting; returns 1 when the move's time
// budget is used up.
int check_input_and_time();

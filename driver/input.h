// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's own bounded line reader on standard input, the non-blocking
// test for waiting input, the lines read while searching, and the
// centisecond and millisecond clocks.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/context.h"

extern int input_fd;          // descriptor the reader and the poll use (standard input)
extern int input_initialized; // the one-time probe of the input has been done
extern int input_is_pipe;     // 1 when the input is not a terminal
extern int search_start_cs;   // clock reading when the engine's turn began

// Results of the line readers besides a count of characters.
constexpr int INPUT_END = -1;            // the input has ended: no line
constexpr int INPUT_LINE_TOO_LONG = -2;  // a line too long for the buffer was read and discarded

// Reads one line into out (at most size - 1 characters, the newline included
// when it fits, always terminated); a longer line is split and its rest is
// the next line (version 1 reads its lines this way). Returns the number of
// characters, or INPUT_END.
int read_input_line(char* out, int size);
// Reads one whole line into out the same way, but a line of more than
// size - 1 characters (its newline counted) is read to its end and
// discarded: INPUT_LINE_TOO_LONG, with out holding its first size - 1
// characters. Nothing of it is left to be read as another line. Returns the
// number of characters, or INPUT_END.
int read_whole_line(char* out, int size);

// The longest line, in characters with its newline, that the front end
// reads whole (the size - 1 of its read_whole_line); 0 for version 1, whose
// lines are split. While a search runs, a longer line waiting is kept in the
// queue only as its first input_line_limit characters and its newline (the
// reader discards it anyway), so no line fills the queue, and the classifier
// is shown an empty line ("\n") in its place: none of its text is a
// command. At most MAX_INPUT_LINE_LIMIT, which holds a "position fen"
// command with the moves of the longest game the engine keeps (six
// characters a move at most, " e7e8q").
constexpr int LONGEST_MOVE_WORD = 6;
constexpr int POSITION_COMMAND_ROOM = 256;  // "position fen", the FEN and "moves"
constexpr int MAX_INPUT_LINE_LIMIT = 131071;
static_assert(MAX_INPUT_LINE_LIMIT >= POSITION_COMMAND_ROOM + LONGEST_MOVE_WORD * GAME_PLY_LIMIT,
              "a UCI line holds the longest game");
extern int input_line_limit;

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
// Wall clock in milliseconds (a steady clock that does not wrap); only
// differences are used. UCI reports its times with it; the search and
// version 1 keep the centisecond clock.
int64_t now_millis();
// 0 when no input is waiting; a positive count when a line is buffered,
// bytes are waiting, or the input has ended. Never reads or blocks.
unsigned input_waiting();
// Takes in what input waits as a search begins, without blocking, and notes
// how much it is: in version 1 a line that came with the move waits for the
// move, while input that arrives during the first iteration ends it.
void note_input_at_search_start();
// The poll the front ends give the search (SearchContext::poll). Without a
// classifier (version 1) it sets ctx.stop_search to STOP_NOW whenever input
// is waiting, reading nothing. With one, it takes the complete lines waiting
// (see below) and sets ctx.stop_search to STOP_NOW when one of them stops
// the search. Returns true when budget is used up, the hard limit
// ctx.time_limit or the deadline ctx.deadline is reached, or ctx.node_count
// has reached ctx.node_limit.
// The first iteration is no more than a search must do for a move worth
// playing: the budget and the hard limit do not end it, and false is
// returned. It ends (the stop flag STOP_NOW) at the deadline, at a line the
// classifier stops on, and in version 1 at a waiting "quit" or "exit" line,
// at the end of the input, or at input that has arrived since the search
// began.
bool poll_input_and_time(SearchContext& ctx, int budget);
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
// buffer. When the input has ended the search is stopped so the lines get
// read. When the buffer is full, nothing more is read until the search is
// over: the rest waits in the system's pipe, and the search goes on to its
// limits, except one that has none (search_unbounded), which could then
// never see the line that ends it: that search is stopped. read_input_line
// hands out the queued lines first, in their order, then the input that
// follows.
//
// Version 2, for example, installs one that stops on "?", "result", "new",
// "force", "quit" (and in analysis "exit", moves, "setboard", "undo", "new"),
// answers "ping N" and "." at once, and defers everything else:
//   search_input_classifier = version2_classifier;
enum InputVerdict { INPUT_STOP, INPUT_ANSWERED, INPUT_DEFER };
using InputClassifier = InputVerdict (*)(const char* line);
constexpr int CLASSIFIED_LINE_SIZE = 256;
extern InputClassifier search_input_classifier;  // nullptr: version 1, waiting input stops the search unread
// Set by a classifier to hold the search where it is (version 2's "pause"):
// while it is set, the poll blocks for more input and classifies each line
// as it comes instead of returning to the search, until the classifier
// clears it or a line stops the search. A full buffer or the end of the
// input stops the search as always.
extern int search_held;

// The hard time limit of the engine's moves in a game (version 2 sets it
// from its clock), in centiseconds since search_start_cs.
extern int search_time_limit;  // NO_TIME_LIMIT for none
// The end of the clock the interface gave (less the time a move takes to
// reach it), in centiseconds since search_start_cs; NO_TIME_LIMIT for none.
// No search of the game runs past it, its first iteration included. A front
// end sets it with the clock it is told.
extern int search_deadline;
extern int search_unbounded;          // 1 while a search runs that only a line can end (no time, node or depth limit)

// Blocks until input arrives that would stop a search (a line classified
// INPUT_STOP or the end of input) and returns true, classifying lines as the
// poll does meanwhile. For a search that must not end on its own ("go
// infinite") and has: it waits for "stop" or "quit". Returns false at once
// when the queue is full of lines that do not stop a search: the line that
// does cannot be seen before they are read.
bool wait_for_stopping_input();

// Puts line (at most INPUT_LINE_QUEUE_SIZE - 1 characters) back in front of
// the input, as the next line read_input_line gives. Used once, for the
// first line that chose the protocol. Returns 0 when it does not fit.
constexpr int INPUT_LINE_QUEUE_SIZE = 256;
int unread_input_line(const char* line);

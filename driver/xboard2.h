// SPDX-License-Identifier: GPL-3.0-or-later
// xboard protocol version 2: switched on by "protover N" with N >= 2 and kept
// for the rest of the process. Its own command interpreter, the sorting of
// lines that arrive during a search, the time limits of "level", "st" and
// "time", and analysis mode.
#pragma once

#include "driver/input.h"

// Switches to version 2 and answers the feature line (also when "protover"
// is repeated in version 2).
void start_xboard2();

// Interprets one line of version 2 (its newline may be included). Returns
// COMMAND_QUIT for "quit" and COMMAND_DONE otherwise: every line goes back to
// the main loop, which then takes the engine's turn or the analysis when due.
int xboard2_line(const char* line);

// The error line for a line longer than the interpreter takes (start holds
// its first characters); the line is not acted on. Returns COMMAND_DONE.
int xboard2_line_too_long(const char* start);

// Sorts a line read during a search (the search-line hook of the input):
// "?", "result", "new", "force" and "quit" stop the engine's own search and
// the last four cancel its move; "." is answered (ignored) at once; the rest
// waits for the move, "ping" included, so that "pong" follows the move.
// "pause" holds the search where it is until "resume" (a stopping line ends
// the pause too), and the time of the pause is not counted. In
// analysis "." and "ping" are answered at once and every other line stops
// the search, which starts again once the line is done (unless it was "exit").
InputVerdict xboard2_search_line(const char* line);

// Analysis mode is on and its search of the current position has not run to
// its end: the main loop then calls analyze_position.
bool analysis_due();
// "pause" has come and "resume" not yet: the main loop starts neither the
// engine's turn nor the analysis.
bool xboard2_paused();
// Back to version 1 with every version-2 setting cleared (fuzzers and tests
// that run many sessions in one process).
void reset_xboard2();
// An unlimited search of the current position that prints thinking lines
// and plays nothing; it ends when a line stops it (or at the depth limit).
void analyze_position();

// The budget (and hard limit) of "st": the time less a reserve of a fifth,
// at most 50 centiseconds.
int st_budget(int st_centis);

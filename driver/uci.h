// SPDX-License-Identifier: GPL-3.0-or-later
// The UCI front end: the same engine driven by a UCI interface. The
// interface keeps the game; every search starts from its "position" command.
#pragma once

#include "driver/input.h"

// A line of at most UCI_LINE_SIZE - 1 characters is read; a longer one is
// discarded whole. A "position fen ... moves" line of the longest game the
// rules allow (under 6000 half-moves of five characters) fits twice over.
constexpr int UCI_LINE_SIZE = MAX_INPUT_LINE_LIMIT + 1;

// Reads and answers UCI commands until "quit" or the end of the input;
// returns the process exit code. Installs the UCI input classifier and the
// UCI report for the rest of the process.
int uci_loop();

// Classifies a line that arrives while searching: "isready" is answered at
// once, "stop" and "quit" end the search, everything else waits for it.
InputVerdict uci_classify_input(const char* line);

// The "info" line for a report of the search at depth.
void uci_report_iteration(SearchContext& ctx, int depth, int score);

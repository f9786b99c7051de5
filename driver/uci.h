// SPDX-License-Identifier: GPL-3.0-or-later
// The UCI front end: the same engine driven by a UCI interface. The
// interface keeps the game; every search starts from its "position" command.
#pragma once

#include "driver/input.h"

constexpr int UCI_LINE_SIZE = 16384;  // a "position ... moves" line of the longest game fits

// Reads and answers UCI commands until "quit" or the end of the input;
// returns the process exit code. Installs the UCI input classifier and the
// UCI report for the rest of the process.
int uci_loop();

// Classifies a line that arrives while searching: "isready" is answered at
// once, "stop" and "quit" end the search, everything else waits for it.
InputVerdict uci_classify_input(const char* line);

// The "info" line for a report of the search at depth.
void uci_report_iteration(int depth, int score);

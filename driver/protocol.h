// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol the interface speaks, chosen by what it sends: a first line
// "uci" (blank lines before it aside) selects UCI, a "protover N" with N >= 2 selects xboard version 2, and
// any other interface keeps the xboard version-1 behaviour. The choice holds
// for the rest of the process.
#pragma once

enum Protocol { PROTOCOL_XBOARD_1, PROTOCOL_XBOARD_2, PROTOCOL_UCI };

extern int protocol;  // a Protocol value; PROTOCOL_XBOARD_1 until the interface asks otherwise

// Reads the first input line that is not blank and chooses the protocol by
// it: "uci" selects PROTOCOL_UCI, anything else leaves the choice to the
// xboard interpreter. The line is put back, so the front end that runs still
// reads it first; the blank lines before it are dropped (the interpreter
// reads them without a word).
void choose_protocol();

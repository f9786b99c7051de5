// The protocol the interface speaks, chosen by what it sends: a first line
// "uci" selects UCI, a "protover N" with N >= 2 selects xboard version 2, and
// any other interface keeps the xboard version-1 behaviour. The choice holds
// for the rest of the process.
#pragma once

enum Protocol { PROTOCOL_XBOARD_1, PROTOCOL_XBOARD_2, PROTOCOL_UCI };

extern int protocol;  // a Protocol value; PROTOCOL_XBOARD_1 until the interface asks otherwise

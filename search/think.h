// Iterative deepening, the choice and announcement of the engine's move, and
// the draw tests after it.
#pragma once

extern int failed_high;     // this iteration failed high and was searched again
extern int failed_low;      // this iteration failed low and was searched again
extern int mate_announced;  // the forced-mate kibitz was given in this game

// One engine move; returns 0 or a result code.
int think();
// Announces and makes move_list[0][index]; returns 1.
int play_engine_move(int index);

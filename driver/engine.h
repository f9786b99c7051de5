// Start-up, a new game, the main loop and the result lines.
#pragma once

// The engine's turn in the current position has ended without a move (the
// engine is mated or stalemated, or the game has reached its length limit)
// and the result was announced. Cleared whenever the position changes (a
// move, a take-back, "new", an edit); while it is set the main loop reads
// input instead of taking the same turn again.
extern int engine_turn_concluded;

int init_engine();
void new_game();
void announce_result(int code);
// Alternates between the engine's turn and the interpreter; returns the
// process exit code.
int main_loop();

// Start-up, a new game, the main loop and the result lines.
#pragma once

int init_engine();
void new_game();
void announce_result(int code);
// Alternates between the engine's turn and the interpreter; returns the
// process exit code.
int main_loop();

// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "eval/phase.h"
int game_phase; const int corner_squares_a[12] = {}; const int corner_squares_b[12] = {}; int detect_phase() { return 0; }

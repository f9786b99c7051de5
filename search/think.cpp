// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "search/think.h"
int failed_high; int failed_low; int mate_announced; int think() { return 0; } int play_engine_move(int) { return 1; }

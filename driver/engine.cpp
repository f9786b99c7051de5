// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "driver/engine.h"
int init_engine() { return 1; } void new_game() {} void announce_result(int) {} int main_loop() { return 1; }

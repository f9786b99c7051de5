// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "tools/dev.h"
int dev_perft(int, char**) { return 1; } int dev_divide(int, char**) { return 1; }

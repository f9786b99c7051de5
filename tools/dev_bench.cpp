// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "tools/dev.h"
int dev_bench(int, char**) { return 1; }

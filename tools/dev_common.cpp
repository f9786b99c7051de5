// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "tools/dev.h"
void dev_init(long long) {}

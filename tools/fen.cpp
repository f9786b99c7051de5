// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "tools/fen.h"
int load_fen(const char*) { return 0; }

// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "search/quiesce.h"
int quiescence(int alpha, int) { return alpha; }

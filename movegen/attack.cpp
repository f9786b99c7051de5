// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "movegen/attack.h"
int scan_ray(int, int, int, int, int) { return 0; } int attacked_by_white(int) { return 0; } int attacked_by_black(int) { return 0; } int is_attacked(int, int) { return 0; }

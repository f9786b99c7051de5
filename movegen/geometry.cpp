// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "movegen/geometry.h"
int ray[64][8][9]; int king_targets[64][9]; int knight_targets[64][9]; void init_knight_targets() {} void init_king_targets() {} void init_rays() {}

// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "movegen/movegen.h"
Move move_list[MAX_PLY][MAX_MOVES]; int move_score[MAX_PLY][MAX_MOVES];
int generate_white_moves(Move*, int*, uint64_t) { return 0; } int generate_black_moves(Move*, int*, uint64_t) { return 0; }
int generate_white_captures(Move*, int*) { return 0; } int generate_black_captures(Move*, int*) { return 0; }
int generate_moves(Move*, int*, uint64_t, int) { return 0; } int generate_captures(Move*, int*, int) { return 0; } int generate_legal_moves(Move*, int*, int) { return 0; }

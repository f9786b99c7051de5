// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "search/ordering.h"
Move killer[MAX_PLY]; int history[64][64]; Move pv[MAX_PLY][MAX_PLY]; int pv_length[MAX_PLY];
void score_moves(int, const Move*, int*, uint64_t, int) {} void score_captures(int, const Move*, int*) {} int pick_best_move(int*, int) { return 0; } void update_pv(Move, int) {} void clear_search_tables() {}

// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "search/search.h"
int search_ply; long long node_count; long long next_poll_nodes; int best_move_changed; int search(int alpha, int, int) { return alpha; }

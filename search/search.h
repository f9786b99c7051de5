// The depth-limited fail-hard alpha-beta search run once per iteration.
#pragma once

extern int search_ply;          // distance of the current node from the root
extern long long node_count;    // nodes counted by both searches in this think
extern long long next_poll_nodes;  // node count at which the next poll is due
extern int best_move_changed;   // a root move other than the first became best in this iteration

int search(int alpha, int beta, int depth);

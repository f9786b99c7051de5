// Move ordering scores, the move picker, and the killer, history and
// principal-variation tables.
#pragma once

#include <cstdint>

#include "board/board.h"

extern Move killer[MAX_PLY];            // move that last caused a beta cutoff at each search ply
extern int history[64][64];             // [to][from]: depth sums of moves that raised alpha
extern Move pv[MAX_PLY][MAX_PLY];       // triangular: row r holds the line below the node at ply r
extern int pv_length[MAX_PLY];          // one past the last column of each row; row r empty when r

void score_moves(int count, const Move* moves, int* scores, uint64_t key, int side);
void score_captures(int count, const Move* moves, int* scores);
// Index of the highest-scored move not yet picked (the first of equal scores);
// marks it picked, so count calls return every index once.
int pick_best_move(int* scores, int count);
// Ceiling of a history entry: keeps every ordering score inside an int.
constexpr int HISTORY_LIMIT = 1 << 30;
// Adds depth to history[m.to][m.from], stopping at HISTORY_LIMIT.
void add_history(Move m, int depth);
void update_pv(Move move, int ply);
// Clears killer, history, pv and pv_length (position set-up).
void clear_search_tables();

// Move ordering scores, the move picker, and the killer, history and
// principal-variation tables.
#pragma once

#include <cstdint>

#include "board/board.h"

extern Move killer[MAX_PLY];            // move that last caused a beta cutoff at each search ply
// Depth sums of moves that raised alpha, at history_index(from, to).
extern int history[64 << 8];
extern Move pv[MAX_PLY][MAX_PLY];       // triangular: row r holds the line below the node at ply r
extern int pv_length[MAX_PLY];          // one past the last column of each row; row r empty when r

// The history entry of a move: (to << 8) | from, which is the move's first
// two bytes (from, then to) read as one little-endian number.
constexpr int history_index(int from, int to) { return (to << 8) | from; }

// Each scorer writes the ordering score of every move and returns the index
// of the first highest score (0 for an empty list).
int score_moves(int count, const Move* moves, int* scores, uint64_t key, int side);
int score_captures(int count, const Move* moves, int* scores);
// Index of the highest-scored move not yet picked (the first of equal scores);
// marks it picked, so count calls return every index once.
int pick_best_move(int* scores, int count);

// Hands out the moves of one node in pick_best_move's order (best score
// first, ties in list order) for scores above INT_MIN. The first picks scan
// the list, as most cut-offs come at the first move or two; the rest comes
// from one stable sort of the moves left.
class MovePicker {
public:
    // A list holds at most MAX_MOVES moves; first is the index of its first
    // highest score, as the scorers return it.
    MovePicker(int* scores, int count, int first)
        : scores_(scores), count_(count < MAX_MOVES ? count : MAX_MOVES), first_(first) {}
    // Index of the next move; call at most count times.
    int next();

private:
    static constexpr int LAZY_PICKS = 5;
    int* scores_;
    int count_;
    int first_;
    int picked_ = 0;
    // After the lazy picks: from the second slot on, (score << 8) |
    // (255 - index) of the others, highest first, so ties keep list order.
    int64_t sorted_[MAX_MOVES + 1];
};
// Ceiling of a history entry: keeps every ordering score inside an int.
constexpr int HISTORY_LIMIT = 1 << 30;
// Adds depth to the move's history entry, stopping at HISTORY_LIMIT.
void add_history(Move m, int depth);
void update_pv(Move move, int ply);
// Clears killer, history, pv and pv_length (position set-up).
void clear_search_tables();

// SPDX-License-Identifier: GPL-3.0-or-later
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
// The moves of the node at search_ply, with its hash move (nullptr: none).
int score_node_moves(int count, const Move* moves, int* scores, const Move* hash_move);
// The same with the hash move the table holds for key (side to move side).
int score_moves(int count, const Move* moves, int* scores, uint64_t key, int side);
// Whether m, a generated move and the hash move of the node at search_ply,
// scores above every other move the position could have, so that the picker
// hands it out first: proved from the most history and bonuses another move
// can get. False also where that does not prove it.
bool hash_move_scored_first(const Move& m);
// Whether score, the highest score_node_moves gives the captures and
// promotions of the node at search_ply without a hash move, is above every
// score its other moves could get, so that the picker hands that move out
// first.
bool tactical_move_scored_first(int score);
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
    // Starts again on the list of the same scores, count moves long with its
    // first highest at first (for a list scored after the picker was made).
    void start(int count, int first) {
        count_ = count < MAX_MOVES ? count : MAX_MOVES;
        first_ = first;
        picked_ = 0;
    }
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
// Clears the history (each search for a move). The history is written only here and in
// add_history, which keep the bound hash_move_scored_first reads.
void clear_history();
// A history window lets a node score its moves with the history as it was
// when the window opened, after a search that changed it. Windows nest;
// open returns false when the journal has no room for one more (*outer gets
// what close needs). swap exchanges the history for the one at the
// innermost window's opening, and back when called again. Close the
// innermost window first.
bool open_history_window(int* outer);
void swap_history_window();
void close_history_window(int outer);
void update_pv(Move move, int ply);
// How many of the first count moves of line (at most MAX_PLY) can be played
// one after another from the current position, each a legal move of the side
// to move with the piece its record names; the position is left as it was.
// The rows of pv may hold moves of other lines (the ordering reads them as
// they are): what is shown of a line is what this finds playable.
int playable_line_length(const Move* line, int count);
// Clears killer, history, pv and pv_length (position set-up).
void clear_search_tables();

// Pseudo-legal moves, captures and legal moves of one side, in a fixed order.
#pragma once

#include <cstdint>

#include "board/board.h"

extern Move move_list[MAX_PLY][MAX_MOVES];  // working move list of each search ply (row 0 also for input and book)
extern int move_score[MAX_PLY][MAX_MOVES];  // ordering scores parallel to move_list

// Each generator writes from index 0 and returns the count. A position that
// would yield more than MAX_MOVES moves (only edited positions can) keeps the
// first MAX_MOVES in generation order.
int generate_white_moves(Move* list, int* scores, uint64_t key);
int generate_black_moves(Move* list, int* scores, uint64_t key);
int generate_white_captures(Move* list, int* scores);
int generate_black_captures(Move* list, int* scores);

int generate_moves(Move* list, int* scores, uint64_t key, int side);
// The moves of generate_moves without their ordering scores, for counting
// (perft), where the order of trying them does not matter.
int generate_unscored_moves(Move* list, int side);
int generate_captures(Move* list, int* scores, int side);
int generate_legal_moves(Move* list, int* scores, int side);

struct PieceSets;
// generate_moves from the piece sets of the current board, for a caller that
// has collected them anyway (the main search).
int generate_moves_in(Move* list, int* scores, uint64_t key, int side, const PieceSets& sets);
// generate_captures from the piece sets of the current board, for a caller
// that has collected them anyway (the quiescence search).
int generate_captures_in(Move* list, int* scores, int side, const PieceSets& sets);
// generate_unscored_moves from the piece sets of the current board.
int generate_unscored_moves_in(Move* list, int side, const PieceSets& sets);

// Drops from the first count moves of side those that leave its king
// attacked (attacked_after_move_in on sets, the piece sets of the current
// board), keeping the order and moving the scores along; returns the number
// kept. The searches use it where most moves are illegal: in check.
int keep_legal_moves(Move* list, int* scores, int count, int side, const PieceSets& sets);

// generate_moves_in followed by keep_legal_moves, in one pass for a side in
// check: beside king moves and en passant, a move that neither takes nor
// blocks the checker is not written at all. Returns the number kept, the
// same moves with the same scores in the same order; *generated gets the
// count generate_moves_in would have returned.
int generate_evasions_in(Move* list, int* scores, uint64_t key, int side, const PieceSets& sets, int* generated);

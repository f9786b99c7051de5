// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "board/board.h"
int promotion_piece[PROMOTION_TABLE_SIZE]; void init_promotion_table() {} void make_move(Move) {} void unmake_move() {}

// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "board/board.h"
int board[64]; int king_square[2]; int side_to_move; int engine_side; int game_ply; int root_ply;
int castle_word[HISTORY_SIZE]; static Move slots[HISTORY_SIZE + 1]; Move* const move_history = slots + 1;
uint64_t key_history[HISTORY_SIZE]; const int initial_board[64] = {};
const char piece_chars[16] = " pnbrqk\0.PNBRQK"; static const int pv_tab[13] = {}; const int* const piece_value = pv_tab + 6;
void setup_position() {} void clear_board() {} void print_board() {}

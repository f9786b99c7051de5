// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "book/book.h"
BookEntry book_moves[BOOK_MAX_PLIES][BOOK_MAX_LINES]; int book_line_count; int book_line_alive[BOOK_MAX_LINES]; int in_book; int book_side;
void load_book() {} void filter_book_lines() {} void play_book_move() {} void print_book_moves() {}

// Opening book: "white.bin" and "black.bin" in the working directory.
#pragma once

#include <cstdint>

constexpr int BOOK_MAX_LINES = 3000;
constexpr int BOOK_MAX_PLIES = 60;
constexpr int BOOK_MAX_LINE_MOVES = 900;

struct BookEntry {
    int8_t from;  // 64 or more: end marker, the line ended before this ply
    int8_t to;
};

extern BookEntry book_moves[BOOK_MAX_PLIES][BOOK_MAX_LINES];  // [ply][line]
extern int book_line_count;                 // lines loaded, 0..BOOK_MAX_LINES
extern int book_line_alive[BOOK_MAX_LINES]; // 1 while a line agrees with the game so far
extern int in_book;                         // the engine still uses the book in this game
extern int book_side;                       // side whose file is loaded; -1 for none this game

void load_book();
void filter_book_lines();
void play_book_move();
void print_book_moves();

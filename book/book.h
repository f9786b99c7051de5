// SPDX-License-Identifier: GPL-3.0-or-later
// Opening book: "white.bin" and "black.bin" in the working directory.
//
// A book is a list of lines of half-moves from the start position. The file
// is a sequence of lines, each a run of (from, to) byte pairs closed by one
// terminator byte 0x40..0x7F; a from byte of 0x80 or more is no terminator
// (its pair simply matches no move). The table keeps the first
// BOOK_MAX_PLIES moves of each line, organised ply by ply.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/move.h"

constexpr int BOOK_MAX_LINES = 3000;
constexpr int BOOK_MAX_PLIES = 60;
constexpr int BOOK_MAX_LINE_MOVES = 900;

struct BookEntry {
    int8_t from;  // 64 or more: end marker, the line ended before this ply
    int8_t to;
};

// The book of the engine's side and how the game stands in it.
struct OpeningBook {
    BookEntry book_moves[BOOK_MAX_PLIES][BOOK_MAX_LINES];  // [ply][line]; entries past a line's end are stale
    int book_line_count;                  // lines loaded, 0..BOOK_MAX_LINES
    int book_line_alive[BOOK_MAX_LINES];  // 1 while a line agrees with the game so far
    int in_book;                          // the engine still uses the book in this game
    int book_side;                        // side whose file is loaded; -1 for none this game
    int line_shown[BOOK_MAX_LINES];       // "bk": the line's row has been printed
    int alive_index[BOOK_MAX_LINES];      // choose_book_move: the alive lines in order
};

extern OpeningBook book;

// Loads the file of side (the side the engine plays) and filters it against
// the game.
void load_book(int side);
// Reads book lines from an open file into the table and sets
// book_line_count (the reading part of load_book; no filtering).
void load_book_from(FILE* file);
// Entry (ply, line) is an end marker (every ply from BOOK_MAX_PLIES on is one).
bool book_entry_ends_line(int ply, int line);
void filter_book_lines();
// Picks a move of a surviving line at random: 1 with the move in out (not
// made, nothing printed), or 0 with book.in_book cleared when the book has none.
int choose_book_move(Move* out);
// The "bk" listing: an empty line, the rows, an empty line. Without the
// leading empty line (version 2, where an empty line ends the listing) the
// closing one is printed even when there is nothing to list.
void print_book_moves(bool leading_empty_line = true);

// SPDX-License-Identifier: GPL-3.0-or-later
// Opening book: loading the file of the engine's colour, following the game
// through its lines, choosing book moves and listing them.
#include "book/book.h"

#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "board/notation.h"
#include "board/random.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/hash.h"

OpeningBook book;

namespace {

constexpr int END_MARKER_MIN = 64;  // a from byte (signed) of at least this ends a line


bool is_terminator(int byte) { return static_cast<int8_t>(byte) >= END_MARKER_MIN; }

// Reads one line into column line of the table. True when the line is
// complete: its terminator was read, or it holds BOOK_MAX_LINE_MOVES pairs.
// The end of the file or a read error inside the line leaves it incomplete.
bool read_book_line(FILE* file, int line) {
    for (int pairs = 0; pairs < BOOK_MAX_LINE_MOVES; pairs++) {
        const int from = std::getc(file);
        if (from == EOF) return false;
        if (is_terminator(from)) {
            if (pairs < BOOK_MAX_PLIES) book.book_moves[pairs][line] = {static_cast<int8_t>(from), 0};
            return true;
        }
        const int to = std::getc(file);
        if (to == EOF) return false;
        if (pairs < BOOK_MAX_PLIES) book.book_moves[pairs][line] = {static_cast<int8_t>(from), static_cast<int8_t>(to)};
    }
    return true;
}

bool same_entry(int ply, int a, int b) {
    return book.book_moves[ply][a].from == book.book_moves[ply][b].from && book.book_moves[ply][a].to == book.book_moves[ply][b].to;
}

// File letter and rank number of a book byte. Bytes that are no square (a
// from byte of 0x80 and more, any to byte) still print as some two characters
// and a number; they come from the file and index nothing.
void print_entry_square(int square) { std::printf("%c%d", 'a' + square % 8, square / 8 + 1); }

void print_entry(int ply, int line) {
    std::printf("   ");
    print_entry_square(book.book_moves[ply][line].from);
    print_entry_square(book.book_moves[ply][line].to);
}

}  // namespace

bool book_entry_ends_line(int ply, int line) {
    return ply >= BOOK_MAX_PLIES || book.book_moves[ply][line].from >= END_MARKER_MIN;
}

void load_book_from(FILE* file) {
    // A line cut off by the end of the file (or by a read error) is not
    // counted; the complete lines before it stay.
    int count = 0;
    while (count < BOOK_MAX_LINES && read_book_line(file, count)) count++;
    book.book_line_count = count;
}

void load_book(int side) {
    book.book_side = side;
    book.book_line_count = 0;
    // Only a regular file is a book. The open does not block (a FIFO without
    // a writer would), and anything else (a FIFO, a device, a directory)
    // counts as no book; reads from a regular file never block.
    FILE* file = platform_open_regular_file(side == WHITE ? "white.bin" : "black.bin");
    if (file == nullptr) return;
    load_book_from(file);
    std::fclose(file);
    filter_book_lines();
}

void filter_book_lines() {
    book.in_book = 1;
    for (int j = 0; j < book.book_line_count; j++) book.book_line_alive[j] = 1;
    for (int p = 0; p < pos.game_ply; p++) {
        // No line reaches this far: every line is left, and a long game's
        // later moves need no look.
        if (p >= BOOK_MAX_PLIES) {
            for (int j = 0; j < book.book_line_count; j++) book.book_line_alive[j] = 0;
            break;
        }
        const Move m = pos.move_history[p];
        for (int j = 0; j < book.book_line_count; j++) {
            if (book.book_moves[p][j].from != m.from || book.book_moves[p][j].to != m.to) book.book_line_alive[j] = 0;
        }
    }
}

int choose_book_move(Move* out) {
    const int n = generate_legal_moves(move_list[0], pos.side_to_move);

    int k = 0;
    for (int j = 0; j < book.book_line_count; j++)
        if (book.book_line_alive[j]) book.alive_index[k++] = j;
    if (book.book_line_count == 0 || k == 0) {
        book.in_book = 0;
        return 0;
    }

    // Uniform over the surviving lines, not over distinct moves.
    const int j = book.alive_index[next_random() % k];
    if (book_entry_ends_line(pos.game_ply, j)) {
        book.in_book = 0;
        return 0;
    }
    const BookEntry e = book.book_moves[pos.game_ply][j];
    int index = -1;
    for (int i = 0; i < n && index < 0; i++)
        if (move_list[0][i].to == e.to && move_list[0][i].from == e.from) index = i;
    if (index < 0) {
        book.in_book = 0;
        return 0;
    }
    *out = move_list[0][index];
    return 1;
}

void print_book_moves(bool leading_empty_line) {
    if (leading_empty_line) std::printf("\n");
    if (!book.in_book || pos.game_ply < 1) {
        if (!leading_empty_line) std::printf("\n");
        std::fflush(stdout);
        return;
    }

    const int ply = pos.game_ply;
    for (int j = 0; j < book.book_line_count; j++) book.line_shown[j] = 0;
    for (int i = 0; i < book.book_line_count; i++) {
        if (book.line_shown[i] || !book.book_line_alive[i]) continue;
        if (book_entry_ends_line(ply, i)) continue;
        print_entry(ply, i);
        if (book_entry_ends_line(ply + 1, i)) {
            std::printf("     1\n");
            continue;
        }
        print_entry(ply + 1, i);
        std::printf("     ");

        // The rows group the lines that go on with the same move and reply.
        int count = 0;
        for (int j = i; j < book.book_line_count; j++) {
            if (!book.book_line_alive[j] || !same_entry(ply, j, i) || !same_entry(ply + 1, j, i)) continue;
            book.line_shown[j] = 1;
            count++;
        }
        std::printf("%d\n", count);
    }
    std::printf("\n");
    std::fflush(stdout);
}

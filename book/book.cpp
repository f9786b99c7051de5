// SPDX-License-Identifier: GPL-3.0-or-later
// Opening book: loading the file of the engine's colour, following the game
// through its lines, playing book moves and listing them.
#include "book/book.h"

#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "board/notation.h"
#include "board/random.h"
#include "driver/report.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/hash.h"

BookEntry book_moves[BOOK_MAX_PLIES][BOOK_MAX_LINES];
int book_line_count;
int book_line_alive[BOOK_MAX_LINES];
int in_book;
int book_side;

namespace {

constexpr int END_MARKER_MIN = 64;  // a from byte (signed) of at least this ends a line

int book_line_shown[BOOK_MAX_LINES];   // "bk": the line's row has been printed
int book_alive_index[BOOK_MAX_LINES];  // play_book_move: the alive lines in order

bool is_terminator(int byte) { return static_cast<int8_t>(byte) >= END_MARKER_MIN; }

// Reads one line into column line of the table. True when the line is
// complete: its terminator was read, or it holds BOOK_MAX_LINE_MOVES pairs.
// The end of the file or a read error inside the line leaves it incomplete.
bool read_book_line(FILE* file, int line) {
    for (int pairs = 0; pairs < BOOK_MAX_LINE_MOVES; pairs++) {
        const int from = std::getc(file);
        if (from == EOF) return false;
        if (is_terminator(from)) {
            if (pairs < BOOK_MAX_PLIES) book_moves[pairs][line] = {static_cast<int8_t>(from), 0};
            return true;
        }
        const int to = std::getc(file);
        if (to == EOF) return false;
        if (pairs < BOOK_MAX_PLIES) book_moves[pairs][line] = {static_cast<int8_t>(from), static_cast<int8_t>(to)};
    }
    return true;
}

bool same_entry(int ply, int a, int b) {
    return book_moves[ply][a].from == book_moves[ply][b].from && book_moves[ply][a].to == book_moves[ply][b].to;
}

// File letter and rank number of a book byte. Bytes that are no square (a
// from byte of 0x80 and more, any to byte) still print as some two characters
// and a number; they come from the file and index nothing.
void print_entry_square(int square) { std::printf("%c%d", 'a' + square % 8, square / 8 + 1); }

void print_entry(int ply, int line) {
    std::printf("   ");
    print_entry_square(book_moves[ply][line].from);
    print_entry_square(book_moves[ply][line].to);
}

}  // namespace

bool book_entry_ends_line(int ply, int line) {
    return ply >= BOOK_MAX_PLIES || book_moves[ply][line].from >= END_MARKER_MIN;
}

void load_book_from(FILE* file) {
    // A line cut off by the end of the file (or by a read error) is not
    // counted; the complete lines before it stay.
    int count = 0;
    while (count < BOOK_MAX_LINES && read_book_line(file, count)) count++;
    book_line_count = count;
}

void load_book() {
    book_side = engine_side;
    book_line_count = 0;
    // Only a regular file is a book. The open does not block (a FIFO without
    // a writer would), and anything else (a FIFO, a device, a directory)
    // counts as no book; reads from a regular file never block.
    FILE* file = platform_open_regular_file(engine_side == WHITE ? "white.bin" : "black.bin");
    if (file == nullptr) return;
    load_book_from(file);
    std::fclose(file);
    filter_book_lines();
}

void filter_book_lines() {
    in_book = 1;
    for (int j = 0; j < book_line_count; j++) book_line_alive[j] = 1;
    for (int p = 0; p < game_ply; p++) {
        const Move m = move_history[p];
        for (int j = 0; j < book_line_count; j++) {
            if (p >= BOOK_MAX_PLIES || book_moves[p][j].from != m.from || book_moves[p][j].to != m.to)
                book_line_alive[j] = 0;
        }
    }
}

int choose_book_move(Move* out) {
    const int n = generate_legal_moves(move_list[0], side_to_move);

    int k = 0;
    for (int j = 0; j < book_line_count; j++)
        if (book_line_alive[j]) book_alive_index[k++] = j;
    if (book_line_count == 0 || k == 0) {
        in_book = 0;
        return 0;
    }

    // Uniform over the surviving lines, not over distinct moves.
    const int j = book_alive_index[next_random() % k];
    if (book_entry_ends_line(game_ply, j)) {
        in_book = 0;
        return 0;
    }
    const BookEntry e = book_moves[game_ply][j];
    int index = -1;
    for (int i = 0; i < n && index < 0; i++)
        if (move_list[0][i].to == e.to && move_list[0][i].from == e.from) index = i;
    if (index < 0) {
        in_book = 0;
        return 0;
    }
    *out = move_list[0][index];
    return 1;
}

void play_book_move() {
    Move m;
    if (!choose_book_move(&m)) return;
    char text[8];
    format_move_coord(text, m);
    announce_engine_move(text);
    side_to_move ^= 1;
    make_move_recorded(m);
    filter_book_lines();
}

void print_book_moves(bool leading_empty_line) {
    if (leading_empty_line) std::printf("\n");
    if (!in_book || game_ply < 1) {
        if (!leading_empty_line) std::printf("\n");
        std::fflush(stdout);
        return;
    }

    const int ply = game_ply;
    for (int j = 0; j < book_line_count; j++) book_line_shown[j] = 0;
    for (int i = 0; i < book_line_count; i++) {
        if (book_line_shown[i] || !book_line_alive[i]) continue;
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
        for (int j = i; j < book_line_count; j++) {
            if (!book_line_alive[j] || !same_entry(ply, j, i) || !same_entry(ply + 1, j, i)) continue;
            book_line_shown[j] = 1;
            count++;
        }
        std::printf("%d\n", count);
    }
    std::printf("\n");
    std::fflush(stdout);
}

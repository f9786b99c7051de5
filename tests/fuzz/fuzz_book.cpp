// SPDX-License-Identifier: GPL-3.0-or-later
// Book loading of arbitrary file bytes, then filtering, playing and listing.
//
// The bytes are read through load_book_from as a book file. A reference
// reader of the file format (here, independent of the engine's) says which
// lines the table must hold. Then a game is played from the start position
// by the book for both sides, with "bk" listings, a take-back and a move off
// the book in between; every book move played must be the next move of a
// line that agrees with the whole game, the alive flags must match the
// reference, and the game must replay move by move.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "board/random.h"
#include "book/book.h"
#include "driver/engine.h"
#include "driver/options.h"
#include "oracle/differential.h"
#include "fuzz_check.h"
#include "movegen/movegen.h"

namespace {

struct RefLine {
    std::vector<BookEntry> pairs;  // every pair read (at most BOOK_MAX_LINE_MOVES)
    bool terminated;               // ended by its terminator byte
    int8_t terminator;
};

bool is_terminator(uint8_t byte) { return static_cast<int8_t>(byte) >= 64; }

// The file format: lines of (from, to) pairs closed by one byte 0x40..0x7F,
// at most BOOK_MAX_LINE_MOVES pairs a line (then the line ends without one),
// at most BOOK_MAX_LINES lines; a line cut off by the end of the file is dropped.
std::vector<RefLine> read_reference(const uint8_t* data, size_t size) {
    std::vector<RefLine> lines;
    size_t i = 0;
    while (lines.size() < static_cast<size_t>(BOOK_MAX_LINES)) {
        RefLine line{{}, false, 0};
        bool complete = false;
        while (true) {
            if (line.pairs.size() == static_cast<size_t>(BOOK_MAX_LINE_MOVES)) {
                complete = true;
                break;
            }
            if (i >= size) break;
            if (is_terminator(data[i])) {
                line.terminated = true;
                line.terminator = static_cast<int8_t>(data[i]);
                i++;
                complete = true;
                break;
            }
            if (i + 1 >= size) break;
            line.pairs.push_back({static_cast<int8_t>(data[i]), static_cast<int8_t>(data[i + 1])});
            i += 2;
        }
        if (!complete) break;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<RefLine> reference;

void check_table() {
    FUZZ_CHECK(book.book_line_count == static_cast<int>(reference.size()));
    for (int j = 0; j < book.book_line_count; j++) {
        const RefLine& line = reference[j];
        const int kept = static_cast<int>(std::min<size_t>(line.pairs.size(), BOOK_MAX_PLIES));
        for (int p = 0; p < kept; p++) {
            FUZZ_CHECK(book.book_moves[p][j].from == line.pairs[p].from && book.book_moves[p][j].to == line.pairs[p].to);
            FUZZ_CHECK(!book_entry_ends_line(p, j));
        }
        if (kept < BOOK_MAX_PLIES) {
            if (line.terminated) FUZZ_CHECK(book.book_moves[kept][j].from == line.terminator);
            FUZZ_CHECK(book_entry_ends_line(kept, j) || !line.terminated);
        }
        FUZZ_CHECK(book_entry_ends_line(BOOK_MAX_PLIES, j));
    }
}

// Line j agrees with every move of the game so far.
bool agrees(int j) {
    const RefLine& line = reference[j];
    if (pos.game_ply > BOOK_MAX_PLIES || pos.game_ply > static_cast<int>(line.pairs.size())) return false;
    for (int p = 0; p < pos.game_ply; p++)
        if (line.pairs[p].from != static_cast<int8_t>(pos.move_history[p].from) ||
            line.pairs[p].to != static_cast<int8_t>(pos.move_history[p].to))
            return false;
    return true;
}

void check_alive() {
    FUZZ_CHECK(book.in_book == 1);
    for (int j = 0; j < book.book_line_count; j++) FUZZ_CHECK((book.book_line_alive[j] != 0) == agrees(j));
}

// One book move, if the book has one; false when the book was left.
bool book_move() {
    const int ply = pos.game_ply;
    const int side = pos.side_to_move;
    play_book_move();
    if (!book.in_book) {
        FUZZ_CHECK(pos.game_ply == ply && pos.side_to_move == side);
        return false;
    }
    FUZZ_CHECK(pos.game_ply == ply + 1 && pos.side_to_move == (side ^ 1));
    check_alive();
    // Some surviving line offered exactly this move (a line alive now agrees
    // with the whole game, the move just played included).
    bool offered = false;
    for (int j = 0; j < book.book_line_count && !offered; j++) offered = book.book_line_alive[j] != 0;
    FUZZ_CHECK(offered);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
    char arg0[] = "velmarch", arg1[] = "-h", arg2[] = "98304";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    parse_options(3, argv);
    if (!init_engine()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Entries past a line's end keep what an earlier load left: make that a
    // playable-looking move (e2e4), so that reading one would be seen.
    for (auto& row : book.book_moves)
        for (BookEntry& e : row) e = {E2, E4};

    reference = read_reference(data, size);
    // fmemopen refuses an empty buffer; an empty file is /dev/null.
    FILE* file = size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : std::fopen("/dev/null", "rb");
    if (file == nullptr) std::abort();
    load_book_from(file);
    std::fclose(file);
    check_table();

    new_game();
    engine_side = -1;
    filter_book_lines();
    check_alive();
    seed_random(static_cast<unsigned>(size));

    // Book moves for both sides, listing the book before each.
    for (int turn = 0; turn < BOOK_MAX_PLIES + 2; turn++) {
        print_book_moves();
        if (!book_move()) break;
    }
    // A take-back brings the lines of the shorter game back.
    if (pos.game_ply > 0) {
        unmake_move();
        filter_book_lines();
        check_alive();
        print_book_moves();
        book_move();
    }
    // A move off the book (the last legal move), then the book once more.
    if (game_move_allowed()) {
        const int count = generate_legal_moves(move_list[0], pos.side_to_move);
        if (count > 0) {
            make_move(move_list[0][count - 1]);
            filter_book_lines();
            check_alive();
            print_book_moves();
            book_move();
        }
    }
    fuzz::check_game_replays();
    FUZZ_CHECK(!fuzz::one_king_each_where_named() || oracle::engine_differs_from_oracle().empty());
    return 0;
}

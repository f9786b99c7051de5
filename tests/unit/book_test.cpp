// SPDX-License-Identifier: GPL-3.0-or-later
// The opening book: the file format, following the game through the lines,
// the choice of a book move and the "bk" listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/notation.h"
#include "board/random.h"
#include "book/book.h"
#include "driver_fixture.h"
#include "movegen/movegen.h"

namespace {

// Builds books as bytes in memory, plays moves against them and checks which lines stay alive,
// which move play_book_move() picks and what print_book_moves() lists. Coordinates such as e2e4
// become two bytes, from and to, and load() hands them to load_book_from() through a temporary
// stream. A line is alive while its moves match the game; filter_book_lines() works that out, so
// the tests call it after a load and again after a take-back. The tests share the global book and
// pos.
int square(const char* text) { return (text[1] - '1') * 8 + (text[0] - 'a'); }

std::string pairs(const std::vector<const char*>& moves) {
    std::string bytes;
    for (const char* m : moves) {
        bytes += static_cast<char>(square(m));
        bytes += static_cast<char>(square(m + 2));
    }
    return bytes;
}

// The terminator 0x40 is 64, one past h8 (63), so it cannot be mistaken for a from square: e2e4
// alone becomes 0C 1C 40.
std::string line(const std::vector<const char*>& moves) { return pairs(moves) + '\x40'; }

class BookTest : public DriverTest {
protected:
    void load(const std::string& bytes) {
        FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        // The stream stands at its end after the write and must go back to the start before it is
        // read.
        std::rewind(f);
        load_book_from(f);
        std::fclose(f);
    }
    bool entry_is(int ply, int j, const char* move) {
        return book.book_moves[ply][j].from == square(move) && book.book_moves[ply][j].to == square(move + 2);
    }
    // Plays a move of the game the way the interpreter does.
    void play(const char* text) {
        Move m{};
        ASSERT_TRUE(parse_move(text, &m)) << text;
        make_move(m);
        // Once in_book is 0 the lines are no longer updated here; a test that wants them followed
        // must set it again or call the filter itself.
        if (book.in_book) filter_book_lines();
    }
    std::string listing() {
        ::testing::internal::CaptureStdout();
        print_book_moves();
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(BookTest, LinesAndTerminators) {
    // Four lines: the third is a bare 0x7F and the last ends in 0x55, so values above 0x40 end a
    // line as well.
    load(line({"e2e4", "e7e5", "g1f3"}) + line({"d2d4"}) + std::string("\x7f", 1) + pairs({"c2c4"}) + "\x55");
    ASSERT_EQ(book.book_line_count, 4);
    EXPECT_TRUE(entry_is(0, 0, "e2e4"));
    EXPECT_TRUE(entry_is(2, 0, "g1f3"));
    EXPECT_TRUE(book_entry_ends_line(3, 0));
    EXPECT_EQ(book.book_moves[3][0].from, 0x40) << "the terminator is kept as the end marker";
    EXPECT_TRUE(entry_is(0, 1, "d2d4"));
    EXPECT_TRUE(book_entry_ends_line(1, 1));
    EXPECT_TRUE(book_entry_ends_line(0, 2)) << "a terminator alone is an empty line";
    EXPECT_TRUE(entry_is(0, 3, "c2c4"));
    EXPECT_EQ(book.book_moves[1][3].from, 0x55);
}

TEST_F(BookTest, HighBytesAndToBytesAreNoTerminators) {
    // 0x80 as a from byte and 0x40 as a to byte are read as a pair.
    load(std::string("\x80\x40", 2) + pairs({"e2e4"}) + std::string("\x0c\x41\x3f\x7f\x40", 5));
    // A terminator counts only in the place of a from byte. The 0x40, 0x41 and 0x7F before the end
    // stand in the place of a to byte, so the bytes form four pairs and one line, ended at ply 4.
    ASSERT_EQ(book.book_line_count, 1);
    // The byte is kept signed: 0x80 reads back as -128.
    EXPECT_EQ(book.book_moves[0][0].from, -128);
    EXPECT_EQ(book.book_moves[0][0].to, 0x40);
    EXPECT_FALSE(book_entry_ends_line(0, 0));
    EXPECT_TRUE(entry_is(1, 0, "e2e4"));
    EXPECT_EQ(book.book_moves[2][0].to, 0x41);
    EXPECT_EQ(book.book_moves[3][0].from, 0x3f);
    EXPECT_EQ(book.book_moves[3][0].to, 0x7f);
    EXPECT_TRUE(book_entry_ends_line(4, 0));
}

TEST_F(BookTest, CutOffLastLineIsDropped) {
    const std::string complete = line({"e2e4"});
    const struct {
        std::string tail;
        int count;
    } cases[] = {
        {"", 1}, {pairs({"d2d4"}), 1}, {std::string("\x0b", 1), 1}, {line({"d2d4"}), 2}, {std::string(2, '\x40'), 3},
    };
    // A missing terminator or half a pair adds nothing to the complete first line; two bare
    // terminators add two empty lines, 1 + 2 = 3.
    for (const auto& c : cases) {
        load(complete + c.tail);
        EXPECT_EQ(book.book_line_count, c.count) << c.tail.size();
    }
    // The last case left a count of 3, so 0 shows that a load starts the count afresh.
    load("");
    EXPECT_EQ(book.book_line_count, 0);
}

TEST_F(BookTest, LongLinesKeepSixtyPliesAndEndAtNineHundredPairs) {
    std::string seventy;
    for (int k = 0; k < 70; k++) seventy += pairs({k % 2 ? "g8f6" : "g1f3"});
    load(seventy + '\x40' + line({"a2a3"}));
    ASSERT_EQ(book.book_line_count, 2);
    EXPECT_TRUE(entry_is(59, 0, "g8f6"));
    // Plies 0 to 59 are kept and the end marker goes to index 60. The ten further pairs are read
    // but not stored; otherwise they would show up as the next line instead of a2a3.
    EXPECT_TRUE(book_entry_ends_line(60, 0));
    EXPECT_TRUE(entry_is(0, 1, "a2a3"));

    // 900 pairs make a complete line; the next byte begins the next line.
    std::string long_line;
    for (int k = 0; k < BOOK_MAX_LINE_MOVES; k++) long_line += pairs({"b1c3"});
    load(long_line + line({"h2h3"}) + long_line);
    ASSERT_EQ(book.book_line_count, 3);
    EXPECT_TRUE(entry_is(0, 1, "h2h3"));
    EXPECT_TRUE(entry_is(59, 2, "b1c3"));
    // One byte short of the full length and without a terminator, the line is still incomplete and
    // does not count.
    load(long_line.substr(0, long_line.size() - 1));
    EXPECT_EQ(book.book_line_count, 0);
}

TEST_F(BookTest, AtMostThreeThousandLines) {
    std::string many;
    for (int k = 0; k < 2999; k++) many += line({"e2e4"});
    load(many);
    EXPECT_EQ(book.book_line_count, 2999);
    // 3002 lines are offered: d2d4 is the 3000th, at index 2999, and the two after it are left
    // out.
    load(many + line({"d2d4"}) + line({"c2c4"}) + line({"g1f3"}));
    EXPECT_EQ(book.book_line_count, 3000);
    EXPECT_TRUE(entry_is(0, 2999, "d2d4"));
}

// A stream that fails after a number of bytes.
struct FailingSource {
    std::string bytes;
    size_t position = 0;
    size_t fail_at = 0;
};

// Read callback for fopencookie(): hands out bytes up to fail_at, then reports an error with -1
// and errno, where 0 would mean an ordinary end of file.
ssize_t failing_read(void* cookie, char* out, size_t size) {
    FailingSource* s = static_cast<FailingSource*>(cookie);
    if (s->position >= s->fail_at) {
        errno = EIO;
        return -1;
    }
    const size_t n = std::min({size, s->fail_at - s->position, s->bytes.size() - s->position});
    std::memcpy(out, s->bytes.data() + s->position, n);
    s->position += n;
    return static_cast<ssize_t>(n);
}

TEST_F(BookTest, ReadErrorCountsOnlyCompleteLines) {
    const std::string bytes = line({"e2e4", "e7e5"}) + line({"d2d4", "d7d5"}) + line({"c2c4"});
    // The error is tried at every offset, the last one being just after the final byte, where all
    // lines are complete but the stream still ends in an error.
    for (size_t fail_at = 0; fail_at <= bytes.size(); fail_at++) {
        FailingSource source{bytes, 0, fail_at};
        cookie_io_functions_t io{};
        io.read = failing_read;
        FILE* f = fopencookie(&source, "rb", io);
        ASSERT_NE(f, nullptr);
        load_book_from(f);
        std::fclose(f);
        // The lines take 5, 5 and 3 bytes, so they are complete at 5, 10 and 13. With fail_at 9
        // the second line has its moves but no terminator, and the count is 1.
        const int complete = (fail_at >= 5) + (fail_at >= 10) + (fail_at >= 13);
        EXPECT_EQ(book.book_line_count, complete) << "error after " << fail_at << " bytes";
    }
}

TEST_F(BookTest, FilterFollowsTheGameAndComesBackAfterATakeBack) {
    load(line({"e2e4", "e7e5"}) + line({"d2d4", "d7d5"}) + line({"e2e4", "c7c5"}) + line({"e2e4"}));
    // Cleared so that the 1 expected below can only come from the filter.
    book.in_book = 0;
    filter_book_lines();
    EXPECT_EQ(book.in_book, 1) << "the filter sets book.in_book";
    EXPECT_EQ(book.book_line_alive[0] + book.book_line_alive[1] + book.book_line_alive[2] + book.book_line_alive[3], 4);

    play("e2e4");
    EXPECT_EQ(book.book_line_alive[0], 1);
    EXPECT_EQ(book.book_line_alive[1], 0);
    EXPECT_EQ(book.book_line_alive[2], 1);
    EXPECT_EQ(book.book_line_alive[3], 1);
    play("e7e5");
    EXPECT_EQ(book.book_line_alive[0], 1);
    EXPECT_EQ(book.book_line_alive[2], 0);
    EXPECT_EQ(book.book_line_alive[3], 0) << "the line has ended";

    unmake_move();
    unmake_move();
    // Taking moves back does not touch the lines, so the filter is called by hand; it has to
    // revive dead lines, not only strike out more.
    filter_book_lines();
    EXPECT_EQ(book.book_line_alive[1], 1);
    EXPECT_EQ(book.book_line_alive[3], 1);
}

TEST_F(BookTest, PlayedMoveIsAnnouncedMadeAndFiltered) {
    load(line({"e2e4", "e7e5"}) + line({"d2d4", "d7d5"}) + line({"e2e4", "c7c5"}));
    filter_book_lines();
    int e4 = 0, d4 = 0;
    for (unsigned seed = 1; seed <= 300; seed++) {
        // Takes back the book move of the previous round while the loaded lines stay; the filter
        // then makes all three alive again.
        new_game();
        filter_book_lines();
        seed_random(seed);
        ::testing::internal::CaptureStdout();
        play_book_move();
        const std::string out = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(book.in_book, 1);
        ASSERT_EQ(pos.game_ply, 1);
        ASSERT_EQ(pos.side_to_move, BLACK);
        if (out == "1. ... e2e4 \n") {
            e4++;
            EXPECT_EQ(pos.board[E4], PAWN);
            EXPECT_EQ(book.book_line_alive[1], 0);
        } else {
            ASSERT_EQ(out, "1. ... d2d4 \n");
            d4++;
            EXPECT_EQ(pos.board[D4], PAWN);
            EXPECT_EQ(book.book_line_alive[0] + book.book_line_alive[2], 0);
        }
    }
    // Uniform over the lines: e2e4 begins two of the three.
    EXPECT_GT(e4, 150);
    EXPECT_GT(d4, 60);
}

TEST_F(BookTest, NoPlayableMoveLeavesTheBook) {
    const struct {
        std::string bytes;
        const char* why;
    } cases[] = {
        {"", "no lines"},
        {line({"e2e5"}), "not a legal move"},
        {std::string("\x8c\x1c\x40", 3), "a from byte of 0x8c is no square"},
        {std::string("\x0c\x9c\x40", 3), "a to byte of 0x9c is no square"},
        {std::string("\x40", 1), "the line ends at once"},
    };
    // 0x8C and 0x9C are e2 (0x0C) and e4 (0x1C) with the high bit set: were that bit masked off,
    // both cases would play a legal e2e4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        new_game();
        load(c.bytes);
        filter_book_lines();
        ::testing::internal::CaptureStdout();
        play_book_move();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(book.in_book, 0);
        EXPECT_EQ(pos.game_ply, 0);
        EXPECT_EQ(pos.side_to_move, WHITE);
    }
}

TEST_F(BookTest, NoLineReachesPlySixty) {
    // A line of 70 knight moves keeps 60; the game follows it to ply 60.
    const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string bytes;
    for (int k = 0; k < 70; k++) bytes += pairs({cycle[k % 4]});
    load(bytes + '\x40');
    filter_book_lines();
    // Four plies bring the knights home, so the cycle stays legal for any length and cycle[0] can
    // be played again at ply 60.
    for (int k = 0; k < 60; k++) play(cycle[k % 4]);
    ASSERT_EQ(pos.game_ply, 60);
    EXPECT_EQ(book.book_line_alive[0], 1);
    ::testing::internal::CaptureStdout();
    play_book_move();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(book.in_book, 0);
    // play_book_move() has just left the book, and play() would skip the filter without this.
    book.in_book = 1;
    play(cycle[0]);
    EXPECT_EQ(book.book_line_alive[0], 0);
}

TEST_F(BookTest, ListingRowsAndCounts) {
    load(line({"e2e4", "e7e5", "g1f3", "b8c6"}) + line({"e2e4", "e7e5", "g1f3", "b8c6"}) +
         line({"e2e4", "e7e5", "g1f3", "g8f6"}) + line({"e2e4", "e7e5", "f1c4"}) +
         line({"e2e4", "e7e5", "f1c4"}) + line({"d2d4", "d7d5", "g1f3", "b8c6"}) +
         line({"e2e4", "e7e5", "g1f3", "b8c6"}) + line({"e2e4", "e7e5"}));
    filter_book_lines();
    EXPECT_EQ(listing(), "\n") << "nothing at game ply 0";
    play("e2e4");
    play("e7e5");
    // Lines with the same move and reply share a row: the first, second and seventh give 3. Lines
    // that end after f1c4 have no reply and are listed one by one. The d2d4 line is dead although
    // its next two moves match, and the line ending at e7e5 gives no row.
    EXPECT_EQ(listing(),
              "\n"
              "   g1f3   b8c6     3\n"
              "   g1f3   g8f6     1\n"
              "   f1c4     1\n"
              "   f1c4     1\n"
              "\n");
    book.in_book = 0;
    EXPECT_EQ(listing(), "\n");
}

TEST_F(BookTest, ListingOfGarbageBytesStaysBounded) {
    std::string bytes = pairs({"e2e4"});
    bytes += std::string("\x80\xff\x3f\x90\xc0\x00", 6);
    bytes += '\x40';
    bytes += pairs({"e2e4"});
    bytes += std::string("\x01\xfe", 2);
    bytes += '\x7f';
    load(bytes);
    filter_book_lines();
    play("e2e4");
    // Bytes that are no squares print as whatever their arithmetic gives;
    // nothing is indexed by them.
    EXPECT_EQ(listing(), "\n   a-15`1   h8a-13     1\n   b1_1     1\n\n");
}

TEST_F(BookTest, LoadBookReadsTheFileOfTheEngineSide) {
    char dir[] = "/tmp/velmarch_book_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    char old_dir[4096];
    ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
    // load_book() looks for black.bin in the current directory, so the test moves into a directory
    // of its own.
    ASSERT_EQ(chdir(dir), 0);
    FILE* f = std::fopen("black.bin", "wb");
    ASSERT_NE(f, nullptr);
    const std::string bytes = line({"e2e4", "c7c5"}) + line({"d2d4", "g8f6"});
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    engine_side = BLACK;
    // Played before the load, so the alive flags below show that load_book() itself fits the lines
    // to the game so far.
    play("e2e4");
    load_book(engine_side);
    EXPECT_EQ(book.book_side, BLACK);
    EXPECT_EQ(book.book_line_count, 2);
    EXPECT_EQ(book.book_line_alive[0], 1);
    EXPECT_EQ(book.book_line_alive[1], 0);

    engine_side = WHITE;  // no white.bin: an empty book, book.in_book untouched
    book.in_book = 1;
    load_book(engine_side);
    EXPECT_EQ(book.book_side, WHITE);
    EXPECT_EQ(book.book_line_count, 0);
    EXPECT_EQ(book.in_book, 1);

    // rmdir() removes only an empty directory, so the book file goes first.
    unlink("black.bin");
    ASSERT_EQ(chdir(old_dir), 0);
    rmdir(dir);
}

}  // namespace

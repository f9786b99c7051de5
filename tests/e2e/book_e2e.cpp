// SPDX-License-Identifier: GPL-3.0-or-later
// The opening book through the real binary: book moves for either colour,
// leaving the book, the "bk" listing, "-n" until a take-back, a cut-off last
// line, and files of random bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine_process.h"

namespace e2e {
namespace {

// The engine's move line after the read position; *text gets the move.
::testing::AssertionResult next_move(EngineProcess& e, std::string* text, std::string* before = nullptr) {
    ::testing::AssertionResult found = e.expect(Stream::Out, ". ... ", before);
    if (!found) return found;
    std::string rest;
    ::testing::AssertionResult line = e.next_line(Stream::Out, &rest);
    if (!line) return line;
    *text = rest;
    return ::testing::AssertionSuccess();
}

TEST(Book, PlaysItsLineAsWhiteAndLeavesItAfterAnotherReply) {
    EngineProcess e;
    ASSERT_TRUE(e.write_file("white.bin", book_line({"e2e4", "e7e5", "g1f3"})));
    ASSERT_TRUE(e.start_ready());
    ASSERT_TRUE(e.send("sd 2"));
    ASSERT_TRUE(e.send("go"));
    std::string before;
    ASSERT_TRUE(e.expect_line(Stream::Out, "1. ... e2e4 ", &before));
    EXPECT_EQ(before, "");
    ASSERT_TRUE(e.send("e7e5"));
    ASSERT_TRUE(e.expect_line(Stream::Out, "2. ... g1f3 "));
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, "") << "a book move has no whisper";
    // The lines end here: the engine searches (and whispers at depth 2).
    ASSERT_TRUE(e.send("b8c6"));
    std::string move;
    ASSERT_TRUE(next_move(e, &move));
    EXPECT_TRUE(e.expect(Stream::Out, "whisper "));
}

TEST(Book, OtherReplyLeavesTheBook) {
    EngineProcess e;
    ASSERT_TRUE(e.write_file("white.bin", book_line({"e2e4", "e7e5", "g1f3"})));
    ASSERT_TRUE(e.start_ready());
    ASSERT_TRUE(e.send("sd 2"));
    ASSERT_TRUE(e.send("go"));
    ASSERT_TRUE(e.expect_line(Stream::Out, "1. ... e2e4 "));
    ASSERT_TRUE(e.send("c7c5"));
    std::string move;
    ASSERT_TRUE(next_move(e, &move));
    EXPECT_TRUE(e.expect(Stream::Out, "whisper "));
}

TEST(Book, NoFileMeansASearchAndAnEmptyListing) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready());
    ASSERT_TRUE(e.send("sd 2"));
    ASSERT_TRUE(e.send("go"));
    std::string move;
    ASSERT_TRUE(next_move(e, &move));
    EXPECT_TRUE(e.expect(Stream::Out, "whisper "));
    ASSERT_TRUE(e.sync());
    ASSERT_TRUE(e.send("bk"));
    std::string before;
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, "\n");
}

// Only a regular file is a book: a named pipe without a writer (which a
// blocking open waits on for ever), a directory or a device under a book's
// name is no book, and the engine searches.
TEST(Book, AnythingButARegularFileIsNoBook) {
    for (const char* kind : {"fifo", "directory", "device"}) {
        SCOPED_TRACE(kind);
        EngineProcess e;
        for (const char* name : {"white.bin", "black.bin"}) {
            const std::string path = e.work_dir() + "/" + name;
            const std::string k = kind;
            int made = -1;
            if (k == "fifo") made = mkfifo(path.c_str(), 0600);
            if (k == "directory") made = mkdir(path.c_str(), 0700);
            if (k == "device") made = symlink("/dev/zero", path.c_str());
            ASSERT_EQ(made, 0) << path;
        }
        ASSERT_TRUE(e.start_ready());
        ASSERT_TRUE(e.send("sd 2"));
        ASSERT_TRUE(e.send("e2e4"));
        std::string move;
        ASSERT_TRUE(next_move(e, &move));
        EXPECT_TRUE(e.expect(Stream::Out, "whisper ")) << "a searched move";
        ASSERT_TRUE(e.sync());
        ASSERT_TRUE(e.send("bk"));
        std::string before;
        ASSERT_TRUE(e.sync(&before));
        EXPECT_EQ(before, "\n") << "no book lines";
        ASSERT_TRUE(e.send("quit"));
        int code = -1;
        ASSERT_TRUE(e.wait_exit(&code));
        EXPECT_EQ(code, 1);
    }
}

// Rows group the lines by move and reply, in the order of the first line of
// each group; a line that ends after its move has a row of its own.
TEST(Book, ListingGroupsLinesWithCounts) {
    EngineProcess e;
    ASSERT_TRUE(e.write_file("black.bin", book_line({"e2e4", "e7e5", "g1f3", "b8c6"}) +
                                              book_line({"e2e4", "e7e5", "g1f3", "b8c6"}) +
                                              book_line({"e2e4", "e7e5", "g1f3", "g8f6"}) +
                                              book_line({"e2e4", "e7e5", "f1c4"}) +
                                              book_line({"d2d4", "d7d5", "c2c4", "e7e6"})));
    ASSERT_TRUE(e.start_ready());
    ASSERT_TRUE(e.send("bk"));  // game ply 0: the empty line only
    std::string before;
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, "\n");

    ASSERT_TRUE(e.send("e2e4"));
    ASSERT_TRUE(e.expect_line(Stream::Out, "1. ... e7e5 "));
    ASSERT_TRUE(e.send("bk"));
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before,
              "\n"
              "   g1f3   b8c6     2\n"
              "   g1f3   g8f6     1\n"
              "   f1c4     1\n"
              "\n");
}

TEST(Book, DisabledUntilATakeBack) {
    EngineProcess e;
    ASSERT_TRUE(e.write_file("black.bin", book_line({"e2e4", "a7a6"})));
    ASSERT_TRUE(e.start_ready({"-n"}));
    ASSERT_TRUE(e.send("sd 2"));
    ASSERT_TRUE(e.send("e2e4"));
    std::string move;
    ASSERT_TRUE(next_move(e, &move));
    EXPECT_TRUE(e.expect(Stream::Out, "whisper ")) << "with -n the first reply is searched";
    ASSERT_TRUE(e.sync());
    // Taking the reply back re-enters the book: the engine's turn again.
    ASSERT_TRUE(e.send("undo"));
    ASSERT_TRUE(e.expect_line(Stream::Out, "1. ... a7a6 "));
    std::string before;
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, "") << "a book move has no whisper";
}

TEST(Book, LastLineWithoutTerminatorIsDropped) {
    EngineProcess e;
    ASSERT_TRUE(e.write_file("white.bin", book_line({"d2d4", "d7d5", "c2c4"}) +
                                              book_line({"d2d4", "d7d5", "e2e4"}, -1)));
    ASSERT_TRUE(e.start_ready());
    ASSERT_TRUE(e.send("go"));
    ASSERT_TRUE(e.expect_line(Stream::Out, "1. ... d2d4 "));
    ASSERT_TRUE(e.send("force"));
    ASSERT_TRUE(e.send("d7d5"));
    ASSERT_TRUE(e.send("bk"));
    std::string before;
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, "\n   c2c4     1\n\n");
}

TEST(Book, RandomBytesNeverCrash) {
    uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<char>(seed >> 24);
    };
    for (int round = 0; round < 4; round++) {
        SCOPED_TRACE(round);
        // Lines that start with a real first move, then anything.
        std::string white = book_line({"e2e4"}, -1);
        std::string black = book_line({"e2e4"}, -1);
        for (int k = 0; k < 3000 * (round + 1); k++) {
            white += next();
            black += next();
        }
        EngineProcess e;
        ASSERT_TRUE(e.write_file("white.bin", white));
        ASSERT_TRUE(e.write_file("black.bin", black));
        ASSERT_TRUE(e.start_ready());
        ASSERT_TRUE(e.send("sd 1"));
        ASSERT_TRUE(e.send(round % 2 == 0 ? "go" : "e2e4"));
        std::string move;
        ASSERT_TRUE(next_move(e, &move));
        ASSERT_TRUE(e.send("bk"));
        ASSERT_TRUE(e.sync());
        ASSERT_TRUE(e.send("undo"));
        ASSERT_TRUE(e.expect(Stream::Out, ". ... "));
        ASSERT_TRUE(e.send("bk"));
        ASSERT_TRUE(e.send("quit"));
        int code = -1;
        ASSERT_TRUE(e.wait_exit(&code));
        EXPECT_EQ(code, 1);
    }
}

}  // namespace
}  // namespace e2e

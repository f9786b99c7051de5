// Books made by velmarch-book, played by the real engine started in the
// book directory: it follows the lines built from the games, for either
// colour, lists them with "bk", and leaves them where they end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"
#include "tool_run.h"

namespace e2e {
namespace {

// Games of every result; built with -p 5.
//   white.bin: A (1-0) and B (1-0); D (1/2-1/2) only begins A's line.
//   black.bin: C (0-1) and D (1/2-1/2).
const char* const GAMES =
    "[Event \"A\"]\n[Result \"1-0\"]\n\n"
    "1. e4 {open game} e5 2. Nf3 (2. Bc4) Nc6 3. Bb5 a6 1-0\n\n"
    "[Event \"B\"]\n[Result \"1-0\"]\n\n"
    "1. e4 c5 $1 2. Nf3 d6 3. d4 cxd4 1-0\n\n"
    "[Event \"C\"]\n[Result \"0-1\"]\n\n"
    "1. d4 Nf6 2. c4 e6 3. Nc3 Bb4 ; Nimzo\n4. Qc2 0-1\n\n"
    "[Event \"D\"]\n[Result \"1/2-1/2\"]\n\n"
    "1. e4 e5 2. Nf3 Nc6 1/2-1/2\n\n"
    "[Event \"E\"]\n[Result \"*\"]\n\n"
    "1. c4 c5 *\n";

// Builds the books into the engine's working directory.
::testing::AssertionResult build_books(EngineProcess& e) {
    if (::testing::AssertionResult w = e.write_file("games.pgn", GAMES); !w) return w;
    tool_run::Result r =
        tool_run::run(VELMARCH_BOOK_BINARY, {"-p", "5", "-o", e.work_dir(), e.work_dir() + "/games.pgn"});
    if (r.exit_code != 0) return ::testing::AssertionFailure() << "velmarch-book failed: " << r.err;
    return ::testing::AssertionSuccess();
}

TEST(BookBuilderEngine, WhiteFollowsTheLineTheOpponentChooses) {
    for (const char* reply : {"e7e5", "c7c5"}) {
        SCOPED_TRACE(reply);
        EngineProcess e;
        ASSERT_TRUE(build_books(e));
        ASSERT_TRUE(e.start_ready());
        ASSERT_TRUE(e.send("sd 2"));
        ASSERT_TRUE(e.send("go"));
        std::string before;
        ASSERT_TRUE(e.expect_line(Stream::Out, "1. ... e2e4 ", &before));
        EXPECT_EQ(before, "") << "the first move comes from the book, without a search";
        ASSERT_TRUE(e.send(reply));
        if (std::string(reply) == "e7e5") {
            ASSERT_TRUE(e.expect_line(Stream::Out, "2. ... g1f3 "));
            ASSERT_TRUE(e.send("b8c6"));
            ASSERT_TRUE(e.expect_line(Stream::Out, "3. ... f1b5 "));
        } else {
            ASSERT_TRUE(e.expect_line(Stream::Out, "2. ... g1f3 "));
            ASSERT_TRUE(e.send("bk"));
            ASSERT_TRUE(e.sync(&before));
            EXPECT_EQ(before, "\n   d7d6   d2d4     1\n\n") << "bk after 1. e4 c5 2. Nf3: the move of the line and the book's reply";
            ASSERT_TRUE(e.send("d7d6"));
            ASSERT_TRUE(e.expect_line(Stream::Out, "3. ... d2d4 "));
        }
        ASSERT_TRUE(e.sync(&before));
        EXPECT_EQ(before, "") << "book moves have no whisper";
        ASSERT_TRUE(e.send("quit"));
        int code = -1;
        ASSERT_TRUE(e.wait_exit(&code));
        EXPECT_EQ(code, 1);
    }
}

TEST(BookBuilderEngine, BlackFollowsBothOfItsLinesAndLeavesAtTheEnd) {
    {
        EngineProcess e;
        ASSERT_TRUE(build_books(e));
        ASSERT_TRUE(e.start_ready());
        ASSERT_TRUE(e.send("sd 2"));
        ASSERT_TRUE(e.send("d2d4"));
        ASSERT_TRUE(e.expect_line(Stream::Out, "1. ... g8f6 "));
        ASSERT_TRUE(e.send("c2c4"));
        ASSERT_TRUE(e.expect_line(Stream::Out, "2. ... e7e6 "));
        ASSERT_TRUE(e.send("bk"));
        std::string before;
        ASSERT_TRUE(e.sync(&before));
        EXPECT_EQ(before, "\n   b1c3     1\n\n") << "the Nimzo line ends after White's third move";
        ASSERT_TRUE(e.send("b1c3"));
        // The line was cut at five half-moves: the engine leaves the book and
        // searches (a search whispers).
        ASSERT_TRUE(e.expect(Stream::Out, ". ... "));
        ASSERT_TRUE(e.expect(Stream::Out, "whisper "));
    }
    {
        EngineProcess e;
        ASSERT_TRUE(build_books(e));
        ASSERT_TRUE(e.start_ready());
        ASSERT_TRUE(e.send("e2e4"));
        ASSERT_TRUE(e.expect_line(Stream::Out, "1. ... e7e5 "));
        ASSERT_TRUE(e.send("bk"));
        std::string before;
        ASSERT_TRUE(e.sync(&before));
        EXPECT_EQ(before, "\n   g1f3   b8c6     1\n\n");
        ASSERT_TRUE(e.send("g1f3"));
        ASSERT_TRUE(e.expect_line(Stream::Out, "2. ... b8c6 "));
    }
}

// The drawn game D only begins White's line A, so it is no line of white.bin
// of its own: after 1. e4 e5 2. Nf3 Nc6 the engine always has 3. Bb5 (with D
// kept, half of the games would leave the book there).
TEST(BookBuilderEngine, ShorterGameDoesNotEndTheBookEarly) {
    for (int attempt = 0; attempt < 5; attempt++) {
        EngineProcess e;
        ASSERT_TRUE(build_books(e));
        ASSERT_TRUE(e.start_ready());
        ASSERT_TRUE(e.send("sd 2"));
        ASSERT_TRUE(e.send("go"));
        ASSERT_TRUE(e.expect_line(Stream::Out, "1. ... e2e4 "));
        ASSERT_TRUE(e.send("e7e5"));
        ASSERT_TRUE(e.expect_line(Stream::Out, "2. ... g1f3 "));
        ASSERT_TRUE(e.send("b8c6"));
        ASSERT_TRUE(e.expect_line(Stream::Out, "3. ... f1b5 "));
    }
}

}  // namespace
}  // namespace e2e

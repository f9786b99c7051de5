// SPDX-License-Identifier: GPL-3.0-or-later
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

// A book holds a promotion by its squares, and the engine replays it as the
// first promotion its generator gives, a knight. A line from "cxb8=Q" ends
// before it (the engine used to play c7b8n from the book); a line from
// "cxb8=N" keeps it.
TEST(BookBuilderEngine, PromotionsReplayedAsWrittenOrNotInTheBook) {
    const std::vector<std::string> white_moves = {"e2e4", "e4e5", "e5d6", "d6c7"};
    const std::vector<std::string> replies = {"g8f6", "d7d5", "e7e6", "d8d7"};
    for (const char* piece : {"Q", "N"}) {
        SCOPED_TRACE(piece);
        EngineProcess e;
        const std::string game = std::string("[Result \"1-0\"]\n\n1. e4 Nf6 2. e5 d5 3. exd6 e6 4. dxc7 Qd7 5. cxb8=") +
                                 piece + " Rxb8 6. Nf3 1-0\n";
        ASSERT_TRUE(e.write_file("games.pgn", game));
        tool_run::Result r = tool_run::run(VELMARCH_BOOK_BINARY, {"-o", e.work_dir(), e.work_dir() + "/games.pgn"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        ASSERT_TRUE(e.start_ready());
        ASSERT_TRUE(e.send("sd 2"));
        ASSERT_TRUE(e.send("go"));
        for (size_t i = 0; i < white_moves.size(); i++) {
            std::string before;
            ASSERT_TRUE(e.expect_line(Stream::Out, std::to_string(i + 1) + ". ... " + white_moves[i] + " ", &before));
            EXPECT_EQ(before, "") << "a book move";
            ASSERT_TRUE(e.send(replies[i]));
        }
        // A book move has no whisper line after it; a searched move has.
        std::string move, after;
        ASSERT_TRUE(e.expect(Stream::Out, "5. ... "));
        ASSERT_TRUE(e.next_line(Stream::Out, &move));
        ASSERT_TRUE(e.sync(&after));
        if (std::string(piece) == "N") {
            EXPECT_EQ(move, "c7b8n");
            EXPECT_EQ(after, "") << "the knight promotion comes from the book";
        } else {
            EXPECT_EQ(after.rfind("whisper ", 0), 0u) << "out of the book before the queen promotion: " << move;
        }
    }
}

}  // namespace
}  // namespace e2e

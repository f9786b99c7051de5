// SPDX-License-Identifier: GPL-3.0-or-later
// Book builder: games replayed through the engine's move input, and the
// choice and order of the book lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/book.h"
#include "engine_fixture.h"
#include "tools/book_builder.h"

namespace {

PgnGame game_of(const std::vector<std::string>& moves) {
    PgnGame g;
    g.moves = moves;
    g.move_count = static_cast<int>(moves.size());
    g.result = "1-0";
    return g;
}

// (from, to) bytes of moves in coordinates.
std::string squares(const std::string& moves) {
    std::string bytes;
    for (size_t i = 0; i + 4 <= moves.size(); i += 5) {
        bytes.push_back(static_cast<char>((moves[i + 1] - '1') * 8 + (moves[i] - 'a')));
        bytes.push_back(static_cast<char>((moves[i + 3] - '1') * 8 + (moves[i + 2] - 'a')));
    }
    return bytes;
}

class BookReplay : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(book_engine_init());
    }
};

// The forms of the move text that games really use.
TEST_F(BookReplay, AcceptsTheUsualMoveForms) {
    struct Case {
        std::vector<std::string> moves;
        const char* coordinates;
    };
    const Case cases[] = {
        {{"e4", "e5", "Nf3", "Nc6", "Bb5", "Nf6", "O-O"}, "e2e4 e7e5 g1f3 b8c6 f1b5 g8f6 e1g1"},
        {{"e4", "e5", "Nf3", "Nc6", "Bb5", "Nf6", "0-0"}, "e2e4 e7e5 g1f3 b8c6 f1b5 g8f6 e1g1"},
        {{"d4", "d5", "Nc3", "Nc6", "Bf4", "Bf5", "Qd2", "Qd7", "O-O-O", "0-0-0"},
         "d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 e1c1 e8c8"},
        // Check and mate marks, a capture, en passant.
        {{"f3", "e5", "g4", "Qh4#"}, "f2f3 e7e5 g2g4 d8h4"},
        {{"e4", "Nf6", "e5", "d5", "exd6", "Qxd6+"}, "e2e4 g8f6 e4e5 d7d5 e5d6 d8d6"},
        // Promotion with and without "=", lower-case piece letter. The
        // engine replays a promotion from a book as a knight: the line ends
        // before any other, and the rest of the game is still checked.
        {{"e4", "d5", "exd5", "c6", "dxc6", "Nf6", "cxb7", "Nbd7", "bxa8=Q"}, "e2e4 d7d5 e4d5 c7c6 d5c6 g8f6 c6b7 b8d7"},
        {{"e4", "d5", "exd5", "c6", "dxc6", "Nf6", "cxb7", "Nbd7", "bxa8Q", "e6"}, "e2e4 d7d5 e4d5 c7c6 d5c6 g8f6 c6b7 b8d7"},
        {{"e4", "d5", "exd5", "c6", "dxc6", "Nf6", "cxb7", "Nbd7", "bxa8=R"}, "e2e4 d7d5 e4d5 c7c6 d5c6 g8f6 c6b7 b8d7"},
        {{"e4", "d5", "exd5", "c6", "dxc6", "Nf6", "cxb7", "Nbd7", "bxa8=n", "e6"},
         "e2e4 d7d5 e4d5 c7c6 d5c6 g8f6 c6b7 b8d7 b7a8 e7e6"},
        // Disambiguation by file and by rank.
        {{"Nf3", "Nf6", "Nc3", "Nc6", "Nd4", "Nd5", "Ndb5", "Ndb4"}, "g1f3 g8f6 b1c3 b8c6 f3d4 f6d5 d4b5 d5b4"},
        {{"a4", "a5", "Ra3", "Ra6", "h4", "h5", "Rhh3", "Rh7", "R3h2"}, "a2a4 a7a5 a1a3 a8a6 h2h4 h7h5 h1h3 h8h7 h3h2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coordinates);
        std::string line, error;
        ASSERT_TRUE(replay_game(game_of(c.moves), 60, line, error)) << error;
        EXPECT_EQ(line, squares(c.coordinates));
    }
}

// Rooks on a3 and h3 can both reach b3: the origin file, or file and rank at
// once, says which. Without them the move is ambiguous and the game broken
// (the engine's own move input would take the first generated move).
TEST_F(BookReplay, OriginHints) {
    const std::vector<std::string> opening = {"a4", "a5", "Ra3", "Ra6", "h4", "h5", "Rhh3", "Rh7"};
    struct Case {
        const char* text;
        const char* coordinates;
    };
    const Case cases[] = {{"Ra3b3", "a3b3"}, {"Rh3b3", "h3b3"}, {"Rab3", "a3b3"}, {"Rhb3", "h3b3"}, {"R3b3", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> moves = opening;
        moves.push_back(c.text);
        std::string line, error;
        if (*c.coordinates == '\0') {
            EXPECT_FALSE(replay_game(game_of(moves), 60, line, error));
            EXPECT_EQ(error, std::string("ambiguous move: 5. ") + c.text);
            continue;
        }
        ASSERT_TRUE(replay_game(game_of(moves), 60, line, error)) << error;
        EXPECT_EQ(line.substr(16), squares(c.coordinates));
    }
    for (const char* text : {"Rb3", "Rxb3"}) {
        std::vector<std::string> moves = opening;
        moves.push_back(text);
        std::string line, error;
        EXPECT_FALSE(replay_game(game_of(moves), 60, line, error));
        EXPECT_EQ(error, text == std::string("Rb3") ? "ambiguous move: 5. Rb3" : "illegal move: 5. Rxb3");
    }
    // A capture mark needs a capture, also with the full origin square.
    std::vector<std::string> moves = opening;
    moves.push_back("Rh3xb3");
    std::string line, error;
    EXPECT_FALSE(replay_game(game_of(moves), 60, line, error));
    EXPECT_EQ(error, "illegal move: 5. Rh3xb3");
}

TEST_F(BookReplay, RejectsBadMovesWithTheirNumber) {
    struct Case {
        std::vector<std::string> moves;
        const char* error;
    };
    const Case cases[] = {
        {{"e4", "e5", "Ke3"}, "illegal move: 2. Ke3"},
        {{"e4", "e5", "Nf3", "Nf3"}, "illegal move: 2... Nf3"},
        {{"e4", "Nf9"}, "not a move: 1... Nf9"},
        {{"e5"}, "illegal move: 1. e5"},
        {{"Nfg"}, "not a move: 1. Nfg"},
        {{"Nf3g5"}, "illegal move: 1. Nf3g5"},
        {{"e4", "d5", "exd5", "c6", "dxc6", "Nf6", "cxb7", "Nbd7", "bxa8"}, "promotion without a piece: 5. bxa8"},
        {{"e4", "e5", "e5=Q"}, "promotion before the last rank: 2. e5=Q"},
        {{"O-O"}, "illegal move: 1. O-O"},
        {{"Qh5xf7"}, "illegal move: 1. Qh5xf7"},
        {{"--"}, "not a move: 1. --"},
        {{"Z0"}, "not a move: 1. Z0"},
        {{"exd5"}, "illegal move: 1. exd5"},
        {{"e4", "e5", "Nxe5"}, "illegal move: 2. Nxe5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::string line, error;
        EXPECT_FALSE(replay_game(game_of(c.moves), 60, line, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(BookReplay, GameTagsThatExcludeAGame) {
    std::string line, error;
    PgnGame g = game_of({"e4"});
    g.tags.push_back({"FEN", "8/8/8/8/8/8/8/K6k w - - 0 1"});
    EXPECT_FALSE(replay_game(g, 60, line, error));
    EXPECT_EQ(error, "starts from a set-up position (FEN tag)");

    g.tags[0].value = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    EXPECT_TRUE(replay_game(g, 60, line, error)) << error;

    g.tags.push_back({"Variant", "atomic"});
    EXPECT_FALSE(replay_game(g, 60, line, error));
    EXPECT_EQ(error, "variant \"atomic\"");
    g.tags[1].value = "Standard";
    EXPECT_TRUE(replay_game(g, 60, line, error)) << error;

    EXPECT_FALSE(replay_game(game_of({}), 60, line, error));
    EXPECT_EQ(error, "no moves");
}

// The line holds the first max_plies half-moves; the rest of the game is
// still checked.
TEST_F(BookReplay, LineLengthAndLaterMovesChecked) {
    std::string line, error;
    ASSERT_TRUE(replay_game(game_of({"e4", "e5", "Nf3", "Nc6", "Bb5"}), 3, line, error)) << error;
    EXPECT_EQ(line, squares("e2e4 e7e5 g1f3"));
    EXPECT_FALSE(replay_game(game_of({"e4", "e5", "Nf3", "Nc6", "Bb9"}), 3, line, error));
}

// The collector keeps its memory bounded by writing sorted runs to temporary
// files: the selection is the same whether everything stays in memory, every
// line makes a run of its own, or runs hold a few lines each.
const size_t MEMORY_LIMITS[] = {BookCollector::DEFAULT_MEMORY_LIMIT, 1, 200};

TEST(BookSelection, MostFrequentFirstTiesInOrderSeenPrefixesDropped) {
    for (size_t limit : MEMORY_LIMITS) {
        SCOPED_TRACE(limit);
        BookCollector book(limit);
        book.add("AB");      // seen first, once
        book.add("CDEF");    // twice
        book.add("CD");      // begins CDEF: dropped
        book.add("CDEF");
        book.add("GH");      // once, after AB
        book.add("GHIJ");    // begins with GH, so GH is dropped
        book.add("KL");
        book.add("KL");
        book.add("KL");
        EXPECT_EQ(book.games(), 9);
        BookCollector::Selection s = book.select(BOOK_MAX_LINES);
        EXPECT_FALSE(book.failed()) << book.error();
        EXPECT_EQ(s.lines, (std::vector<std::string>{"KL", "CDEF", "AB", "GHIJ"}));
        EXPECT_EQ(s.distinct, 6);
        EXPECT_EQ(s.prefixes_dropped, 2);
        EXPECT_EQ(s.over_limit, 0);
        if (limit == 1) {
            EXPECT_EQ(book.runs(), 9);
        }
    }
}

TEST(BookSelection, LimitKeepsTheMostFrequent) {
    auto line_of = [](int i) { return std::string{static_cast<char>(i / 64), static_cast<char>(i % 64)}; };
    auto times_of = [](int i) { return i >= 3000 ? 3 : (i % 7 == 0 ? 2 : 1); };  // the last 100 most often
    const int lines = 3100;
    // By frequency, ties in the order first seen, cut at the limit.
    std::vector<std::string> expected;
    for (int times = 3; times >= 1; times--)
        for (int i = 0; i < lines; i++)
            if (times_of(i) == times) expected.push_back(line_of(i));
    expected.resize(BOOK_MAX_LINES);

    for (size_t limit : {BookCollector::DEFAULT_MEMORY_LIMIT, size_t{4096}}) {
        SCOPED_TRACE(limit);
        BookCollector book(limit);
        // The repeats come after all the lines, so that they fall into other runs.
        for (int t = 0; t < 3; t++)
            for (int i = 0; i < lines; i++)
                if (t < times_of(i)) book.add(line_of(i));
        BookCollector::Selection s = book.select(BOOK_MAX_LINES);
        EXPECT_FALSE(book.failed()) << book.error();
        EXPECT_EQ(s.over_limit, lines - BOOK_MAX_LINES);
        EXPECT_EQ(s.distinct, lines);
        EXPECT_TRUE(s.lines == expected);
        if (limit == 4096) {
            EXPECT_GT(book.runs(), 10);
        }
    }
}

// Lines with every byte value (squares 0..63 and the NUL of a1) and lines
// that begin others across runs: a spilling collector agrees with one that
// keeps everything in memory.
TEST(BookSelection, RunsAgreeWithMemoryOnManyLines) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    BookCollector memory, runs(1000);
    for (int i = 0; i < 20000; i++) {
        std::string line;
        const int length = 2 * static_cast<int>(next() % 6);
        for (int k = 0; k < length; k++) line.push_back(static_cast<char>(next() % 3 == 0 ? 0 : next() % 5));
        memory.add(line);
        runs.add(line);
    }
    const BookCollector::Selection a = memory.select(BOOK_MAX_LINES);
    const BookCollector::Selection b = runs.select(BOOK_MAX_LINES);
    EXPECT_GT(runs.runs(), 100);
    EXPECT_GT(a.prefixes_dropped, 0);
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.distinct, b.distinct);
    EXPECT_EQ(a.prefixes_dropped, b.prefixes_dropped);
    EXPECT_EQ(a.over_limit, b.over_limit);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// PGN reader of the book builder: the move text of the main line through
// comments, variations, NAGs and escapes, and recovery after malformed games.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/pgn.h"

namespace {

// Outcome of one call to the reader. The game is filled in for skipped games too: its number and
// line are checked there, while error is compared only for those.
struct Read {
    PgnStatus status;
    PgnGame game;
    std::string error;
};

// Every game of text, as the reader returns them (the final END not included).
std::vector<Read> read_all(const std::string& text) {
    // The stream reads straight from text's buffer, so text has to outlive it. The mode is
    // read-only, which is why casting away const does no harm, and passing the size instead of
    // relying on a terminator lets a zero byte inside the text reach the reader.
    std::vector<Read> games;
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    // EXPECT with a manual return, because gtest's ASSERT macros work only in functions returning
    // void.
    EXPECT_NE(f, nullptr);
    if (f == nullptr) return games;
    PgnReader reader(f);
    // The bound keeps a reader that never reports END from hanging the test: the loop stops after
    // 1000 results and the caller's check on the count fails.
    for (int guard = 0; guard < 1000; guard++) {
        Read r;
        r.status = reader.next(r.game, r.error);
        if (r.status == PgnStatus::END) break;
        games.push_back(r);
        // A read error ends the loop after being stored, so the caller sees it as the last entry.
        if (r.status == PgnStatus::READ_ERROR) break;
    }
    std::fclose(f);
    return games;
}

std::string joined(const std::vector<std::string>& moves) {
    std::string s;
    for (const std::string& m : moves) s += (s.empty() ? "" : " ") + m;
    return s;
}

TEST(PgnReader, MainLineThroughCommentsVariationsAndNags) {
    // The ';' inside braces must not start a line comment, and the ')' and '{' after the real ';'
    // must not count as brackets. The second '(' opens a variation within a variation, so the main
    // line resumes only after both are closed.
    const std::string text =
        "\xEF\xBB\xBF"  // byte-order mark
        "% an escape line\n"
        "[Event \"F\\\"irst\\\\\"]\n"
        "[White \"M\xC3\xBCller\"]\n"
        "[Result \"1-0\"]\n"
        "\n"
        "{opening remark (not a variation)} 1. e4 e5 2.Nf3 (2. f4 {gambit; no comment end here} exf4\n"
        "(2... d5 3. exd5) 3. Nf3) 2... Nc6 $14 3. Bb5! a6?! ; rest of line ) { ignored\n"
        "% escape inside the move text\n"
        "4. Ba4 Nf6 5. O-O+ 1-0\n";
    std::vector<Read> games = read_all(text);
    ASSERT_EQ(games.size(), 1u);
    const Read& g = games[0];
    ASSERT_EQ(g.status, PgnStatus::GAME) << g.error;
    // Move numbers and the marks '!' and '?!' are dropped, but the check sign stays, as in O-O+.
    EXPECT_EQ(joined(g.game.moves), "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O+");
    EXPECT_EQ(g.game.move_count, 9);
    EXPECT_EQ(g.game.result, "1-0");
    ASSERT_NE(g.game.tag("Event"), nullptr);
    EXPECT_EQ(*g.game.tag("Event"), "F\"irst\\");
    EXPECT_EQ(*g.game.tag("White"), "M\xC3\xBCller");
    EXPECT_EQ(g.game.tag("Site"), nullptr);
    EXPECT_EQ(g.game.number, 1);
    EXPECT_EQ(g.game.line, 2);
}

TEST(PgnReader, EveryResultAndGamesWithoutTags) {
    // A result alone ends a game: "e4 0-1" follows on the same line with neither tags nor a move
    // number, and the last game has its tag and moves on one line.
    std::vector<Read> games = read_all("1. d4 d5 1/2-1/2 e4 0-1\n\n1. c4 *\n[Result \"1-0\"] 1. f4 1-0");
    ASSERT_EQ(games.size(), 4u);
    const char* results[] = {"1/2-1/2", "0-1", "*", "1-0"};
    const char* moves[] = {"d4 d5", "e4", "c4", "f4"};
    for (size_t i = 0; i < games.size(); i++) {
        EXPECT_EQ(games[i].status, PgnStatus::GAME) << games[i].error;
        EXPECT_EQ(games[i].game.result, results[i]);
        EXPECT_EQ(joined(games[i].game.moves), moves[i]);
        EXPECT_EQ(games[i].game.number, static_cast<int>(i) + 1);
    }
}

// Each malformed game is reported with its reason, and the reader goes on
// with the next game's tags.
TEST(PgnReader, MalformedGamesAreSkippedAndReadingGoesOn) {
    struct Case {
        // A std::string rather than a char pointer, since one case contains a zero byte.
        std::string broken;
        const char* error;
    };
    // The size cases exceed their limit by exactly one. The explicit length 18 carries the string
    // past its zero byte and stops after "1-0"; the newline that begins the following text ends
    // that line.
    const Case cases[] = {
        {"1. e4 {" + std::string(PGN_MAX_COMMENT_BYTES + 1, 'x') + "} e5 1-0\n", "comment longer than 65536 bytes"},
        {"1. e4 ; " + std::string(PGN_MAX_COMMENT_BYTES + 1, 'y') + "\ne5 1-0\n", "comment longer than 65536 bytes"},
        {std::string("1. e4 \x01 e5 1-0\n"), "unexpected byte 0x01 in the move text (binary data?)"},
        {std::string("1. e4 \xff e5 1-0\n"), "unexpected byte 0xFF in the move text (binary data?)"},
        {std::string("1. e4 {a\0b} e5 1-0\n", 18), "binary byte 0x00 in a comment"},
        {"1. e4 ) e5 1-0\n", "')' without a matching '('"},
        {"1. e4 (1. d4 1-0) 1-0\n", "result inside a variation"},
        {std::string(PGN_MAX_VARIATION_DEPTH + 1, '(') + "\n", "variations nested deeper than 64"},
        {"1. e4 $ e5 1-0\n", "'$' without a number"},
        {"1. e4 e5 [Foo \"x\"] 1-0\n", "'[' inside the move text"},
        {"1. " + std::string(PGN_MAX_TOKEN_BYTES + 1, 'e') + " 1-0\n", "move text token longer than 40 characters"},
        {"1. e4 <e5> 1-0\n", "unexpected character '<' in the move text"},
        {"[Event \"open\n1. e4 1-0\n", "tag Event: value not closed on its line"},
        {"[Event x]\n1. e4 1-0\n", "tag Event has no quoted value"},
        {"[Event \"" + std::string(PGN_MAX_TAG_BYTES + 1, 'v') + "\"]\n1. e4 1-0\n",
         "tag Event: value longer than 4096 bytes"},
        {"[Event \"a\"\n1. e4 1-0\n", "tag Event not closed with ']'"},
        {"1. e4 e5\n", "no result before the next game's tags"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::string text = "[Event \"before\"]\n1. d4 d5 1-0\n\n[Event \"broken\"]\n" + c.broken +
                           "\n[Event \"after\"]\n[Result \"0-1\"]\n1. c4 e5 0-1\n";
        std::vector<Read> games = read_all(text);
        ASSERT_EQ(games.size(), 3u);
        EXPECT_EQ(games[0].status, PgnStatus::GAME);
        EXPECT_EQ(games[1].status, PgnStatus::SKIPPED);
        EXPECT_EQ(games[1].error, c.error);
        EXPECT_EQ(games[1].game.number, 2);
        EXPECT_EQ(games[1].game.line, 4);
        EXPECT_EQ(games[2].status, PgnStatus::GAME) << games[2].error;
        EXPECT_EQ(joined(games[2].game.moves), "c4 e5");
        EXPECT_EQ(games[2].game.number, 3);
    }
}

// A file that ends in the middle of a game: the game is reported, not lost
// silently, and nothing is read past the end.
TEST(PgnReader, TruncatedLastGame) {
    struct Case {
        const char* tail;
        const char* error;
    };
    // An open variation gives the same error as a missing result, whereas an open comment has its
    // own. A Result tag does not stand in for the result in the move text.
    const Case cases[] = {
        {"1. e4 {never closed", "the file ends inside a comment (truncated?)"},
        {"1. e4 e5 2. Nf3", "the file ends before the game's result (truncated?)"},
        {"1. e4 e5 (2. Nf3", "the file ends before the game's result (truncated?)"},
        {"[Result \"1-0\"]\n", "the file ends before the game's result (truncated?)"},
        {"[Result \"1-", "tag Result: value not closed on its line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        std::vector<Read> games = read_all(std::string("1. d4 d5 1-0\n") + c.tail);
        ASSERT_EQ(games.size(), 2u);
        EXPECT_EQ(games[0].status, PgnStatus::GAME);
        EXPECT_EQ(games[1].status, PgnStatus::SKIPPED);
        EXPECT_EQ(games[1].error, c.error);
        EXPECT_EQ(games[1].game.line, 2);
    }
}

// Moves beyond the stored limit are counted, not kept.
TEST(PgnReader, VeryLongGameKeepsTheLimit) {
    std::string text;
    // The same move over and over is enough, as the reader collects move text without checking it
    // against a board.
    for (int i = 0; i < PGN_MAX_STORED_MOVES + 10; i++) text += "Nf3 ";
    text += "*";
    std::vector<Read> games = read_all(text);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].status, PgnStatus::GAME);
    EXPECT_EQ(static_cast<int>(games[0].game.moves.size()), PGN_MAX_STORED_MOVES);
    // move_count can exceed moves.size(), here by 10, so it must not be used as an index bound for
    // moves.
    EXPECT_EQ(games[0].game.move_count, PGN_MAX_STORED_MOVES + 10);
}

// Input without a game must give END at once; a skipped game would show up as an entry in the
// list.
TEST(PgnReader, EmptyAndBlankInput) {
    EXPECT_TRUE(read_all("").empty());
    EXPECT_TRUE(read_all("\n\n   \r\n% only an escape\n").empty());
}

}  // namespace

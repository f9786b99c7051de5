// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's own moves through the real binary: the move line and the
// thinking lines, mates and the kibitz, a mated or stalemated engine, draws
// completed by the engine's move, the game length limit, and input arriving
// during a search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine_process.h"

namespace e2e {
namespace {

void send_all(EngineProcess& e, const std::vector<std::string>& items) {
    for (const std::string& line : items) ASSERT_TRUE(e.send(line));
}

// Splits text into its lines (without the newlines).
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    return out;
}

bool is_piece_letter(char c) { return c != '\0' && std::strchr("NBRQK", c) != nullptr; }

// A move in short algebraic form as the engine writes it (Nf3, exd5, e8=Q,
// Kg1), or "*" for an empty entry.
bool is_san(const std::string& t) {
    if (t == "*") return true;
    auto file = [&t](size_t k) { return k < t.size() && t[k] >= 'a' && t[k] <= 'h'; };
    auto rank = [&t](size_t k) { return k < t.size() && t[k] >= '1' && t[k] <= '8'; };
    size_t i = 0;
    if (!t.empty() && is_piece_letter(t[0])) {
        i = t.size() > 1 && t[1] == 'x' ? 2 : 1;
        return file(i) && rank(i + 1) && i + 2 == t.size();
    }
    if (!file(i)) return false;
    i++;
    if (i < t.size() && t[i] == 'x') {
        if (!file(i + 1)) return false;
        i += 2;
    }
    if (!rank(i)) return false;
    i++;
    if (i < t.size() && t[i] == '=') return i + 2 == t.size() && is_piece_letter(t[i + 1]);
    return i == t.size();
}

// A thinking line: "%2d%c%6d %5ld %2d        " and then count moves, each
// after a blank. The line is read back and formatted again, so that every
// column must be exactly where the format puts it.
::testing::AssertionResult is_thinking_line(const std::string& line, int* depth) {
    int d = 0, score = 0, count = 0, used = 0;
    long nodes = 0;
    char marker = 0;
    if (std::sscanf(line.c_str(), "%2d%c%6d %5ld %2d        %n", &d, &marker, &score, &nodes, &count, &used) < 5 ||
        used == 0)
        return ::testing::AssertionFailure() << "not a thinking line: \"" << line << "\"";
    char head[64];
    std::snprintf(head, sizeof head, "%2d%c%6d %5ld %2d        ", d, marker, score, nodes, count);
    if (line.compare(0, std::string(head).size(), head) != 0)
        return ::testing::AssertionFailure() << "columns differ: \"" << line << "\" vs \"" << head << "\"";
    if (std::string(".&+-!#").find(marker) == std::string::npos)
        return ::testing::AssertionFailure() << "marker '" << marker << "' in \"" << line << "\"";
    const std::string tail = line.substr(std::string(head).size());
    int moves = 0;
    for (size_t at = 0; at < tail.size(); moves++) {
        if (tail[at] != ' ') return ::testing::AssertionFailure() << "no blank before a move in \"" << line << "\"";
        const size_t end = std::min(tail.find(' ', at + 1), tail.size());
        if (!is_san(tail.substr(at + 1, end - at - 1)))
            return ::testing::AssertionFailure() << "move \"" << tail.substr(at + 1, end - at - 1) << "\" in \""
                                                 << line << "\"";
        at = end;
    }
    if (moves != count) return ::testing::AssertionFailure() << count << " moves announced in \"" << line << "\"";
    *depth = d;
    return ::testing::AssertionSuccess();
}

const char* const LEGAL_FIRST_MOVES[] = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                         "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                         "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};

TEST(EngineMove, GoPlaysALegalMoveWithThinkingLines) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-x", "-p"}));
    ASSERT_TRUE(e.send("sd 4"));
    ASSERT_TRUE(e.send("go"));
    std::string thinking;
    ASSERT_TRUE(e.expect(Stream::Out, "1. ... ", &thinking));
    std::string move;
    ASSERT_TRUE(e.next_line(Stream::Out, &move));
    ASSERT_EQ(move.size(), 5u) << move;
    EXPECT_EQ(move[4], ' ');
    EXPECT_NE(std::find(std::begin(LEGAL_FIRST_MOVES), std::end(LEGAL_FIRST_MOVES), move.substr(0, 4)),
              std::end(LEGAL_FIRST_MOVES))
        << move;

    const std::vector<std::string> report = split_lines(thinking);
    ASSERT_FALSE(report.empty());
    int depth = 0, previous = 0;
    for (const std::string& line : report) {
        ASSERT_TRUE(is_thinking_line(line, &depth));
        EXPECT_GE(depth, previous);
        previous = depth;
    }
    EXPECT_EQ(depth, 4) << "the final report carries the last depth";

    // "whisper %c%d.%02d (ply %d) %ld nodes, %ld nps", then "whisper" and the moves.
    std::string whisper;
    ASSERT_TRUE(e.next_line(Stream::Out, &whisper));
    char sign = 0;
    int pawns = 0, hundredths = 0, ply = 0;
    long nodes = 0, speed = 0;
    ASSERT_EQ(std::sscanf(whisper.c_str(), "whisper %c%d.%d (ply %d) %ld nodes, %ld nps", &sign, &pawns, &hundredths,
                          &ply, &nodes, &speed),
              6)
        << whisper;
    char again[128];
    std::snprintf(again, sizeof again, "whisper %c%d.%02d (ply %d) %ld nodes, %ld nps", sign, pawns, hundredths, ply,
                  nodes, speed);
    EXPECT_EQ(whisper, again);
    EXPECT_TRUE(sign == '+' || sign == '-') << whisper;
    EXPECT_EQ(ply, 4);
    ASSERT_TRUE(e.next_line(Stream::Out, &whisper));
    EXPECT_EQ(whisper.rfind("whisper ", 0), 0u) << whisper;
}

// Mate in one for White (Ra8) and for Black (Ra1); the kibitz comes once per game.
const std::vector<std::string> WHITE_MATES_IN_ONE = {"edit", "#", "Kg6", "Ra1", "c", "kh8", "."};
const std::vector<std::string> BLACK_MATES_IN_ONE = {"edit", "#", "Kh1", "c", "kg3", "ra8", "."};

TEST(EngineMove, MateInOneAnnouncedByColourWithOneKibitzPerGame) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-n"}));
    send_all(e, WHITE_MATES_IN_ONE);
    ASSERT_TRUE(e.send("go"));
    std::string before;
    ASSERT_TRUE(e.expect_line(Stream::Out, "White mates!", &before));
    EXPECT_EQ(before, "1. ... a1a8 \nkibitz Forced mate in 1 move(s) !\n");

    // Same game: Black to move now; the engine takes Black and mates.
    send_all(e, BLACK_MATES_IN_ONE);
    ASSERT_TRUE(e.send("go"));
    ASSERT_TRUE(e.expect_line(Stream::Out, "Black mates!", &before));
    EXPECT_EQ(before, "1. ... a8a1 \n") << "no second kibitz in one game";

    // A new game announces again.
    ASSERT_TRUE(e.send("new"));
    send_all(e, WHITE_MATES_IN_ONE);
    ASSERT_TRUE(e.send("go"));
    ASSERT_TRUE(e.expect_line(Stream::Out, "White mates!", &before));
    EXPECT_EQ(before, "1. ... a1a8 \nkibitz Forced mate in 1 move(s) !\n");
}

TEST(EngineMove, NoKibitzWithOptionK) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-n", "-k"}));
    send_all(e, WHITE_MATES_IN_ONE);
    ASSERT_TRUE(e.send("go"));
    std::string before;
    ASSERT_TRUE(e.expect_line(Stream::Out, "White mates!", &before));
    EXPECT_EQ(before, "1. ... a1a8 \n");
}

// The engine without a legal move prints the result once and reads input.
TEST(EngineMove, MatedAndStalematedEngineGoOnReadingInput) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-n"}));
    // White to move and mated by the rook on a1.
    send_all(e, {"edit", "#", "Kh1", "c", "kg3", "ra1", "."});
    ASSERT_TRUE(e.send("go"));
    ASSERT_TRUE(e.send("type"));  // back to the main loop in the same position
    std::string before;
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, "Black mates!\n");

    // Still White to move, now stalemated: king a1 against the queen on b3.
    send_all(e, {"force", "edit", "#", "Ka1", "c", "qb3", "kh8", "."});
    ASSERT_TRUE(e.send("white"));  // in force mode: the engine takes the side not to move
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, "");
    ASSERT_TRUE(e.send("go"));
    ASSERT_TRUE(e.send("go"));
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, "Drawn by Stalemate!\n");
    EXPECT_TRUE(e.running());
}

// King h8/h7 shuttles, forced by the white king on f7 and the knight on f5,
// while the white rook moves; all moves are quiet.
const std::vector<std::string> SHUTTLE_POSITION = {"edit", "#", "Kf7", "Nf5", "Ra1", "c", "kh8", "."};

TEST(EngineMove, RepetitionCompletedByTheEngine) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-n"}));
    send_all(e, SHUTTLE_POSITION);
    send_all(e, {"sd 3", "force", "a1a2", "h8h7", "a2a1", "h7h8", "a1a2", "h8h7", "a2a1"});
    ASSERT_TRUE(e.sync());
    ASSERT_TRUE(e.send("go"));
    std::string before;
    ASSERT_TRUE(e.expect_line(Stream::Out, "Drawn by repitition!", &before));
    EXPECT_EQ(before, "4. ... h7h8 \ndraw\n");
}

TEST(EngineMove, FiftyMoveRuleCompletedByTheEngine) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-n"}));
    send_all(e, SHUTTLE_POSITION);
    send_all(e, {"sd 2", "force"});
    // 99 quiet half-moves; the rook's last move makes a position not seen before.
    std::string moves;
    for (int k = 0; k < 49; k++) {
        moves += k % 2 == 0 ? "a1a2\nh8h7\n" : "a2a1\nh7h8\n";
    }
    moves += "a2e2\n";
    ASSERT_TRUE(e.send_raw(moves));
    ASSERT_TRUE(e.sync());
    EXPECT_EQ(e.take_unread(Stream::Err), "");
    ASSERT_TRUE(e.send("go"));
    std::string before;
    ASSERT_TRUE(e.expect_line(Stream::Out, "Drawn by 50 moves rule!", &before));
    EXPECT_EQ(before, "50. ... h7h8 \ndraw\n");
}

TEST(EngineMove, GameLengthLimit) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready());
    ASSERT_TRUE(e.send("force"));
    // Knights shuffle until the game holds its last allowed half-move.
    const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    constexpr int LIMIT = GAME_PLY_LIMIT;
    std::string moves;
    for (int k = 0; k < LIMIT; k++) moves += std::string(cycle[k % 4]) + "\n";
    ASSERT_TRUE(e.send_raw(moves));
    ASSERT_TRUE(e.sync());
    EXPECT_EQ(e.take_unread(Stream::Err), "");

    ASSERT_TRUE(e.send(cycle[LIMIT % 4]));
    ASSERT_TRUE(e.sync());
    EXPECT_EQ(e.take_unread(Stream::Err), std::string("Illegal move (game length limit reached)") + cycle[LIMIT % 4] + "\n\n");

    // The engine's turn at the limit: no move, the draw line once.
    ASSERT_TRUE(e.send("go"));
    ASSERT_TRUE(e.send("type"));
    std::string before;
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, "1/2-1/2 {Game length limit reached}\n");

    // A take-back and the same move again: a new position to announce.
    ASSERT_TRUE(e.send("undo"));
    ASSERT_TRUE(e.send(cycle[(LIMIT - 1) % 4]));
    ASSERT_TRUE(e.sync(&before));
    EXPECT_EQ(before, "1/2-1/2 {Game length limit reached}\n");
    EXPECT_EQ(e.take_unread(Stream::Err), "");
}

// A line sent during a search stops it: the move comes at once, then the
// line is handled.
TEST(EngineMove, InputStopsALongSearch) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-x"}));
    ASSERT_TRUE(e.send("go"));
    e.collect_for(300);
    ASSERT_EQ(e.unread(Stream::Out).find(". ... "), std::string::npos) << "the search ended by itself";
    ASSERT_TRUE(e.send("xboard"));
    ASSERT_TRUE(e.expect(Stream::Out, "1. ... ", nullptr, 1000));
    ASSERT_TRUE(e.expect_line(Stream::Out, FEATURE_LINE, nullptr, 1000));
}

TEST(EngineMove, QuitDuringASearchEndsAfterTheMoveLine) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-x"}));
    ASSERT_TRUE(e.send("go"));
    e.collect_for(300);
    ASSERT_TRUE(e.send("quit"));
    ASSERT_TRUE(e.expect(Stream::Out, "1. ... ", nullptr, 1000));
    int code = -1;
    ASSERT_TRUE(e.wait_exit(&code, 1000));
    EXPECT_EQ(code, 1);
}

TEST(EngineMove, EndOfInputDuringASearch) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-x"}));
    ASSERT_TRUE(e.send("go"));
    e.collect_for(300);
    e.close_stdin();
    ASSERT_TRUE(e.expect(Stream::Out, "1. ... ", nullptr, 1000));
    int code = -1;
    ASSERT_TRUE(e.wait_exit(&code, 1000));
    EXPECT_EQ(code, 1);
}

TEST(EngineMove, HintAfterASearch) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-n"}));
    ASSERT_TRUE(e.send("sd 3"));
    ASSERT_TRUE(e.send("e2e4"));
    ASSERT_TRUE(e.expect(Stream::Out, "1. ... "));
    ASSERT_TRUE(e.sync());
    ASSERT_TRUE(e.send("hint"));
    std::string line;
    ASSERT_TRUE(e.next_line(Stream::Out, &line));
    ASSERT_EQ(line.rfind("Hint: ", 0), 0u) << line;
    EXPECT_TRUE(is_san(line.substr(6))) << line;
    EXPECT_NE(line, "Hint: *") << "the search expected a reply";
}

}  // namespace
}  // namespace e2e

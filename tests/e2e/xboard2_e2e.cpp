// SPDX-License-Identifier: GPL-3.0-or-later
// xboard protocol version 2 through the real binary: the feature line, the
// output forms, every command, the lines that arrive during a search, the
// clock, analysis, the same search as version 1, and version 1 unchanged.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

namespace e2e {
namespace {

const char* const V2_FEATURES =
    "feature ping=1 setboard=1 playother=1 san=0 usermove=1 time=1 draw=1 sigint=0 sigterm=0 reuse=1 "
    "analyze=1 pause=1 colors=0 memory=1 myname=\"Velmarch " VELMARCH_VERSION "\" variants=\"normal\" done=1";

// A move in coordinate form: from-square, to-square and, with promotion, a
// lower-case piece letter; from_ranks and to_ranks limit the ranks when given.
bool is_coord_move(const std::string& t, bool promotion_allowed = false, const char* from_ranks = "12345678",
                   const char* to_ranks = "12345678") {
    const bool squares = t.size() >= 4 && t[0] >= 'a' && t[0] <= 'h' && std::strchr(from_ranks, t[1]) != nullptr &&
                         t[1] != '\0' && t[2] >= 'a' && t[2] <= 'h' && std::strchr(to_ranks, t[3]) != nullptr &&
                         t[3] != '\0';
    if (!squares) return false;
    if (t.size() == 4) return true;
    return promotion_allowed && t.size() == 5 && std::strchr("nbrq", t[4]) != nullptr && t[4] != '\0';
}

// The words of a line, split at single blanks (an empty word when blanks are doubled).
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t blank; (blank = line.find(' ', start)) != std::string::npos; start = blank + 1)
        out.push_back(line.substr(start, blank - start));
    out.push_back(line.substr(start));
    return out;
}

bool is_number(const std::string& t, bool sign_allowed) {
    size_t i = sign_allowed && !t.empty() && t[0] == '-' ? 1 : 0;
    if (i == t.size()) return false;
    for (; i < t.size(); i++)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

using Clock = std::chrono::steady_clock;
int ms_since(Clock::time_point t) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A started engine that has said "protover 2" and received the features.
::testing::AssertionResult start_v2(EngineProcess& e, const std::vector<std::string>& args = {}) {
    auto ready = e.start_ready(args);
    if (!ready) return ready;
    auto sent = e.send("protover 2");
    if (!sent) return sent;
    std::string before;
    auto seen = e.expect_line(Stream::Out, V2_FEATURES, &before);
    if (!seen) return seen;
    if (!before.empty()) return ::testing::AssertionFailure() << "before the features: " << before;
    return ::testing::AssertionSuccess();
}

// Waits for the engine's "move X"; *move gets X and *thinking what came before.
::testing::AssertionResult expect_move(EngineProcess& e, std::string* move, std::string* thinking = nullptr,
                                       int timeout_ms = 20000) {
    std::string before;
    auto seen = e.expect(Stream::Out, "move ", &before, timeout_ms);
    if (!seen) return seen;
    if (!before.empty() && before.back() != '\n')
        return ::testing::AssertionFailure() << "\"move\" inside a line: " << before;
    if (thinking != nullptr) *thinking = before;
    return e.next_line(Stream::Out, move);
}

// Sends "ping N" and waits for "pong N"; *before gets what came first.
::testing::AssertionResult ping(EngineProcess& e, int n, std::string* before = nullptr, int timeout_ms = 5000) {
    auto sent = e.send("ping " + std::to_string(n));
    if (!sent) return sent;
    return e.expect_line(Stream::Out, "pong " + std::to_string(n), before, timeout_ms);
}

struct Thinking {
    int depth, score, time, nodes;
    std::string pv;
};

// Every thinking line of text, each checked against the version-2 form.
::testing::AssertionResult parse_thinking(const std::string& text, std::vector<Thinking>* out) {
    // "ply score time nodes pv": single blanks, no marker, coordinate moves.
    for (const std::string& line : split_lines(text)) {
        const std::vector<std::string> w = words_of(line);
        bool ok = w.size() >= 5 && is_number(w[0], false) && is_number(w[1], true) && is_number(w[2], false) &&
                  is_number(w[3], false);
        std::string pv;
        for (size_t i = 4; ok && i < w.size(); i++) {
            ok = is_coord_move(w[i], true);
            pv += (i > 4 ? " " : "") + w[i];
        }
        if (!ok) return ::testing::AssertionFailure() << "not a version-2 thinking line: \"" << line << "\"";
        out->push_back({std::stoi(w[0]), std::stoi(w[1]), std::stoi(w[2]), std::stoi(w[3]), pv});
    }
    return ::testing::AssertionSuccess();
}

void expect_exit_code(EngineProcess& e, int expected) {
    int code = -1;
    ASSERT_TRUE(e.wait_exit(&code));
    EXPECT_EQ(code, expected);
}

TEST(Xboard2Features, ProtoverTwoAndLaterAnswerTheFeatures) {
    for (const char* line : {"protover 2", "protover 3"}) {
        SCOPED_TRACE(line);
        EngineProcess e;
        ASSERT_TRUE(e.start_ready());
        ASSERT_TRUE(e.send(line));
        ASSERT_TRUE(e.expect_line(Stream::Out, V2_FEATURES));
        ASSERT_TRUE(e.send("protover 2"));  // repeated: answered again, nothing else
        ASSERT_TRUE(e.expect_line(Stream::Out, V2_FEATURES));
        ASSERT_TRUE(ping(e, 1));
    }
}

TEST(Xboard2Features, ProtoverOneOrNoNumberKeepsVersionOne) {
    for (const char* line : {"protover 1", "protover", "protover x"}) {
        SCOPED_TRACE(line);
        EngineProcess e;
        ASSERT_TRUE(e.start_ready());
        ASSERT_TRUE(e.send(line));
        ASSERT_TRUE(e.send("sd 2"));
        ASSERT_TRUE(e.send("e2e4"));
        std::string before;
        ASSERT_TRUE(e.expect(Stream::Out, "1. ... ", &before, 20000));
        EXPECT_EQ(before, "");
        ASSERT_TRUE(e.expect(Stream::Out, "whisper"));  // the version-1 whisper follows
    }
}

// Version 1 is unchanged: one session, byte for byte against the output of
// the version-1 engine (only the speed in the whisper line, which depends on
// the machine, is masked). VELMARCH_TRANSCRIPT_BINARY and _WRITE record a
// new reference from another binary.
TEST(Xboard1Transcript, SessionOutputUnchanged) {
    const char* other = std::getenv("VELMARCH_TRANSCRIPT_BINARY");
    EngineProcess e(other != nullptr ? other : engine_binary());
    ASSERT_TRUE(e.start({"-d"}));
    // Lines sent one at a time; the ones that make the engine move wait for
    // the move (input during a search would cut it short).
    const std::vector<std::pair<std::string, std::string>> session = {
        {"xboard", "done=1\n"}, {"new", ""}, {"post", ""}, {"sd 4", ""}, {"level 40 5 0", ""},
        {"time 30000", ""}, {"otim 30000", ""}, {"name Tester", "game!\n"}, {"e2e4", "1. ... "},
        {"hint", "Hint: "}, {"e2e5", ""}, {"Nc3", "2. ... "}, {"bk", ""}, {"nopost", ""},
        {"d2d4", "3. ... "}, {"force", ""}, {"undo", ""}, {"remove", ""}, {"g1f3", ""}, {"post", ""},
        {"go", "... "}, {"hard", ""}, {"easy", ""}, {"random", ""}, {"computer", ""}, {"result 1-0", ""},
        {"quit", ""}};
    for (const auto& [line, wait] : session) {
        ASSERT_TRUE(e.send(line));
        if (wait.empty()) continue;
        ASSERT_TRUE(e.expect(Stream::Out, wait, nullptr, 30000)) << line;
        if (wait.find("... ") != std::string::npos) {
            // The move, then the whisper lines up to the end of their variation.
            ASSERT_TRUE(e.expect(Stream::Out, " nps\nwhisper")) << line;
            ASSERT_TRUE(e.expect(Stream::Out, "\n")) << line;
        }
    }
    expect_exit_code(e, 1);
    // The speed of each whisper line, ", 123 nps", becomes ", N nps".
    std::string out = e.out();
    for (size_t at = 0; (at = out.find(" nps", at)) != std::string::npos; at += 4) {
        size_t digits = at;
        while (digits > 0 && out[digits - 1] >= '0' && out[digits - 1] <= '9') digits--;
        if (digits >= 2 && digits < at && out.compare(digits - 2, 2, ", ") == 0) {
            out.replace(digits, at - digits, "N");
            at = digits + 1;
        }
    }
    const std::string reference_path = std::string(VELMARCH_TEST_DATA) + "/xboard1_transcript.txt";
    if (std::getenv("VELMARCH_TRANSCRIPT_WRITE") != nullptr) {
        std::ofstream(reference_path, std::ios::binary) << out;
        GTEST_SKIP() << "reference written to " << reference_path;
    }
    std::ifstream in(reference_path, std::ios::binary);
    ASSERT_TRUE(in) << reference_path;
    const std::string reference((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(out, reference);
}

// The final thinking line before the engine's move: the node count and the
// move, as version 1 (column 4 of "%2d%c%6d %5ld %2d") and version 2
// ("ply score time nodes pv") print them.
struct SearchOutcome {
    long nodes = -1;
    std::string move;
};

SearchOutcome search_v1(const std::vector<std::string>& moves, int depth) {
    SearchOutcome r;
    EngineProcess e;
    EXPECT_TRUE(e.start_ready());
    for (const std::string& line : std::vector<std::string>{"post", "force", "sd " + std::to_string(depth)})
        EXPECT_TRUE(e.send(line));
    for (const std::string& m : moves) EXPECT_TRUE(e.send(m));
    EXPECT_TRUE(e.send("go"));
    std::string before;
    EXPECT_TRUE(e.expect(Stream::Out, ". ... ", &before, 60000));
    EXPECT_TRUE(e.next_line(Stream::Out, &r.move));
    while (!r.move.empty() && r.move.back() == ' ') r.move.pop_back();
    const std::vector<std::string> lines = split_lines(before);
    EXPECT_GE(lines.size(), 2u);  // the thinking lines and the move number
    if (lines.size() >= 2) {
        int d = 0, score = 0;
        char marker = 0;
        // Widths only where the columns touch: a node count may overflow its five.
        std::sscanf(lines[lines.size() - 2].c_str(), "%2d%c%d %ld", &d, &marker, &score, &r.nodes);
    }
    return r;
}

SearchOutcome search_v2(const std::vector<std::string>& moves, int depth) {
    SearchOutcome r;
    EngineProcess e;
    EXPECT_TRUE(start_v2(e));
    for (const std::string& line : std::vector<std::string>{"post", "force", "sd " + std::to_string(depth)})
        EXPECT_TRUE(e.send(line));
    for (const std::string& m : moves) EXPECT_TRUE(e.send("usermove " + m));
    EXPECT_TRUE(e.send("go"));
    std::string thinking;
    EXPECT_TRUE(expect_move(e, &r.move, &thinking, 60000));
    std::vector<Thinking> t;
    EXPECT_TRUE(parse_thinking(thinking, &t));
    if (!t.empty()) r.nodes = t.back().nodes;
    return r;
}

TEST(Xboard2SameSearch, NodesAndMoveAsInVersionOne) {
    const struct {
        std::vector<std::string> moves;
        int depth;
    } cases[] = {
        {{}, 6},
        {{"e2e4"}, 6},
        {{"d2d4", "g8f6", "c2c4", "e7e6", "b1c3", "f8b4"}, 6},
        {{"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1"}, 5},
        {{"e2e4", "d7d5", "e4d5", "d8d5", "b1c3", "d5a5", "d2d4", "c7c6", "g1f3", "c8f5"}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.moves));
        const SearchOutcome v1 = search_v1(c.moves, c.depth);
        const SearchOutcome v2 = search_v2(c.moves, c.depth);
        EXPECT_GT(v1.nodes, 0);
        EXPECT_EQ(v2.nodes, v1.nodes);
        EXPECT_EQ(v2.move, v1.move);
    }
}

TEST(Xboard2Output, MoveAndThinkingLinesNoWhisperKibitzOrTellics) {
    EngineProcess e;
    ASSERT_TRUE(start_v2(e));
    ASSERT_TRUE(e.send("name Tester"));
    ASSERT_TRUE(ping(e, 1));  // no greeting before the pong
    ASSERT_TRUE(e.send("post"));
    ASSERT_TRUE(e.send("sd 5"));
    ASSERT_TRUE(e.send("usermove e2e4"));
    std::string move, thinking;
    ASSERT_TRUE(expect_move(e, &move, &thinking));
    EXPECT_TRUE(is_coord_move(move)) << move;
    std::vector<Thinking> t;
    ASSERT_TRUE(parse_thinking(thinking, &t));
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back().depth, 5);
    EXPECT_EQ(t.back().pv.substr(0, 4), move) << "the variation begins with the move played";
    for (size_t i = 1; i < t.size(); i++) EXPECT_GE(t[i].nodes, t[i - 1].nodes);
    std::string after;
    ASSERT_TRUE(ping(e, 2, &after));
    EXPECT_EQ(after, "") << "no whisper or kibitz after the move";

    // A forced mate: no kibitz, and the score in the mate form.
    ASSERT_TRUE(e.send("force"));
    ASSERT_TRUE(e.send("setboard 7k/5Q2/6K1/8/8/8/8/8 w - - 0 1"));
    ASSERT_TRUE(e.send("go"));
    ASSERT_TRUE(expect_move(e, &move, &thinking));
    EXPECT_EQ(move, "f7g7");
    t.clear();
    ASSERT_TRUE(parse_thinking(thinking, &t));
    EXPECT_EQ(t.back().score, 100001);
    ASSERT_TRUE(ping(e, 3, &after));
    EXPECT_EQ(after, "1-0 {White mates}\n");
}

TEST(Xboard2Output, PromotionMoveHasItsLetterAndNoBlank) {
    EngineProcess e;
    ASSERT_TRUE(start_v2(e));
    ASSERT_TRUE(e.send("force"));
    // Only the pawn can move, and only by promoting.
    ASSERT_TRUE(e.send("setboard 8/P7/8/8/8/1b6/p1k5/K7 w - - 0 1"));
    ASSERT_TRUE(e.send("sd 4"));
    ASSERT_TRUE(e.send("go"));
    std::string move;
    ASSERT_TRUE(expect_move(e, &move));
    EXPECT_EQ(move, "a7a8q");
}

TEST(Xboard2Output, ResultLines) {
    const struct {
        const char* fen;
        std::vector<std::string> moves;  // played in force mode before "go"
        const char* result;
        bool engine_moves;
    } cases[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", {}, "1-0 {White mates}", true},
        {"8/8/8/8/8/6k1/5q2/7K b - - 0 1", {}, "0-1 {Black mates}", true},
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", {}, "1-0 {White mates}", false},  // the engine is mated
        {"k7/8/1QK5/8/8/8/8/8 b - - 0 1", {}, "1/2-1/2 {Stalemate}", false},
        {"7k/8/8/8/8/8/8/K5R1 w - - 99 80", {}, "1/2-1/2 {50 move rule}", true},
        // The black king has h8 and h7 only: its move repeats the position a third time.
        {"7k/5K2/8/5N2/8/8/8/R7 w - - 0 1",
         {"a1a2", "h8h7", "a2a1", "h7h8", "a1a2", "h8h7", "a2a1"},
         "1/2-1/2 {Draw by repetition}",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        SCOPED_TRACE(c.fen);
        EngineProcess e;
        ASSERT_TRUE(start_v2(e));
        ASSERT_TRUE(e.send("force"));
        ASSERT_TRUE(e.send(std::string("setboard ") + c.fen));
        ASSERT_TRUE(e.send("sd 3"));
        for (const std::string& m : c.moves) ASSERT_TRUE(e.send("usermove " + m));
        ASSERT_TRUE(e.send("go"));
        std::string before;
        ASSERT_TRUE(e.expect_line(Stream::Out, c.result, &before, 20000));
        EXPECT_EQ(before.find("move ") != std::string::npos, c.engine_moves) << before;
        EXPECT_EQ(before.find("Drawn"), std::string::npos);
        EXPECT_EQ(before.find("mates!"), std::string::npos);
    }
}

TEST(Xboard2Errors, IllegalMovesUnknownCommandsBadFenAndVariants) {
    EngineProcess e;
    ASSERT_TRUE(start_v2(e));
    ASSERT_TRUE(e.send("force"));
    const struct {
        const char* line;
        const char* answer;
    } cases[] = {
        {"usermove e2e5", "Illegal move: e2e5"},
        {"e7e5", "Illegal move: e7e5"},  // a move without "usermove", Black's while White is to move
        {"usermove Nf6", "Illegal move: Nf6"},
        {"usermove e7e8k", "Illegal move: e7e8k"},
        {"frobnicate 3", "Error (unknown command): frobnicate 3"},
        {"variant crazyhouse", "Error (unsupported variant): crazyhouse"},
        {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",
         "Error (bad FEN: placement: fewer than eight ranks): rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1"},
        {"setboard 4k3/8/8/8/8/8/8/4K3 x - - 0 1",
         "Error (bad FEN: side to move: not 'w' or 'b'): 4k3/8/8/8/8/8/8/4K3 x - - 0 1"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(e.send(c.line));
        std::string line;
        ASSERT_TRUE(e.next_line(Stream::Out, &line));
        EXPECT_EQ(line, c.answer);
    }
    // Nothing of this changed the start position, and "variant normal" is accepted.
    ASSERT_TRUE(e.send("variant normal"));
    ASSERT_TRUE(e.send("usermove e2e4"));
    ASSERT_TRUE(e.send("usermove e7e5"));
    std::string before;
    ASSERT_TRUE(ping(e, 1, &before));
    EXPECT_EQ(before, "");
    EXPECT_EQ(e.take_unread(Stream::Err), "") << "no version-1 error lines on standard error";
}

TEST(Xboard2Commands, NewForceGoPlayotherAndBareMoves) {
    EngineProcess e;
    ASSERT_TRUE(start_v2(e));
    ASSERT_TRUE(e.send("new"));
    ASSERT_TRUE(e.send("sd 2"));
    ASSERT_TRUE(e.send("e2e4"));  // a bare move is taken as well; the engine plays Black
    std::string move;
    ASSERT_TRUE(expect_move(e, &move));
    ASSERT_TRUE(e.send("force"));
    ASSERT_TRUE(e.send("usermove g1f3"));
    std::string before;
    ASSERT_TRUE(ping(e, 1, &before));
    EXPECT_EQ(before, "") << "force: no reply";
    ASSERT_TRUE(e.send("playother"));  // Black to move: the engine takes White
    ASSERT_TRUE(ping(e, 2, &before));
    EXPECT_EQ(before, "");
    ASSERT_TRUE(e.send("usermove a7a6"));
    ASSERT_TRUE(expect_move(e, &move));  // White's reply
    ASSERT_TRUE(e.send("go"));           // Black to move: the engine plays Black now
    ASSERT_TRUE(expect_move(e, &move));
    ASSERT_TRUE(e.send("new"));  // the start position, engine Black: no move
    ASSERT_TRUE(ping(e, 3, &before));
    EXPECT_EQ(before, "");
    ASSERT_TRUE(e.send("go"));  // White to move: the engine plays White
    ASSERT_TRUE(expect_move(e, &move));
    EXPECT_TRUE(is_coord_move(move, false, "12", "34")) << move;
    ASSERT_TRUE(e.send("quit"));
    expect_exit_code(e, 1);
}

// A game goes on past 900 half-moves: the 900th used to be refused
// ("Illegal move") and the engine's turn ended it ("Game length limit
// reached"), which no rule of chess does.
TEST(Xboard2Commands, AGameGoesOnPastNineHundredHalfMoves) {
    EngineProcess e;
    ASSERT_TRUE(start_v2(e, {"-n"}));
    ASSERT_TRUE(e.send("new"));
    ASSERT_TRUE(e.send("force"));
    ASSERT_TRUE(e.send("sd 3"));
    const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string moves;
    for (int ply = 0; ply < 1000; ply++) moves += std::string("usermove ") + cycle[ply % 4] + "\n";
    ASSERT_TRUE(e.send_raw(moves));
    std::string before;
    ASSERT_TRUE(ping(e, 1, &before));
    EXPECT_EQ(before, "") << "every move is taken";
    ASSERT_TRUE(e.send("go"));  // White to move at ply 1000
    std::string move;
    ASSERT_TRUE(expect_move(e, &move, &before));
    EXPECT_TRUE(is_coord_move(move, false, "12", "34")) << move;
    ASSERT_TRUE(ping(e, 2, &before));
    EXPECT_EQ(before.find("Game length"), std::string::npos) << before;
    ASSERT_TRUE(e.send("quit"));
    expect_exit_code(e, 1);
}

TEST(Xboard2Commands, QuietCommandsAnswerNothing) {
    EngineProcess e;
    ASSERT_TRUE(start_v2(e));
    for (const char* line : {"accepted ping", "rejected san", "hard", "easy", "random", "computer", "rating 2000 1800",
                             "draw", "cores 4", "egtpath syzygy /tmp", "name Some Body", "otim 500", "time 500",
                             "level 40 5 0", "level 0 0:30 1.5", "st 3", "sd 4", "post", "nopost", "memory 8",
                             "xboard", "result 1-0 {White wins}", "?", ".", "exit", "white", "black", "ponder",
                             "ponder off", "resume", ""}) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(e.send(line));
        std::string before;
        ASSERT_TRUE(ping(e, 7, &before));
        EXPECT_EQ(before, "");
    }
}

TEST(Xboard2Commands, UndoRemoveSetboardAndHint) {
    EngineProcess e;
    ASSERT_TRUE(start_v2(e, {"-d"}));
    ASSERT_TRUE(e.send("force"));
    ASSERT_TRUE(e.send("usermove e2e4"));
    ASSERT_TRUE(e.send("usermove e7e5"));
    ASSERT_TRUE(e.send("usermove g1f3"));
    ASSERT_TRUE(e.send("remove"));  // back to after 1. e4
    ASSERT_TRUE(e.send("undo"));    // the start position, Black's... no: White to move
    ASSERT_TRUE(e.send("usermove d2d4"));  // legal only with White to move in the start position
    std::string before;
    ASSERT_TRUE(ping(e, 1, &before));
    EXPECT_EQ(before.find("Illegal"), std::string::npos) << before;
    EXPECT_NE(before.find("  .  .  . *P  .  .  .  .\n"), std::string::npos) << "the board after d4: " << before;

    // A bad FEN keeps the position: d7d5 is still Black's legal reply.
    ASSERT_TRUE(e.send("setboard 8/8/8/8 w - - 0 1"));
    ASSERT_TRUE(e.expect(Stream::Out, "Error (bad FEN"));
    ASSERT_TRUE(e.send("usermove d7d5"));
    ASSERT_TRUE(ping(e, 2, &before));
    EXPECT_EQ(before.find("Illegal"), std::string::npos) << before;

    // The hint is the reply the last search expected, in coordinate form.
    ASSERT_TRUE(e.send("setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"));
    ASSERT_TRUE(e.send("sd 4"));
    ASSERT_TRUE(e.send("go"));
    std::string move;
    ASSERT_TRUE(expect_move(e, &move));
    ASSERT_TRUE(e.send("hint"));
    std::string hint;
    ASSERT_TRUE(e.expect(Stream::Out, "Hint: ", nullptr));
    ASSERT_TRUE(e.next_line(Stream::Out, &hint));
    EXPECT_TRUE(is_coord_move(hint)) << hint;
}

TEST(Xboard2Commands, BookListingEndsAtItsEmptyLine) {
    EngineProcess e;
    ASSERT_TRUE(e.write_file("black.bin", book_line({"e2e4", "e7e5", "g1f3", "b8c6"}) +
                                              book_line({"e2e4", "e7e5", "f1c4"})));
    ASSERT_TRUE(start_v2(e));
    ASSERT_TRUE(e.send("bk"));  // nothing to list yet: the closing empty line alone
    std::string before;
    ASSERT_TRUE(ping(e, 1, &before));
    EXPECT_EQ(before, "\n");
    ASSERT_TRUE(e.send("usermove e2e4"));
    std::string move;
    ASSERT_TRUE(expect_move(e, &move));
    EXPECT_EQ(move, "e7e5");  // the book's reply
    ASSERT_TRUE(e.send("bk"));
    ASSERT_TRUE(ping(e, 2, &before));
    EXPECT_EQ(before,
              "   g1f3   b8c6     1\n"
              "   f1c4     1\n"
              "\n");
}

TEST(Xboard2Commands, MemoryReallocatesTheTables) {
    EngineProcess e;
    ASSERT_TRUE(start_v2(e));
    ASSERT_TRUE(e.send("memory 16"));
    ASSERT_TRUE(ping(e, 1));
    EXPECT_NE(e.take_unread(Stream::Err).find(" allocated "), std::string::npos) << "the tables were set up again";
    ASSERT_TRUE(e.send("memory 100000"));  // clamped to the largest request
    ASSERT_TRUE(ping(e, 2));
    ASSERT_TRUE(e.send("memory x"));
    ASSERT_TRUE(e.expect(Stream::Out, "Error (memory needs a number of megabytes): x"));
    ASSERT_TRUE(e.send("sd 3"));
    ASSERT_TRUE(e.send("usermove e2e4"));
    std::string move;
    ASSERT_TRUE(expect_move(e, &move));
}

TEST(Xboard2Search, LinesDuringTheSearchWaitForTheMovePingIncluded) {
    EngineProcess e;
    ASSERT_TRUE(start_v2(e));
    ASSERT_TRUE(e.send("post"));
    ASSERT_TRUE(e.send("st 2"));
    const auto go = Clock::now();
    ASSERT_TRUE(e.send("go"));
    ASSERT_TRUE(e.expect(Stream::Out, "\n"));  // the first thinking line: the search runs
    for (const char* line : {"accepted usermove", "time 10000", "otim 10000", "hard", "ping 5"})
        ASSERT_TRUE(e.send(line));
    std::string move, thinking;
    ASSERT_TRUE(expect_move(e, &move, &thinking));
    std::string after;
    ASSERT_TRUE(e.expect_line(Stream::Out, "pong 5", &after));
    EXPECT_EQ(after, "");
    std::vector<Thinking> t;
    ASSERT_TRUE(parse_thinking(thinking, &t));
    // st 2 keeps 40 centiseconds back. The search stops after an iteration
    // that ends past two fifths of the rest (64 centiseconds), or at the
    // hard limit inside an iteration that prints no line. Either way it ran
    // at least 64 steps of the engine's centisecond clock after "go", which
    // can be as little as 630 ms, since the clock's first reading is cut to
    // its centisecond; the last line's time may be far earlier.
    const int took = ms_since(go);
    EXPECT_GE(took, 630) << "the lines did not cut the search short";
    EXPECT_LT(took, 5000);
}

// "pause" holds the engine's search where it is, clock and all, until
// "resume" (an interface that pauses a game need not stop the process); a
// pause while the engine waits keeps it from starting its turn, and one in
// analysis stops the thinking lines until "resume".
TEST(Xboard2Search, PauseHoldsTheSearchAndItsClockUntilResume) {
    EngineProcess e;
    ASSERT_TRUE(start_v2(e));
    ASSERT_TRUE(e.send("post"));
    ASSERT_TRUE(e.send("st 1"));  // 80 centiseconds for the move
    ASSERT_TRUE(e.send("go"));
    ASSERT_TRUE(e.expect(Stream::Out, "\n"));
    ASSERT_TRUE(e.send("pause"));
    e.collect_for(300);  // lines already on their way
    e.take_unread(Stream::Out);
    e.collect_for(1500);
    EXPECT_EQ(e.take_unread(Stream::Out), "") << "nothing is printed while paused";
    const auto resumed = Clock::now();
    ASSERT_TRUE(e.send("resume"));
    std::string move, thinking;
    ASSERT_TRUE(expect_move(e, &move, &thinking, 5000));
    EXPECT_GE(ms_since(resumed), 300) << "the pause was counted against the move's time";
    std::vector<Thinking> t;
    ASSERT_TRUE(parse_thinking(thinking, &t));
    for (const Thinking& line : t) EXPECT_LT(line.time, 150) << "the pause counted in the thinking time";
    ASSERT_TRUE(ping(e, 1));

    // Paused while waiting: the reply gets no answer until "resume".
    ASSERT_TRUE(e.send("pause"));
    ASSERT_TRUE(e.send("usermove e7e5"));
    ASSERT_TRUE(ping(e, 2));
    e.collect_for(1000);
    EXPECT_EQ(e.take_unread(Stream::Out), "");
    ASSERT_TRUE(e.send("resume"));
    ASSERT_TRUE(expect_move(e, &move, nullptr, 5000));

    // In analysis.
    ASSERT_TRUE(e.send("force"));
    ASSERT_TRUE(e.send("analyze"));
    ASSERT_TRUE(e.expect(Stream::Out, "\n"));
    ASSERT_TRUE(e.send("pause"));
    e.collect_for(300);
    e.take_unread(Stream::Out);
    e.collect_for(1000);
    EXPECT_EQ(e.take_unread(Stream::Out), "");
    ASSERT_TRUE(e.send("resume"));
    ASSERT_TRUE(e.expect(Stream::Out, "\n", nullptr, 5000));
    ASSERT_TRUE(e.send("exit"));
    ASSERT_TRUE(ping(e, 3));
}

TEST(Xboard2Search, MoveNowStopsTheSearchAndMoves) {
    EngineProcess e;
    ASSERT_TRUE(start_v2(e));
    ASSERT_TRUE(e.send("post"));
    ASSERT_TRUE(e.send("st 60"));
    ASSERT_TRUE(e.send("go"));
    ASSERT_TRUE(e.expect(Stream::Out, "\n"));
    const auto sent = Clock::now();
    ASSERT_TRUE(e.send("?"));
    std::string move;
    ASSERT_TRUE(expect_move(e, &move, nullptr, 3000));
    EXPECT_LT(ms_since(sent), 2000);
    ASSERT_TRUE(ping(e, 1));
}

TEST(Xboard2Search, ResultForceNewAndQuitStopTheSearchWithoutAMove) {
    for (const char* line : {"result 1-0 {White resigns}", "force", "new", "quit"}) {
        SCOPED_TRACE(line);
        EngineProcess e;
        ASSERT_TRUE(start_v2(e));
        ASSERT_TRUE(e.send("post"));
        ASSERT_TRUE(e.send("st 60"));
        ASSERT_TRUE(e.send("go"));
        ASSERT_TRUE(e.expect(Stream::Out, "\n"));
        const auto sent = Clock::now();
        ASSERT_TRUE(e.send(line));
        if (std::string(line) == "quit") {
            expect_exit_code(e, 1);
            EXPECT_LT(ms_since(sent), 2000);
            EXPECT_EQ(e.out().find("move "), std::string::npos);
            continue;
        }
        std::string before;
        ASSERT_TRUE(ping(e, 1, &before, 3000));
        EXPECT_LT(ms_since(sent), 2000);
        EXPECT_EQ(before.find("move "), std::string::npos) << before;
        // The engine goes on: after "go" it plays the side to move (White still).
        ASSERT_TRUE(e.send("st 1"));
        ASSERT_TRUE(e.send("go"));
        std::string move;
        ASSERT_TRUE(expect_move(e, &move));
        EXPECT_TRUE(is_coord_move(move, false, "12", "34")) << move;
    }
}

// Thirty queens: no root move of depth 1 ends in any time a test waits. The
// lines that stop a search used to go unanswered there, the first iteration
// running on: now "?" gets the first legal move in the engine's order (shown
// in a thinking line as a searched move is), and "result", "force" and
// "new" end the search without a move, as they do later in a search.
TEST(Xboard2Search, StoppingLinesEndAFirstIterationThatWouldNotEnd) {
    for (const char* line : {"?", "result 1-0 {White resigns}", "force", "new"}) {
        SCOPED_TRACE(line);
        EngineProcess e;
        ASSERT_TRUE(start_v2(e));
        ASSERT_TRUE(e.send("post"));
        ASSERT_TRUE(e.send("setboard qqqqkqqq/qqqqqqqq/8/8/8/8/QQQQQQQQ/QQQQKQQQ w - - 0 1"));
        ASSERT_TRUE(e.send("go"));
        e.collect_for(300);
        ASSERT_EQ(e.unread(Stream::Out), "") << "depth 1 ended by itself";
        const auto sent = Clock::now();
        ASSERT_TRUE(e.send(line));
        std::string before;
        if (std::string(line) == "?") {
            std::string move;
            ASSERT_TRUE(expect_move(e, &move, &before, 3000));
            EXPECT_TRUE(is_coord_move(move, false, "12", "5678")) << move;
            std::vector<Thinking> t;
            ASSERT_TRUE(parse_thinking(before, &t));
            ASSERT_EQ(t.size(), 1u) << before;
            EXPECT_EQ(t[0].pv, move);
        }
        ASSERT_TRUE(ping(e, 1, &before, 3000));
        EXPECT_LT(ms_since(sent), 2000);
        EXPECT_EQ(before.find("move "), std::string::npos) << before;
        EXPECT_EQ(e.take_unread(Stream::Err).find("Illegal"), std::string::npos);
    }
}

// The engine plays both sides with its clock kept as an interface would: the
// time it took is taken off, the increment added, and "time" sent before each
// move. The clock must never run out.
void play_on_the_clock(const std::vector<std::string>& setup, int clock_cs, int increment_cs, int moves,
                       int per_move_limit_cs) {
    EngineProcess e;
    ASSERT_TRUE(start_v2(e));
    for (const std::string& line : setup) ASSERT_TRUE(e.send(line));
    int clocks[2] = {clock_cs, clock_cs};
    for (int i = 0; i < moves; i++) {
        int& clock = clocks[i % 2];
        ASSERT_TRUE(e.send("time " + std::to_string(clock)));
        ASSERT_TRUE(e.send("otim " + std::to_string(clocks[1 - i % 2])));
        const auto t = Clock::now();
        ASSERT_TRUE(e.send("go"));
        std::string move;
        ASSERT_TRUE(expect_move(e, &move));
        const int used = ms_since(t) / 10;
        ASSERT_TRUE(e.send("force"));
        clock -= used;
        EXPECT_GT(clock, 0) << "flag fell at move " << i;
        if (per_move_limit_cs > 0) {
            EXPECT_LT(used, per_move_limit_cs) << "move " << i;
        }
        clock += increment_cs;
        if (clock <= 0) return;
    }
}

TEST(Xboard2Clock, IncrementGameWithTenSecondsNeverRunsOut) {
    play_on_the_clock({"new", "level 0 0:10 0.1", "force"}, 1000, 10, 50, 0);
}

TEST(Xboard2Clock, TheLastSecondsOfASessionNeverRunOut) {
    // Moves late in a "level 40 0:20 0" session with three seconds left.
    play_on_the_clock({"new", "level 40 0:20 0", "force"}, 300, 0, 12, 0);
}

TEST(Xboard2Clock, FixedSecondPerMoveIsKept) {
    play_on_the_clock({"new", "st 1", "force"}, 100000, 0, 6, 100);
}

TEST(Xboard2Analysis, AnalysesRestartsOnChangesAndExitLeavesIt) {
    EngineProcess e;
    ASSERT_TRUE(start_v2(e));
    ASSERT_TRUE(e.send("post"));
    ASSERT_TRUE(e.send("force"));
    ASSERT_TRUE(e.send("analyze"));
    ASSERT_TRUE(e.expect(Stream::Out, "\n"));
    e.collect_for(1200);
    ASSERT_TRUE(e.send("."));
    std::string before;
    ASSERT_TRUE(e.expect(Stream::Out, "stat01: ", &before));
    std::string status;
    ASSERT_TRUE(e.next_line(Stream::Out, &status));
    const std::vector<std::string> fields = words_of(status);
    EXPECT_TRUE(fields.size() == 5 && is_number(fields[0], false) && is_number(fields[1], false) &&
                is_number(fields[2], false) && fields[3] == "0" && fields[4] == "0")
        << status;
    ASSERT_TRUE(ping(e, 1, &before));  // answered during the analysis
    std::vector<Thinking> t;
    ASSERT_TRUE(parse_thinking(before, &t));
    EXPECT_EQ(e.out().find("move "), std::string::npos) << "analysis plays nothing";

    // A move restarts the analysis in the new position: Black's moves lead.
    ASSERT_TRUE(e.send("usermove e2e4"));
    std::string depth_one;
    do ASSERT_TRUE(e.next_line(Stream::Out, &depth_one));
    while (depth_one.rfind("1 ", 0) != 0);
    e.collect_for(500);
    ASSERT_TRUE(ping(e, 2, &before));
    t.clear();
    ASSERT_TRUE(parse_thinking(depth_one + "\n", &t));
    ASSERT_FALSE(t.empty());
    EXPECT_TRUE(is_coord_move(t[0].pv.substr(0, 4), false, "78", "56")) << t[0].pv;

    // setboard and undo restart it too.
    ASSERT_TRUE(e.send("setboard 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"));
    do ASSERT_TRUE(e.next_line(Stream::Out, &depth_one));
    while (depth_one.rfind("1 ", 0) != 0);
    ASSERT_TRUE(e.send("undo"));  // nothing to take back after a set-up: still analysing
    e.collect_for(300);
    ASSERT_TRUE(e.send("exit"));
    ASSERT_TRUE(ping(e, 3));
    e.collect_for(500);
    EXPECT_EQ(e.take_unread(Stream::Out), "") << "no thinking after exit";
    EXPECT_TRUE(e.running());
    EXPECT_EQ(e.out().find("move "), std::string::npos);
    ASSERT_TRUE(e.send("quit"));
    expect_exit_code(e, 1);
}

// Analysing the same position again finds its lines in the table: every
// thinking line still carries a move, none is printed with an empty variation.
TEST(Xboard2Analysis, ARestartOnTheSamePositionPrintsNoLineWithoutAMove) {
    EngineProcess e;
    ASSERT_TRUE(start_v2(e));
    ASSERT_TRUE(e.send("post"));
    ASSERT_TRUE(e.send("force"));
    ASSERT_TRUE(e.send("analyze"));
    ASSERT_TRUE(e.expect(Stream::Out, "\n"));
    e.collect_for(1200);
    ASSERT_TRUE(e.send("exit"));
    ASSERT_TRUE(e.send("analyze"));
    e.collect_for(1200);
    std::string before;
    ASSERT_TRUE(ping(e, 1, &before));
    std::vector<Thinking> t;
    EXPECT_TRUE(parse_thinking(before, &t));
    ASSERT_TRUE(e.send("quit"));
    expect_exit_code(e, 1);
}

TEST(Xboard2Analysis, AMatedPositionEndsTheAnalysisQuietly) {
    EngineProcess e;
    ASSERT_TRUE(start_v2(e));
    ASSERT_TRUE(e.send("post"));
    ASSERT_TRUE(e.send("force"));
    ASSERT_TRUE(e.send("setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"));
    ASSERT_TRUE(e.send("analyze"));
    std::string before;
    ASSERT_TRUE(ping(e, 1, &before));
    e.collect_for(300);
    ASSERT_TRUE(ping(e, 2, &before));
    EXPECT_EQ(before, "");
    ASSERT_TRUE(e.send("exit"));
    ASSERT_TRUE(ping(e, 3));
}

}  // namespace
}  // namespace e2e

// SPDX-License-Identifier: GPL-3.0-or-later
// The UCI front end through the real binary: the handshake and the protocol
// choice, every form of "go", stop, isready and quit during a search, bad
// FENs and illegal moves, the book, mate and stalemate, the checks that UCI
// tournament managers make before a match, and the same search as the
// xboard side.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "board/board.h"
#include "board/notation.h"
#include "oracle/oracle.h"

namespace e2e {
namespace {

#define KIWIPETE "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"

std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool is_number(const std::string& t, bool may_be_negative = false) {
    size_t i = may_be_negative && !t.empty() && t[0] == '-' ? 1 : 0;
    if (i >= t.size()) return false;
    for (; i < t.size(); i++)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

bool is_coordinate_move(const std::string& t) {
    if (t.size() != 4 && t.size() != 5) return false;
    auto file = [](char c) { return c >= 'a' && c <= 'h'; };
    auto rank = [](char c) { return c >= '1' && c <= '8'; };
    return file(t[0]) && rank(t[1]) && file(t[2]) && rank(t[3]) &&
           (t.size() == 4 || std::string("qrbn").find(t[4]) != std::string::npos);
}

// What an "info" line says; parse_info checks that every keyword has its value.
struct Info {
    int depth = -1, seldepth = -1;
    bool has_score = false, mate = false;
    int score = 0;
    long long nodes = -1, nps = -1, time = -1;
    std::vector<std::string> pv;
};

::testing::AssertionResult parse_info(const std::string& line, Info* info) {
    const std::vector<std::string> w = words_of(line);
    if (w.empty() || w[0] != "info") return ::testing::AssertionFailure() << "not an info line: " << line;
    for (size_t i = 1; i < w.size(); i++) {
        const std::string& k = w[i];
        const bool has_next = i + 1 < w.size();
        if (k == "string") return ::testing::AssertionSuccess();
        if (k == "pv") {
            if (!has_next) return ::testing::AssertionFailure() << "pv without moves: " << line;
            for (i++; i < w.size(); i++) {
                if (!is_coordinate_move(w[i])) return ::testing::AssertionFailure() << "bad pv move: " << line;
                info->pv.push_back(w[i]);
            }
            break;
        }
        if (k == "score") {
            if (i + 2 >= w.size() || (w[i + 1] != "cp" && w[i + 1] != "mate") || !is_number(w[i + 2], true))
                return ::testing::AssertionFailure() << "bad score: " << line;
            info->has_score = true;
            info->mate = w[i + 1] == "mate";
            info->score = std::atoi(w[i + 2].c_str());
            i += 2;
            continue;
        }
        if (!has_next || !is_number(w[i + 1])) return ::testing::AssertionFailure() << k << " without a value: " << line;
        const long long v = std::atoll(w[i + 1].c_str());
        if (k == "depth") info->depth = static_cast<int>(v);
        else if (k == "seldepth") info->seldepth = static_cast<int>(v);
        else if (k == "nodes") info->nodes = v;
        else if (k == "nps") info->nps = v;
        else if (k == "time") info->time = v;
        else return ::testing::AssertionFailure() << "unknown keyword " << k << ": " << line;
        i++;
    }
    if (info->depth < 1 || info->seldepth < info->depth || !info->has_score || info->nodes < 0 || info->nps < 0 ||
        info->time < 0)
        return ::testing::AssertionFailure() << "incomplete info line: " << line;
    return ::testing::AssertionSuccess();
}

struct GoResult {
    std::vector<Info> infos;
    std::vector<std::string> other;  // lines that are neither info lines nor the bestmove
    std::string bestmove;
    long long elapsed_ms = 0;
};

class UciTest : public ::testing::Test {
protected:
    void start(const std::vector<std::string>& args = {"-n"}) {
        ASSERT_TRUE(e_.start(args));
        ASSERT_TRUE(e_.send("uci"));
        ASSERT_TRUE(e_.expect_line(Stream::Out, "uciok", &handshake_));
    }
    void ready() {
        ASSERT_TRUE(e_.send("isready"));
        ASSERT_TRUE(e_.expect_line(Stream::Out, "readyok", &before_ready_));
    }
    // Sends a go command and reads every line up to its bestmove.
    void go(const std::string& command, GoResult* r, int timeout_ms = 20000) {
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(e_.send(command));
        read_to_bestmove(r, timeout_ms);
        r->elapsed_ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                            .count();
    }
    void read_to_bestmove(GoResult* r, int timeout_ms = 20000) {
        for (;;) {
            std::string line;
            ASSERT_TRUE(e_.next_line(Stream::Out, &line, timeout_ms));
            if (line.rfind("bestmove ", 0) == 0) {
                const std::vector<std::string> w = words_of(line);
                ASSERT_EQ(w.size(), 2u) << line;
                r->bestmove = w[1];
                return;
            }
            if (line.rfind("info ", 0) == 0 && line.rfind("info string", 0) != 0) {
                Info info;
                ASSERT_TRUE(parse_info(line, &info));
                r->infos.push_back(info);
            } else {
                r->other.push_back(line);
            }
        }
    }
    // Moves legal in sequence after the position command base (which must
    // end with "moves" or take them): the engine itself says so, since an
    // illegal move gets an "info string".
    ::testing::AssertionResult legal_after(const std::string& base, const std::vector<std::string>& moves) {
        std::string command = base;
        for (const std::string& m : moves) command += " " + m;
        if (!e_.send(command) || !e_.send("isready")) return ::testing::AssertionFailure() << "engine gone";
        std::string before;
        auto r = e_.expect_line(Stream::Out, "readyok", &before);
        if (!r) return r;
        if (before.find("info string") != std::string::npos)
            return ::testing::AssertionFailure() << command << " -> " << before;
        return ::testing::AssertionSuccess();
    }
    // No second bestmove arrives for a while.
    void no_more_bestmove(int ms = 300) {
        e_.collect_for(ms);
        EXPECT_EQ(e_.unread(Stream::Out).find("bestmove"), std::string::npos) << e_.unread(Stream::Out);
    }

    EngineProcess e_;
    std::string handshake_, before_ready_;
};

// --- handshake and protocol choice ---------------------------------------------

TEST_F(UciTest, HandshakeNamesTheEngineAndItsOptions) {
    start({});
    for (const char* line : {"id name Velmarch " VELMARCH_VERSION "\n", "option name Hash type spin default 4 min 1 max 1024\n",
                             "option name OwnBook type check default true\n", "option name Clear Hash type button\n"})
        EXPECT_NE(handshake_.find(line), std::string::npos) << line << handshake_;
    EXPECT_NE(handshake_.find("id author "), std::string::npos);
    EXPECT_LT(handshake_.find("id name"), handshake_.find("option name Hash"));
    ready();
    // Options: known ones are taken, unknown ones ignored; the engine still answers.
    for (const char* line : {"setoption name Hash value 16", "setoption name Clear Hash", "setoption name OwnBook value false",
                             "setoption name Nonsense value 3", "setoption name Hash value 0", "setoption name hash value 8",
                             "setoption", "debug on", "register later", "something unknown"})
        ASSERT_TRUE(e_.send(line));
    ready();
    EXPECT_EQ(before_ready_, "");
    GoResult r;
    go("go depth 3", &r);
    EXPECT_TRUE(is_coordinate_move(r.bestmove));
    ASSERT_TRUE(e_.send("quit"));
    int code = -1;
    ASSERT_TRUE(e_.wait_exit(&code));
    EXPECT_EQ(code, 0);
}

TEST_F(UciTest, OnlyAFirstLineUciChoosesTheProtocol) {
    // As a later line, "uci" is what it always was to the xboard side: a line
    // the move parser rejects without a word.
    ASSERT_TRUE(e_.start_ready({"-n"}));
    ASSERT_TRUE(e_.send("uci"));
    std::string out;
    ASSERT_TRUE(e_.sync(&out));
    EXPECT_EQ(out, "");
    // And an xboard first line is still read by the interpreter.
    EngineProcess x;
    ASSERT_TRUE(x.start({"-n"}));
    ASSERT_TRUE(x.send("xboard"));
    ASSERT_TRUE(x.expect_line(Stream::Out, FEATURE_LINE));
}

// --- the forms of go ------------------------------------------------------------

TEST_F(UciTest, EveryFormOfGoGivesOneLegalBestmove) {
    start();
    struct Case {
        const char* position;
        const char* go;
        long long max_ms;  // generous bounds on the wall time
    };
    const Case cases[] = {
        {"position startpos", "go depth 4", 20000},
        {"position startpos moves e2e4", "go nodes 30000", 20000},
        {"position startpos moves e2e4 e7e5", "go movetime 300", 1500},
        {"position startpos", "go wtime 2000 btime 2000", 1500},
        {"position startpos moves d2d4", "go wtime 3000 btime 1000 winc 10 binc 10 movestogo 5", 1000},
        {"position startpos", "go wtime 1000 winc 10", 1000},
        {"position fen 8/8/8/4k3/8/8/8/R3K3 w - - 0 1", "go depth 6 nodes 5000 movetime 5000", 20000},
        {"position startpos", "go", 20000},  // no limit given: one is chosen by depth
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(e_.send(c.position));
        GoResult r;
        if (std::string(c.go) == "go") {
            // A bare go searches without end until "stop".
            ASSERT_TRUE(e_.send("go"));
            ASSERT_TRUE(e_.expect(Stream::Out, "info depth 5"));
            std::string rest;
            ASSERT_TRUE(e_.next_line(Stream::Out, &rest));
            ASSERT_TRUE(e_.send("stop"));
            read_to_bestmove(&r);
        } else {
            go(c.go, &r);
        }
        SCOPED_TRACE(c.go);
        EXPECT_TRUE(r.other.empty()) << r.other[0];
        ASSERT_FALSE(r.infos.empty());
        EXPECT_LE(r.elapsed_ms, c.max_ms);
        const std::string base = std::string(c.position).find(" moves") == std::string::npos
                                     ? std::string(c.position) + " moves"
                                     : std::string(c.position);
        EXPECT_TRUE(legal_after(base, {r.bestmove}));
        for (const Info& i : r.infos) EXPECT_TRUE(legal_after(base, i.pv));
        const Info& last = r.infos.back();
        if (std::string(c.go) == "go depth 4") {
            EXPECT_EQ(last.depth, 4);
        }
        if (std::string(c.go) == "go nodes 30000") {
            EXPECT_LT(last.nodes, 30000 + 2000) << "nodes are checked at each poll";
        }
        no_more_bestmove(50);
    }
}

// "time" is real milliseconds and "nps" is worked out from it: a depth-1
// search from the start (a few dozen nodes) takes well under a centisecond
// and must not be reported as 10 ms; a longer search reports no more time
// than the test saw pass.
TEST_F(UciTest, InfoTimeIsMillisecondsAndNpsFollowsFromIt) {
    start();
    struct Case {
        const char* go;
        long long most_ms;  // the report's time of the first line stays below this
    };
    for (const Case c : {Case{"go depth 1", 10}, Case{"go movetime 300", 300}}) {
        SCOPED_TRACE(c.go);
        ASSERT_TRUE(e_.send("position startpos"));
        GoResult r;
        go(c.go, &r);
        ASSERT_FALSE(r.infos.empty());
        EXPECT_LT(r.infos.front().time, c.most_ms);
        for (const Info& i : r.infos) {
            EXPECT_LE(i.time, r.elapsed_ms + 1);  // both clocks cut to whole milliseconds
            EXPECT_EQ(i.nps, i.nodes * 1000 / std::max(i.time, 1LL)) << "depth " << i.depth << " time " << i.time;
        }
    }
}

TEST_F(UciTest, StopIsreadyAndOtherLinesDuringASearch) {
    start();
    ASSERT_TRUE(e_.send("position startpos"));
    ASSERT_TRUE(e_.send("go infinite"));
    ASSERT_TRUE(e_.expect(Stream::Out, "info depth 6"));
    // isready is answered at once, the search goes on.
    ASSERT_TRUE(e_.send("isready"));
    std::string before;
    ASSERT_TRUE(e_.expect_line(Stream::Out, "readyok", &before, 1000));
    EXPECT_EQ(before.find("bestmove"), std::string::npos);
    // Other lines wait for the end of the search: they do not end it.
    ASSERT_TRUE(e_.send("position fen 4k3/8/8/8/8/8/8/R3K3 w - - 0 1"));
    ASSERT_TRUE(e_.send("ucinewgame"));
    ASSERT_TRUE(e_.send("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"));
    no_more_bestmove(500);
    ASSERT_TRUE(e_.send("stop"));
    GoResult r;
    const auto t0 = std::chrono::steady_clock::now();
    read_to_bestmove(&r, 2000);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    no_more_bestmove(100);
    // The deferred lines were then read in order: the last position is set up.
    GoResult mate;
    go("go depth 3", &mate);
    EXPECT_EQ(mate.bestmove, "a1a8");
    EXPECT_TRUE(legal_after("position startpos moves", {r.bestmove}));
}

TEST_F(UciTest, InfiniteAnswersOnlyAfterStopEvenWhenTheSearchIsDone) {
    start();
    // Mate in one: the search ends at once by itself, yet no bestmove comes before "stop".
    ASSERT_TRUE(e_.send("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"));
    ASSERT_TRUE(e_.send("go infinite"));
    ASSERT_TRUE(e_.expect(Stream::Out, "score mate 1"));
    no_more_bestmove(400);
    ASSERT_TRUE(e_.send("stop"));
    GoResult r;
    read_to_bestmove(&r, 2000);
    EXPECT_EQ(r.bestmove, "a1a8");
}

TEST_F(UciTest, QuitDuringASearchEndsTheProcessPromptly) {
    start();
    ASSERT_TRUE(e_.send("position startpos"));
    ASSERT_TRUE(e_.send("go infinite"));
    ASSERT_TRUE(e_.expect(Stream::Out, "info depth 6"));
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(e_.send("quit"));
    int code = -1;
    ASSERT_TRUE(e_.wait_exit(&code, 2000));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_EQ(code, 0);
    // The end of the input does the same.
    EngineProcess other;
    ASSERT_TRUE(other.start({"-n"}));
    ASSERT_TRUE(other.send("uci"));
    ASSERT_TRUE(other.send("go infinite"));
    ASSERT_TRUE(other.expect(Stream::Out, "info depth 5"));
    other.close_stdin();
    ASSERT_TRUE(other.wait_exit(&code, 2000));
}

// --- position: FEN fields, bad FENs and illegal moves ----------------------------

TEST_F(UciTest, TheFenFieldsAreHonoured) {
    start();
    struct Case {
        const char* fen;
        const char* move;
        bool legal;
    };
    const Case cases[] = {
        {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", true},  // en passant
        {"8/8/8/2k5/3Pp3/8/8/4K3 b - - 0 1", "e4d3", false},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},  // castling rights
        {"4k3/8/8/8/8/8/8/4K2R w Q - 0 1", "e1g1", false},
        {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", true},
        {"r3k3/8/8/8/8/8/8/4K3 b - - 0 1", "e8c8", false},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", "e8d8", true},  // side to move
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", "e1d1", false},
        {"4k3/8/8/8/8/8/8/R3K3 w Q -", "e1c1", true},  // no clocks
    };
    for (const Case& c : cases) {
        if (c.legal) {
            EXPECT_TRUE(legal_after(std::string("position fen ") + c.fen + " moves", {c.move})) << c.fen;
        } else {
            EXPECT_FALSE(legal_after(std::string("position fen ") + c.fen + " moves", {c.move})) << c.fen;
        }
    }
    // The search sees the en-passant capture: it wins the pawn that gives check.
    ASSERT_TRUE(e_.send("position fen 8/8/8/8/2k1Pp2/8/8/4K3 b - e3 0 1"));
    GoResult r;
    go("go depth 3", &r);
    EXPECT_EQ(r.bestmove, "f4e3");
}

TEST_F(UciTest, BadFenOrIllegalMoveNamesTheFaultAndKeepsThePosition) {
    start();
    // Only one legal move here (Kh1-g1 after the rook check is impossible: Kxh2).
    ASSERT_TRUE(e_.send("position fen 7k/8/8/8/8/8/6r1/7K w - - 0 1"));
    struct Case {
        const char* command;
        const char* text;
    };
    const Case cases[] = {
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", "placement: fewer than eight ranks"},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "placement: White has 0 kings"},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "side to move"},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkz - 0 1", "castling"},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1", "en passant"},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1", "halfmove clock"},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 y", "fullmove number"},
        {"position fen", "placement: the FEN is empty"},
        {"position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", "the side not to move is in check"},
        {"position startpos moves e2e4 e7e5 e1e3", "illegal move e1e3 (move 3 of the list)"},
        {"position startpos moves e2e4 e7e5 g1f3 xyz", "illegal move xyz (move 4 of the list)"},
        {"position startpos moves e2e4 e7e5 e4e5q", "illegal move e4e5q"},
        {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8k", "illegal move a7a8k"},
        {"position nonsense", "expected startpos or fen"},
        {"position startpos e2e4", "only \"moves\" may follow the position"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(e_.send(c.command));
        std::string line;
        ASSERT_TRUE(e_.next_line(Stream::Out, &line));
        EXPECT_EQ(line.rfind("info string ", 0), 0u) << c.command << " -> " << line;
        EXPECT_NE(line.find(c.text), std::string::npos) << c.command << " -> " << line;
        EXPECT_NE(line.find("the position is unchanged"), std::string::npos) << line;
        // The position is the one before the bad command: set up again in
        // full, it searches as before.
        ASSERT_TRUE(e_.send("position fen 7k/8/8/8/8/8/6r1/7K w - - 0 1"));
        GoResult r;
        go("go depth 2", &r);
        EXPECT_EQ(r.bestmove, "h1g2") << c.command;
    }
    // The promotion piece is honoured.
    EXPECT_TRUE(legal_after("position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves", {"a7a8n", "e8e7"}));
}

// A game of any length the rules allow is taken in full: 900 half-moves
// were refused (and the search answered for the position before, with a
// move of the other side), and past 2048 words of a line the last moves
// were dropped. Each answer is a move of the side to move.
TEST_F(UciTest, LongGamesAreTakenInFull) {
    start();
    const struct {
        int cycles;        // of g1f3 g8f6 f3g1 f6g8
        const char* last;  // moves after them
        bool white;        // White to move after them
    } cases[] = {{225, "", true}, {225, "e2e4", false}, {600, "e2e4", false}, {600, "e2e4 e7e5", true},
                   // nearly the longest game the engine keeps: a line of about 95 KB
                   {GAME_PLY_LIMIT / 4 - 1, "e2e4", false}};
    for (const auto& c : cases) {
        std::string moves;
        for (int i = 0; i < c.cycles; i++) moves += " g1f3 g8f6 f3g1 f6g8";
        if (*c.last != '\0') moves += std::string(" ") + c.last;
        SCOPED_TRACE(std::to_string(4 * c.cycles) + " plies then \"" + c.last + "\"");
        // The previous position has the other side to move.
        ASSERT_TRUE(legal_after(c.white ? "position startpos moves e2e4" : "position startpos", {}));
        ASSERT_TRUE(legal_after("position startpos moves" + moves, {}));
        GoResult r;
        go("go depth 2", &r);
        ASSERT_TRUE(is_coordinate_move(r.bestmove));
        EXPECT_TRUE(legal_after("position startpos moves" + moves, {r.bestmove}));
    }
}

// A refused "position" leaves the engine without the position asked about:
// "go" then plays no move (the kept position's move would be one for
// another position), until a position is accepted.
TEST_F(UciTest, GoAfterARefusedPositionPlaysNoMove) {
    start();
    ASSERT_TRUE(e_.send("position startpos moves e2e4"));
    ASSERT_TRUE(e_.send("position startpos moves e2e4 e7e5 e1e3"));
    std::string line;
    ASSERT_TRUE(e_.next_line(Stream::Out, &line));
    EXPECT_NE(line.find("illegal move e1e3"), std::string::npos) << line;
    for (const char* go_command : {"go depth 2", "go movetime 50"}) {
        GoResult r;
        go(go_command, &r);
        EXPECT_EQ(r.bestmove, "0000") << go_command;
        ASSERT_EQ(r.other.size(), 1u);
        EXPECT_EQ(r.other[0], "info string go: the last position command was refused; no move until a position is accepted");
        EXPECT_TRUE(r.infos.empty());
    }
    // "go infinite" still answers only after "stop".
    ASSERT_TRUE(e_.send("go infinite"));
    no_more_bestmove();
    GoResult r;
    go("stop", &r);
    EXPECT_EQ(r.bestmove, "0000");
    // An accepted position, or a new game, ends it.
    ASSERT_TRUE(e_.send("position startpos moves e2e4 e7e5"));
    go("go depth 2", &r);
    EXPECT_TRUE(is_coordinate_move(r.bestmove));
    ASSERT_TRUE(e_.send("position nonsense"));
    ASSERT_TRUE(e_.send("ucinewgame"));
    ASSERT_TRUE(e_.send("position startpos"));
    go("go depth 2", &r);
    EXPECT_TRUE(is_coordinate_move(r.bestmove));
}

// --- the clock: never past it, whatever little is left ---------------------------

// Thirty queens: no root move of depth 1 ends in any time a test waits (the
// capture search is vast). The first iteration used to run to its end
// whatever the clock said or "stop" asked: nothing came in minutes. Now the
// clock's end (the movetime, the time on the clock, not the half-second
// reserve) and "stop" end it, and the answer is the first legal move in the
// engine's order, shown and played as a searched move is.
TEST_F(UciTest, TheClockAndStopEndAFirstIterationThatWouldNotEnd) {
    start();
    const std::string crowded = "position fen qqqqkqqq/qqqqqqqq/8/8/8/8/QQQQQQQQ/QQQQKQQQ w - - 0 1";
    const struct {
        const char* go;
        int stop_after_ms;  // -1: no stop
        int answer_ms;      // answered before this (the clock, with room for the test's own overhead)
    } cases[] = {
        {"go movetime 100", -1, 100 + 400}, {"go wtime 300 btime 300", -1, 300 + 400},
        {"go wtime 300 movestogo 1", -1, 300 + 400}, {"go depth 1", 200, 200 + 500}, {"go infinite", 200, 200 + 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.go);
        ASSERT_TRUE(e_.send(crowded));
        GoResult r;
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(e_.send(c.go));
        if (c.stop_after_ms >= 0) {
            e_.collect_for(c.stop_after_ms);
            ASSERT_EQ(e_.unread(Stream::Out).find("bestmove"), std::string::npos);
            ASSERT_TRUE(e_.send("stop"));
        }
        read_to_bestmove(&r, 5000);
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_LT(ms, c.answer_ms);
        ASSERT_EQ(r.infos.size(), 1u);
        EXPECT_EQ(r.infos[0].depth, 1);
        ASSERT_FALSE(r.infos[0].pv.empty());
        EXPECT_EQ(r.infos[0].pv[0], r.bestmove);
        EXPECT_TRUE(legal_after(crowded + " moves", {r.bestmove}));
    }
    EXPECT_EQ(e_.take_unread(Stream::Err).find("Illegal"), std::string::npos);
}

// In a position of the game, with 0.4 s left (less than the reserve), depth 1
// is still searched to its end: the move and the line are those "go depth 1"
// finds (each in a new process, with empty tables).
TEST_F(UciTest, DepthOneCompletesWithLessThanTheReserveLeft) {
    const std::string wide =
        "position startpos moves d2d4 d7d5 c1f4 c8f5 b1c3 e7e6 e2e3 g7g5 f4e5 f7f6 e5g3 b8c6 f1d3 f8d6 d3f5 e6f5 "
        "d1h5 e8f8 g1e2 d8d7 g3d6 d7d6 h2h4 h7h6 f2f4 a8e8 e1d2 d6e6";
    EngineProcess depth_one;
    ASSERT_TRUE(depth_one.start({"-n"}));
    for (const std::string& line : {std::string("uci"), wide, std::string("go depth 1")})
        ASSERT_TRUE(depth_one.send(line));
    std::string lines;
    ASSERT_TRUE(depth_one.expect(Stream::Out, "bestmove ", &lines, 20000));
    std::string best;
    ASSERT_TRUE(depth_one.next_line(Stream::Out, &best));
    const std::string last_pv = lines.substr(lines.rfind(" pv ") + 4);  // up to its newline

    start();
    ASSERT_TRUE(e_.send(wide));
    GoResult r;
    go("go wtime 400 btime 400", &r);
    ASSERT_FALSE(r.infos.empty());
    EXPECT_GT(r.infos.back().nodes, 1000) << "more than a poll interval";
    EXPECT_EQ(r.bestmove, best);
    std::string pv;
    for (const std::string& m : r.infos.back().pv) pv += m + " ";
    pv.back() = '\n';
    EXPECT_EQ(pv, last_pv);
}

// The side to move has no legal move after these moves from the start, by
// the oracle's generator (which shares no code with the engine's).
bool game_over_after(const std::string& moves) {
    std::memcpy(pos.board, initial_board, sizeof pos.board);
    pos.side_to_move = WHITE;
    setup_position();
    std::istringstream words(moves);
    for (std::string word; words >> word;) {
        bool played = false;
        for (const Move& m : oracle::legal_moves(pos.side_to_move)) {
            char text[8];
            format_move_text(text, m);
            if (word == text) {
                make_move(m);
                played = true;
                break;
            }
        }
        if (!played) return false;
    }
    return oracle::legal_moves(pos.side_to_move).empty();
}

TEST_F(UciTest, NeverLosesOnTimeAtOneSecondPlusTenMilliseconds) {
    start();
    // The engine plays both sides of a game at 1 s + 0.01 s; each side's
    // clock loses the wall time of its move (as the test measures it, pipe
    // and process overhead included) and gains the increment.
    long long clock_ms[2] = {1000, 1000};  // White, Black
    std::string moves;
    long long longest_ms = 0;
    for (int ply = 0; ply < 60; ply++) {
        const int side = ply % 2;
        ASSERT_TRUE(e_.send("position startpos" + (moves.empty() ? std::string() : " moves" + moves)));
        GoResult r;
        go("go wtime " + std::to_string(clock_ms[0]) + " btime " + std::to_string(clock_ms[1]) +
               " winc 10 binc 10",
           &r, 5000);
        if (r.bestmove == "0000") {
            // A quick mate or stalemate between the two sides ends the game.
            ASSERT_TRUE(game_over_after(moves)) << "no move at ply " << ply << " after" << moves;
            break;
        }
        ASSERT_TRUE(is_coordinate_move(r.bestmove)) << r.bestmove;
        clock_ms[side] -= r.elapsed_ms;
        longest_ms = std::max(longest_ms, r.elapsed_ms);
        ASSERT_GT(clock_ms[side], 0) << "flag fell at ply " << ply;
        clock_ms[side] += 10;
        moves += " " + r.bestmove;
    }
    RecordProperty("longest_move_ms", static_cast<int>(longest_ms));
    // With 100 ms left the move comes well within them.
    for (const char* g : {"go wtime 100 btime 100", "go wtime 100 btime 100 winc 100 binc 100", "go movetime 50"}) {
        ASSERT_TRUE(e_.send("position startpos moves e2e4 e7e5"));
        GoResult r;
        go(g, &r, 2000);
        EXPECT_LT(r.elapsed_ms, 100) << g;
    }
}

// --- book, mate and stalemate ------------------------------------------------

TEST_F(UciTest, OwnBookPlaysABookMoveWithoutASearch) {
    ASSERT_TRUE(e_.write_file("white.bin", book_line({"e2e4", "e7e5", "g1f3"})));
    ASSERT_TRUE(e_.write_file("black.bin", book_line({"d2d4", "d7d5"})));
    start({});
    ASSERT_TRUE(e_.send("position startpos"));
    GoResult r;
    go("go wtime 10000 btime 10000", &r);
    EXPECT_EQ(r.bestmove, "e2e4");
    EXPECT_TRUE(r.infos.empty()) << "no search";
    ASSERT_EQ(r.other.size(), 1u);
    EXPECT_EQ(r.other[0], "info string book move e2e4, played without a search");
    // Black's book follows the game.
    ASSERT_TRUE(e_.send("position startpos moves d2d4"));
    go("go wtime 10000 btime 10000", &r);
    EXPECT_EQ(r.bestmove, "d7d5");
    // Out of the line, or from a FEN, or with OwnBook off: a search.
    for (const char* position : {"position startpos moves a2a3", "position fen " KIWIPETE, "position startpos"}) {
        if (std::string(position) == "position startpos") {
            ASSERT_TRUE(e_.send("setoption name OwnBook value false"));
        }
        ASSERT_TRUE(e_.send(position));
        GoResult s;
        go("go depth 2", &s);
        EXPECT_FALSE(s.infos.empty()) << position;
        EXPECT_TRUE(s.other.empty()) << position;
    }
}

TEST_F(UciTest, MateAndStalemate) {
    start();
    struct Case {
        const char* fen;
        const char* best;
        const char* score;
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "score mate 1"},
        {"7k/8/8/8/8/8/5PPP/r5K1 w - - 0 1", "0000", nullptr},   // mated: no legal move
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "0000", nullptr},     // stalemate
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", "a8b8", "score mate -1"},  // the only move, then mated
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(e_.send(std::string("position fen ") + c.fen));
        GoResult r;
        go("go wtime 3000 btime 3000", &r);
        EXPECT_EQ(r.bestmove, c.best) << c.fen;
        if (c.score) {
            ASSERT_FALSE(r.infos.empty());
            std::string last_score = r.infos.back().mate ? "score mate " + std::to_string(r.infos.back().score) : "";
            EXPECT_EQ(last_score, c.score) << c.fen;
        }
        if (std::string(c.best) == "0000") {
            EXPECT_TRUE(r.infos.empty()) << c.fen;
        }
    }
}

// --- what tournament managers check before a match ------------------------------

TEST_F(UciTest, TournamentManagerChecks) {
    start();
    ready();
    for (const char* line : {"ucinewgame", "position startpos", "position fen " KIWIPETE,
                             "position startpos moves e2e4 e7e5"}) {
        ASSERT_TRUE(e_.send(line));
        ready();
        EXPECT_EQ(before_ready_, "") << line;
    }
    // Every go from every position; a clock given only for the side not to
    // move is taken for the side to move.
    const char* positions[] = {"position startpos", "position startpos moves e2e4", "position startpos moves e2e4 e7e5"};
    const char* gos[] = {"go wtime 100", "go btime 100", "go wtime 100 winc 100 btime 100 binc 100"};
    for (const char* position : positions) {
        for (const char* g : gos) {
            ASSERT_TRUE(e_.send(position));
            GoResult r;
            go(g, &r, 3000);
            SCOPED_TRACE(std::string(position) + " / " + g);
            ASSERT_FALSE(r.infos.empty());
            EXPECT_TRUE(r.other.empty());
            EXPECT_LT(r.elapsed_ms, 1000);
            const std::string base = std::string(position).find(" moves") == std::string::npos
                                         ? std::string(position) + " moves"
                                         : std::string(position);
            EXPECT_TRUE(legal_after(base, {r.bestmove}));
            for (const Info& i : r.infos) EXPECT_TRUE(legal_after(base, i.pv));
        }
    }
}

// --- the same search as the xboard side -------------------------------------------

struct Searched {
    long long nodes = -1;
    std::string move;
};

// xboard side with -x -n: "sd N", the moves (or an edit), "go"; the node
// count of the whisper line and the move of the move line.
Searched xboard_search(const std::vector<std::string>& setup, int depth) {
    Searched s;
    EngineProcess x;
    EXPECT_TRUE(x.start_ready({"-x", "-n"}));
    EXPECT_TRUE(x.send("force"));
    for (const std::string& line : setup) EXPECT_TRUE(x.send(line));
    EXPECT_TRUE(x.send("sd " + std::to_string(depth)));
    EXPECT_TRUE(x.send("go"));
    std::string line;
    EXPECT_TRUE(x.expect(Stream::Out, ". ... "));
    EXPECT_TRUE(x.next_line(Stream::Out, &line, 30000));
    s.move = words_of(line).empty() ? "" : words_of(line)[0];
    EXPECT_TRUE(x.expect(Stream::Out, "whisper ", nullptr, 30000));
    EXPECT_TRUE(x.next_line(Stream::Out, &line));
    const std::vector<std::string> w = words_of(line);
    for (size_t i = 1; i < w.size(); i++)
        if (w[i] == "nodes,") s.nodes = std::atoll(w[i - 1].c_str());
    return s;
}

Searched uci_search(const std::string& position, int depth) {
    Searched s;
    EngineProcess u;
    EXPECT_TRUE(u.start({"-n"}));
    EXPECT_TRUE(u.send("uci"));
    EXPECT_TRUE(u.send(position));
    EXPECT_TRUE(u.send("go depth " + std::to_string(depth)));
    std::string last_info;
    for (;;) {
        std::string line;
        if (!u.next_line(Stream::Out, &line, 30000)) break;
        if (line.rfind("info depth", 0) == 0) last_info = line;
        if (line.rfind("bestmove ", 0) == 0) {
            s.move = words_of(line)[1];
            break;
        }
    }
    const std::vector<std::string> w = words_of(last_info);
    for (size_t i = 0; i + 1 < w.size(); i++)
        if (w[i] == "nodes") s.nodes = std::atoll(w[i + 1].c_str());
    return s;
}

// The edit lines of a FEN placement for the xboard side.
std::vector<std::string> edit_lines(const std::string& placement) {
    std::vector<std::string> white{"edit", "#"}, black{"c"};
    int rank = 7, file = 0;
    for (char ch : placement) {
        if (ch == '/') {
            rank--;
            file = 0;
        } else if (ch >= '1' && ch <= '8') {
            file += ch - '0';
        } else {
            const std::string square{static_cast<char>('a' + file), static_cast<char>('1' + rank)};
            const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            (ch == upper ? white : black).push_back(std::string(1, upper) + square);
            file++;
        }
    }
    white.insert(white.end(), black.begin(), black.end());
    white.push_back(".");
    return white;
}

TEST(UciSameSearch, GoDepthSearchesTheNodesAndPlaysTheMoveOfXboard) {
    struct Case {
        std::string position;            // the UCI command
        std::vector<std::string> setup;  // the xboard lines to the same position
        int depth;
    };
    const std::string kiwipete_placement = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R";
    const std::vector<Case> cases = {
        {"position startpos", {}, 5},
        {"position startpos", {}, 6},
        {"position startpos moves e2e4 e7e5 g1f3", {"e2e4", "e7e5", "g1f3"}, 5},
        {"position startpos moves d2d4 d7d5 c2c4", {"d2d4", "d7d5", "c2c4"}, 6},
        {"position fen " + kiwipete_placement + " w KQkq - 0 1", edit_lines(kiwipete_placement), 4},
        {"position fen 8/8/8/4k3/8/8/8/R3K3 w Q - 0 1", edit_lines("8/8/8/4k3/8/8/8/R3K3"), 7},
        {"position fen 2r3k1/5ppp/8/8/8/2N5/5PPP/3R2K1 w - - 0 1", edit_lines("2r3k1/5ppp/8/8/8/2N5/5PPP/3R2K1"), 6},
    };
    for (const Case& c : cases) {
        const Searched x = xboard_search(c.setup, c.depth);
        const Searched u = uci_search(c.position, c.depth);
        EXPECT_GT(x.nodes, 0) << c.position;
        EXPECT_EQ(u.nodes, x.nodes) << c.position << " depth " << c.depth;
        EXPECT_EQ(u.move, x.move) << c.position << " depth " << c.depth;
    }
}

}  // namespace
}  // namespace e2e

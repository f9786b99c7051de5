// SPDX-License-Identifier: GPL-3.0-or-later
// velmarch-book through the real binary: the books built from a PGN fixture
// byte by byte, the dump listing, malformed input, bad arguments, and that a
// failure leaves existing books as they were.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

tool_run::Result run_book(const std::vector<std::string>& args, const std::string& dir = "") {
    return tool_run::run(VELMARCH_BOOK_BINARY, args, dir);
}

// A fresh directory for one test, removed with its files afterwards.
class BookTool : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/book_tool_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        for (const std::string& name : files()) unlink((dir_ + "/" + name).c_str());
        rmdir(dir_.c_str());
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path(name), std::ios::binary);
        out << bytes;
    }
    std::string read(const std::string& name) const { return tool_run::read_file(path(name)); }
    // Names in the directory, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
};

// Book bytes of a line given in coordinates ("e2e4 e7e5"), with its terminator.
std::string line_bytes(const std::string& moves) {
    std::string bytes;
    for (size_t i = 0; i + 4 <= moves.size(); i += 5) {
        bytes.push_back(static_cast<char>((moves[i + 1] - '1') * 8 + (moves[i] - 'a')));
        bytes.push_back(static_cast<char>((moves[i + 3] - '1') * 8 + (moves[i + 2] - 'a')));
    }
    bytes.push_back('\x40');
    return bytes;
}

// Games with comments, variations, NAGs and every kind of result.
const char* const FIXTURE =
    "[Event \"One\"]\n"
    "[White \"W\"]\n"
    "[Black \"B\"]\n"
    "[Result \"1-0\"]\n"
    "\n"
    "1. e4 {king's pawn} e5 2. Nf3 (2. f4 exf4 (2... d5) 3. Nf3) 2... Nc6 3. Bb5 $1 a6 ; the Spanish\n"
    "4. Ba4 Nf6 1-0\n"
    "\n"
    "[Event \"Two\"]\n"
    "[Result \"0-1\"]\n"
    "\n"
    "1. d4 d5 2. c4 {a gambit} (2. Nf3 {quiet}) dxc4!? 3. e3 b5 4. a4 0-1\n"
    "\n"
    "[Event \"Three\"]\n"
    "[Result \"1/2-1/2\"]\n"
    "\n"
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 1/2-1/2\n"
    "\n"
    "[Event \"Unfinished\"]\n"
    "[Result \"*\"]\n"
    "\n"
    "1. c4 c5 *\n"
    "\n"
    "[Event \"Short\"]\n"
    "[Result \"1-0\"]\n"
    "\n"
    "1. e4 e5 2. Nf3 1-0\n"
    "\n"
    "[Event \"Indian\"]\n"
    "[Result \"1-0\"]\n"
    "\n"
    "1. d4 Nf6 2. c4 e6 3. Nc3 Bb4 4. Qc2 1-0\n";

TEST_F(BookTool, BuildsBothBooksFromTheFixture) {
    write("games.pgn", FIXTURE);
    tool_run::Result r = run_book({"-p", "6", "games.pgn"}, dir_);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // White: the Spanish line twice (games 1 and 3, cut at 6 plies), then the
    // Indian line; game 5's three plies only begin the Spanish line and are dropped.
    const std::string spanish = "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6";
    const std::string indian = "d2d4 g8f6 c2c4 e7e6 b1c3 f8b4";
    const std::string gambit = "d2d4 d7d5 c2c4 d5c4 e2e3 b7b5";
    EXPECT_EQ(read("white.bin"), line_bytes(spanish) + line_bytes(indian));
    // Black: games 2 and 3, equally frequent, in the order first seen.
    EXPECT_EQ(read("black.bin"), line_bytes(gambit) + line_bytes(spanish));
    EXPECT_EQ(files(), (std::vector<std::string>{"black.bin", "games.pgn", "white.bin"})) << "no temporary file is left";

    EXPECT_NE(r.out.find("games read: 6, skipped: 0, unfinished (*): 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("white.bin: 2 lines written from 4 games that White did not lose"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 dropped as the start of a longer line"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("black.bin: 2 lines written from 2 games that Black did not lose\n"), std::string::npos)
        << r.out;

    tool_run::Result d = run_book({"dump", path("white.bin")});
    EXPECT_EQ(d.exit_code, 0) << d.err;
    EXPECT_EQ(d.out, path("white.bin") + ": 2 lines\n"
                     "    1: 1. e2e4 e7e5 2. g1f3 b8c6 3. f1b5 a7a6\n"
                     "    2: 1. d2d4 g8f6 2. c2c4 e7e6 3. b1c3 f8b4\n");
}

// Castling, en passant and a promotion are stored by their squares; the
// default keeps 20 plies, so the 15-ply game with a knight promotion (which
// the engine replays as written) is stored whole. With a queen promotion,
// which the engine would replay as a knight, the line ends before it.
TEST_F(BookTool, SpecialMovesAndDefaultLength) {
    const std::string start = "1. e4 Nf6 2. e5 d5 3. exd6 e6 4. dxc7 Qd7 5. cxb8=";
    const std::string rest = " Rxb8 6. Nf3 Bd6 7. Be2 O-O 8. O-O";
    write("special.pgn", "[Result \"1-0\"]\n" + start + "N" + rest + " 1-0\n\n[Result \"0-1\"]\n" + start + "Q" +
                             rest + " 0-1\n");
    tool_run::Result r = run_book({"-o", dir_, path("special.pgn")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read("white.bin"),
              line_bytes("e2e4 g8f6 e4e5 d7d5 e5d6 e7e6 d6c7 d8d7 c7b8 a8b8 g1f3 f8d6 f1e2 e8g8 e1g1"));
    EXPECT_EQ(read("black.bin"), line_bytes("e2e4 g8f6 e4e5 d7d5 e5d6 e7e6 d6c7 d8d7"));
}

// A move that fits two legal moves is a broken game in PGN input ("Nd2"
// with knights on b1 and f3), skipped with the usual message; an origin hint
// that tells the knights apart is fine.
TEST_F(BookTool, AmbiguousMoveSkipsTheGame) {
    write("ambiguous.pgn",
          "[Event \"both knights\"]\n[Result \"1-0\"]\n\n1. d4 d5 2. Nf3 Nf6 3. Nd2 e6 1-0\n\n"    // line 1
          "[Event \"file hint\"]\n[Result \"1-0\"]\n\n1. d4 d5 2. Nf3 Nf6 3. Nbd2 e6 1-0\n\n"      // line 6
          "[Event \"rank hint\"]\n[Result \"0-1\"]\n\n1. e4 d6 2. d4 Nf6 3. Nc3 N8d7 0-1\n\n"         // line 11
          "[Event \"two knights\"]\n[Result \"0-1\"]\n\n1. e4 d6 2. d4 Nf6 3. Nc3 Nd7 0-1\n");         // line 16
    tool_run::Result r = run_book({"-o", dir_, path("ambiguous.pgn")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read("white.bin"), line_bytes("d2d4 d7d5 g1f3 g8f6 b1d2 e7e6"));
    EXPECT_EQ(read("black.bin"), line_bytes("e2e4 d7d6 d2d4 g8f6 b1c3 b8d7"));
    EXPECT_NE(r.out.find("games read: 4, skipped: 2, unfinished (*): 0\n"), std::string::npos) << r.out;
    const std::string file = path("ambiguous.pgn");
    for (const std::string m : {"game 1 (line 1) skipped: ambiguous move: 3. Nd2\n",
                                "game 4 (line 16) skipped: ambiguous move: 3... Nd7\n"})
        EXPECT_NE(r.err.find("velmarch-book: " + file + ": " + m), std::string::npos) << m << "\n" << r.err;
}

// The dump reads a file by the engine's rules: the terminator may be any byte
// 0x40..0x7F, a byte that is no square shows as "??", a line keeps its first
// 60 pairs, and a last line without terminator is dropped.
TEST_F(BookTool, DumpFollowsTheEngineRules) {
    std::string bytes = line_bytes("e2e4 e7e5");
    bytes.back() = '\x7F';
    bytes += std::string("\x85\x10", 2) + "\x55";  // a from byte of 0x85 is no terminator
    for (int i = 0; i < 61; i++) bytes += std::string("\x06\x15", 2);
    bytes += "\x40";
    bytes += std::string("\x0c\x1c", 2);  // cut off
    write("odd.bin", bytes);
    tool_run::Result d = run_book({"dump", path("odd.bin")});
    ASSERT_EQ(d.exit_code, 0) << d.err;
    std::string long_line;
    for (int i = 0; i < 60; i++) {
        if (i > 0) long_line.push_back(' ');
        if (i % 2 == 0) long_line.append(std::to_string(i / 2 + 1)).append(". ");
        long_line.append("g1f3");
    }
    EXPECT_EQ(d.out, path("odd.bin") + ": 3 lines\n"
                     "    1: 1. e2e4 e7e5\n"
                     "    2: 1. ??a3\n"
                     "    3: " + long_line + " (61 moves in the file; the engine keeps the first 60)\n"
                     "last line has no terminator: the engine drops it\n");

    tool_run::Result missing = run_book({"dump", path("none.bin")});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("cannot open"), std::string::npos) << missing.err;
}

// Malformed games are reported by number and line and skipped; the good games
// around them still make the books, and nothing crashes.
TEST_F(BookTool, MalformedGamesAreSkippedWithTheirNumber) {
    std::string pgn =
        "[Event \"good\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n"            // game 1, line 1
        "[Event \"illegal\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Ke3 Nc6 1-0\n\n"         // game 2, line 6
        "[Event \"no move\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf9 Nc6 1-0\n\n"         // game 3, line 11
        "[Event \"huge comment\"]\n[Result \"0-1\"]\n\n1. d4 {" + std::string(1 << 20, 'x') +
        "} d5 0-1\n\n"                                                                   // game 4, line 16
        "[Event \"binary\"]\n[Result \"0-1\"]\n\n1. d4 " + std::string("\x00\x01\xfe", 3) +
        " d5 0-1\n\n"                                                                    // game 5, line 21
        "[Event \"unclosed\"]\n[Result \"0-1\"]\n\n1. d4 d5 2. c4 (2. Nf3 0-1\n\n"     // game 6, line 26
        "[Event \"no result\"]\n[Result \"0-1\"]\n\n1. d4 d5\n\n"                      // game 7, line 31
        "[Event \"good too\"]\n[Result \"0-1\"]\n\n1. c4 e5 0-1\n\n"                   // game 8, line 36
        "[Event \"truncated\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf";                     // game 9, line 41
    write("bad.pgn", pgn);
    tool_run::Result r = run_book({"-o", dir_, path("bad.pgn")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read("white.bin"), line_bytes("e2e4 e7e5 g1f3 b8c6"));
    EXPECT_EQ(read("black.bin"), line_bytes("c2c4 e7e5"));
    EXPECT_NE(r.out.find("games read: 9, skipped: 7, unfinished (*): 0\n"), std::string::npos) << r.out;

    const std::string file = path("bad.pgn");
    const std::vector<std::string> messages = {
        "game 2 (line 6) skipped: illegal move: 2. Ke3\n",
        "game 3 (line 11) skipped: not a move: 2. Nf9\n",
        "game 4 (line 16) skipped: comment longer than 65536 bytes\n",
        "game 5 (line 21) skipped: unexpected byte 0x00 in the move text (binary data?)\n",
        "game 6 (line 26) skipped: result inside a variation\n",
        "game 7 (line 31) skipped: no result before the next game's tags\n",
        "game 9 (line 41) skipped: the file ends before the game's result (truncated?)\n",
    };
    for (const std::string& m : messages)
        EXPECT_NE(r.err.find("velmarch-book: " + file + ": " + m), std::string::npos) << m << "\n" << r.err;
}

// A file of binary data (the engine's own executable) is read to its end
// without a crash; it holds no usable game, so no book is written.
TEST_F(BookTool, BinaryFileDoesNotBreakTheTool) {
    tool_run::Result r = run_book({"-o", dir_, VELMARCH_BINARY});
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_NE(r.out.find("games read: "), std::string::npos);
    EXPECT_TRUE(files().empty()) << testing::PrintToString(files());
}

// A run that has no game for either book (an empty file, only unfinished
// games, only games that are skipped) keeps the old books and says why.
TEST_F(BookTool, NoUsableGameKeepsTheOldBooks) {
    const char* const inputs[] = {
        "",
        "[Result \"*\"]\n\n1. e4 e5 *\n\n[Result \"*\"]\n\n1. d4 *\n",
        "[Result \"1-0\"]\n\n1. e4 e5 2. Ke3 1-0\n\n[Result \"0-1\"]\n\n1. Nd2 0-1\n",
    };
    for (const char* pgn : inputs) {
        write("games.pgn", pgn);
        write("white.bin", "old white");
        write("black.bin", "old black");
        tool_run::Result r = run_book({"-o", dir_, path("games.pgn")});
        EXPECT_EQ(r.exit_code, 3) << pgn;
        EXPECT_NE(r.err.find("no game with a result of 1-0, 0-1 or 1/2-1/2 could be used; no book written"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(read("white.bin"), "old white") << pgn;
        EXPECT_EQ(read("black.bin"), "old black") << pgn;
        EXPECT_EQ(files(), (std::vector<std::string>{"black.bin", "games.pgn", "white.bin"})) << pgn;
    }
}

// A book that cannot be replaced (a directory in its place) fails the run
// before either book is: the old pair stays, and no temporary file is left.
TEST_F(BookTool, OneBookThatCannotBeReplacedLeavesThePair) {
    write("games.pgn", FIXTURE);
    for (const char* blocked : {"black.bin", "white.bin"}) {
        const std::string other = std::string(blocked) == "black.bin" ? "white.bin" : "black.bin";
        write(other, "old " + other);
        ASSERT_EQ(mkdir(path(blocked).c_str(), 0755), 0);
        tool_run::Result r = run_book({"-o", dir_, path("games.pgn")});
        EXPECT_EQ(r.exit_code, 1) << blocked;
        EXPECT_NE(r.err.find("cannot write " + path(blocked) + ": Is a directory"), std::string::npos) << r.err;
        EXPECT_EQ(read(other), "old " + other) << blocked;
        EXPECT_EQ(files(), (std::vector<std::string>{"black.bin", "games.pgn", "white.bin"})) << blocked;
        rmdir(path(blocked).c_str());
        unlink(path(other).c_str());
    }
}

// A failure writes no book: an unreadable input or an output directory that
// cannot be made leaves the books in place untouched.
TEST_F(BookTool, FailureLeavesExistingBooksAlone) {
    write("games.pgn", FIXTURE);
    write("white.bin", "old white");
    write("black.bin", "old black");

    tool_run::Result r = run_book({"-o", dir_, path("games.pgn"), path("missing.pgn")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("cannot open " + path("missing.pgn")), std::string::npos) << r.err;
    EXPECT_EQ(read("white.bin"), "old white");
    EXPECT_EQ(read("black.bin"), "old black");

    // An output directory below a plain file cannot be made: the message
    // names the part that failed, and nothing is read or written.
    r = run_book({"-o", path("games.pgn/books"), path("games.pgn")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("cannot create the directory " + path("games.pgn")), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");

    // Success replaces the old files completely.
    r = run_book({"-p", "2", "-o", dir_, path("games.pgn")});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read("white.bin"), line_bytes("e2e4 e7e5") + line_bytes("d2d4 g8f6"));
    EXPECT_EQ(files(), (std::vector<std::string>{"black.bin", "games.pgn", "white.bin"}));
    struct stat st {};
    ASSERT_EQ(stat(path("white.bin").c_str(), &st), 0);
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "a book gets the mode of any new file, not the temporary file's";
}

// A missing output directory is made with its parents, as on a new account
// where nothing has made ~/chess/books; one that exists is used as it is.
TEST_F(BookTool, MakesTheOutputDirectoryWithItsParents) {
    write("games.pgn", FIXTURE);
    const std::string nested = path("chess/books/");
    for (int run = 0; run < 2; run++) {
        tool_run::Result r = run_book({"-p", "2", "-o", nested, path("games.pgn")});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(tool_run::read_file(nested + "white.bin"), line_bytes("e2e4 e7e5") + line_bytes("d2d4 g8f6"));
    }
    unlink((nested + "white.bin").c_str());
    unlink((nested + "black.bin").c_str());
    EXPECT_EQ(rmdir(path("chess/books").c_str()), 0);
    EXPECT_EQ(rmdir(path("chess").c_str()), 0);
}

// Thousands of games, some broken in every way the replay reports, across
// several batches: the worker processes give the same books and the same
// messages in the same order as one process.
TEST_F(BookTool, WorkerProcessesChangeNothing) {
    const char* const white[] = {"e4", "d4", "c4", "Nf3", "g3", "b3"};
    const char* const black[] = {"e5", "d5", "c5", "Nf6", "g6", "e6"};
    const char* const third[] = {"Nc3", "a3", "h3", "Nh3", "Na3"};
    const char* const results[] = {"1-0", "0-1", "1/2-1/2", "*"};
    std::string pgn;
    for (int g = 0; g < 2500; g++) {
        std::string moves = std::string("1. ") + white[g % 6] + " " + black[(g / 6) % 6] + " 2. " + third[(g / 36) % 5] +
                            " a6 3. Rb1 b5";
        if (g % 97 == 5) moves += " 4. Ke3";          // illegal
        if (g % 89 == 7) moves += " 4. Nf9";          // no move
        if (g % 83 == 3) moves += " 4. {unclosed";    // a comment running into the next games
        pgn += "[Event \"" + std::to_string(g) + "\"]\n[Result \"" + results[g % 4] + "\"]\n\n" + moves + " " +
               results[g % 4] + "\n\n";
    }
    write("many.pgn", pgn);
    tool_run::Result one = run_book({"-j", "1", "-o", dir_, path("many.pgn")});
    ASSERT_EQ(one.exit_code, 0) << one.err;
    const std::string white_one = read("white.bin"), black_one = read("black.bin");
    tool_run::Result four = run_book({"-j", "4", "-o", dir_, path("many.pgn")});
    ASSERT_EQ(four.exit_code, 0) << four.err;
    EXPECT_EQ(four.out, one.out);
    EXPECT_EQ(four.err, one.err);
    EXPECT_EQ(read("white.bin"), white_one);
    EXPECT_EQ(read("black.bin"), black_one);
    EXPECT_NE(one.err.find("illegal move: 4. Ke3"), std::string::npos);
    EXPECT_NE(one.err.find("not a move: 4. Nf9"), std::string::npos);
    EXPECT_NE(one.err.find("comment longer than"), std::string::npos);
    EXPECT_GT(white_one.size(), 100u);
}

TEST_F(BookTool, BadArgumentsExitWithTwo) {
    write("games.pgn", FIXTURE);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-p", "0", "games.pgn"},
        {"-p", "61", "games.pgn"},
        {"-p", "ten", "games.pgn"},
        {"-j", "0", "games.pgn"},
        {"-j", "two", "games.pgn"},
        {"-p"},
        {"-q", "games.pgn"},
        {"dump"},
        {"dump", "a.bin", "b.bin"},
    };
    for (const std::vector<std::string>& args : cases) {
        tool_run::Result r = run_book(args, dir_);
        EXPECT_EQ(r.exit_code, 2) << testing::PrintToString(args);
        EXPECT_NE(r.err.find("usage: velmarch-book"), std::string::npos) << r.err;
    }
    EXPECT_EQ(files(), std::vector<std::string>{"games.pgn"}) << "no book for bad arguments";

    tool_run::Result help = run_book({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    for (const char* needle : {"-p PLIES", "-o DIR", "dump", "did not lose", "at most 3000", "Exit codes"})
        EXPECT_NE(help.out.find(needle), std::string::npos) << needle;
}

}  // namespace

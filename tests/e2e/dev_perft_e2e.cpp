// SPDX-License-Identifier: GPL-3.0-or-later
// velmarch-dev perft and divide, run as a process: output format, exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct DevRun {
    std::string out;
    int status;
};

// Runs velmarch-dev with the given argument text (already shell-quoted);
// standard error is dropped unless keep_stderr.
DevRun run_dev(const std::string& args, bool keep_stderr = false) {
    const std::string command =
        std::string(VELMARCH_DEV_BINARY) + " " + args + (keep_stderr ? " 2>&1" : " 2>/dev/null");
    DevRun r{"", -1};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string last_line(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    const size_t cut = t.rfind('\n');
    return cut == std::string::npos ? t : t.substr(cut + 1);
}

const char* const KIWIPETE = "'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1'";

TEST(DevPerft, PrintsTheLeafCountLast) {
    DevRun r = run_dev(std::string("perft ") + KIWIPETE + " 3");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "97862\n");
    r = run_dev("perft startpos 3");
    EXPECT_EQ(r.out, "8902\n");
    // The FEN may also come unquoted, one field per argument.
    r = run_dev("perft rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "400\n");
    r = run_dev("perft startpos 0");
    EXPECT_EQ(r.out, "1\n");
    // Speed goes to standard error only.
    r = run_dev("perft startpos 2", true);
    EXPECT_NE(r.out.find("nodes/s"), std::string::npos);
}

TEST(DevPerft, DivideListsRootMovesThenTotal) {
    DevRun r = run_dev("divide '4k3/1P6/8/8/8/8/8/4K3 w - - 0 1' 2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(last_line(r.out), "40");
    // Promotions carry their letter; other moves have no trailing blank.
    EXPECT_NE(r.out.find("\nb7b8n: "), std::string::npos);
    EXPECT_NE(r.out.find("\nb7b8q: "), std::string::npos);
    EXPECT_EQ(r.out.rfind("e1f1: 5\n", 0), 0u);  // the king comes first (e1 before b7)
    EXPECT_EQ(r.out.find(" :"), std::string::npos);

    r = run_dev("divide startpos 1");
    EXPECT_EQ(r.out.rfind("b1c3: 1\nb1a3: 1\ng1h3: 1\ng1f3: 1\na2a3: 1\na2a4: 1\n", 0), 0u);
    EXPECT_EQ(last_line(r.out), "20");
}

TEST(DevPerft, BadArgumentsExitTwo) {
    const char* bad[] = {
        "perft",
        "perft startpos",
        "perft startpos x",
        "perft startpos -1",
        "perft startpos 99",
        "perft startpos 99999999999999999999",
        "perft '8/8/8/8 w - -' 2",
        "divide startpos 0",
        "divide",
    };
    for (const char* args : bad) {
        DevRun r = run_dev(args, true);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_FALSE(r.out.empty()) << args;  // a message on standard error
    }
    std::string long_fen(5000, '8');
    DevRun r = run_dev("perft " + long_fen + " 1", true);
    EXPECT_EQ(r.status, 2);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// velmarch-dev eval through the real binary: the printed line and the exit
// codes for good and bad arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

using RunResult = tool_run::Result;

RunResult run_dev(const std::vector<std::string>& args) { return tool_run::run(VELMARCH_DEV_BINARY, args); }

}  // namespace

TEST(DevEval, PrintsScoreAndPhase) {
    struct Case {
        std::vector<std::string> args;
        const char* line;
    };
    const Case cases[] = {
        {{"eval", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"}, "score 0 phase 0\n"},
        {{"eval", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"}, "score 0 phase 0\n"},
        {{"eval", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"}, "score -57 phase 0\n"},
        {{"eval", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1"}, "score -36 phase 0\n"},
        {{"eval", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1"}, "score 989 phase 2\n"},
        {{"eval", "7k/8/8/8/3K4/8/P7/R7 w - - 0 1"}, "score 662 phase 1\n"},
        // The fields may also come as separate arguments.
        {{"eval", "4k3/8/8/8/8/8/8/3QK3", "b", "-", "-", "0", "1"}, "score -989 phase 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        RunResult r = run_dev(c.args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, c.line);
    }
}

// Knight and bishop against a lone king: phase 3, and the tilt is applied once
// (load_fen's set-up enters phase 3, the tool's own detect_phase keeps it).
TEST(DevEval, MatingPhaseCountsTheTiltOnce) {
    // Light bishop: the light corners h1 and a8 are lowered by 4; the lone
    // king on h1 instead of a1 costs Black 45 x 8.
    RunResult h1 = run_dev({"eval", "8/8/8/8/2BKN3/8/8/7k w - - 0 1"});
    RunResult a1 = run_dev({"eval", "8/8/8/8/2BKN3/8/8/k7 w - - 0 1"});
    ASSERT_EQ(h1.exit_code, 0) << h1.err;
    ASSERT_EQ(a1.exit_code, 0) << a1.err;
    int score_h1 = 0, score_a1 = 0, phase_h1 = -1, phase_a1 = -1;
    ASSERT_EQ(std::sscanf(h1.out.c_str(), "score %d phase %d", &score_h1, &phase_h1), 2) << h1.out;
    ASSERT_EQ(std::sscanf(a1.out.c_str(), "score %d phase %d", &score_a1, &phase_a1), 2) << a1.out;
    EXPECT_EQ(phase_h1, 3);
    EXPECT_EQ(phase_a1, 3);
    EXPECT_EQ(score_h1 - score_a1, 45 * 8);
}

TEST(DevEval, BadArgumentsExitWithTwo) {
    const std::vector<std::string> cases[] = {
        {"eval"},
        {"eval", "not a fen"},
        {"eval", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1"},
        {"eval", "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {"eval", std::string(2000, 'p')},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args.size() > 1 ? args[1].substr(0, 60) : "(no FEN)");
        RunResult r = run_dev(args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("velmarch-dev"), std::string::npos) << r.err;
    }
}

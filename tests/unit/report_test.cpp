// SPDX-License-Identifier: GPL-3.0-or-later
// Thinking and whisper lines: markers, exact layout, the kept score, the
// number of moves shown, and the whisper's score format and speed.
#include <cstdio>
#include <string>

#include "search_test_util.h"

using namespace search_test;

namespace {

const Move E2E4{E2, E4, PAWN, 0, 0, 0, MOVE_DOUBLE_PUSH};
const Move E7E5{E7, E5, -PAWN, 0, 0, 0, MOVE_DOUBLE_PUSH};
const Move G1F3{G1, F3, KNIGHT, 0, 0, 0, 0};
const Move B8C6{B8, C6, -KNIGHT, 0, 0, 0, 0};
const Move F1B5{F1, B5, BISHOP, 0, 0, 0, 0};

class ReportTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        const Move line[] = {E2E4, E7E5, G1F3, B8C6, F1B5};
        for (int i = 0; i < 5; i++) pv[0][i] = line[i];
        pv_length[0] = 2;
        last_score = 0;
        best_move_changed = failed_high = failed_low = 0;
        stop_search = 0;
        post_thinking = 1;
    }
    std::string report(int depth, int score) {
        testing::internal::CaptureStdout();
        report_iteration(depth, score);
        return testing::internal::GetCapturedStdout();
    }
    std::string whisper(int depth) {
        testing::internal::CaptureStdout();
        whisper_search(depth);
        return testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST_F(ReportTest, ThinkingLineLayout) {
    node_count = 12345;
    EXPECT_EQ(report(3, 25), " 3.    25 12345  3         e4 e5 Nf3\n");
    node_count = 7;
    pv_length[0] = 5;
    EXPECT_EQ(report(3, -140), " 3.  -140     7  5         e4 e5 Nf3 Nc6 Bb5\n");
    node_count = 1234567;
    pv_length[0] = 0;
    EXPECT_EQ(report(12, 29999), "12. 29999 1234567 12         e4 e5 Nf3 Nc6 Bb5 * * * * * * *\n");
}

TEST_F(ReportTest, MarkersTakeTheFirstRuleThatApplies) {
    struct Case {
        int stop, low, high, changed;
        char marker;
    };
    const Case cases[] = {
        {2, 1, 1, 1, '#'}, {1, 1, 1, 1, '!'}, {0, 1, 1, 1, '-'},
        {0, 0, 1, 1, '+'}, {0, 0, 0, 1, '&'}, {0, 0, 0, 0, '.'},
    };
    for (const Case& c : cases) {
        stop_search = c.stop;
        failed_low = c.low;
        failed_high = c.high;
        best_move_changed = c.changed;
        const std::string line = report(2, 10);
        ASSERT_GE(line.size(), 3u);
        EXPECT_EQ(line[2], c.marker) << line;
        // The report only reads the marks: clearing them is the search's.
        EXPECT_EQ(failed_low, c.low);
        EXPECT_EQ(failed_high, c.high);
        EXPECT_EQ(best_move_changed, c.changed);
        EXPECT_EQ(stop_search, c.stop);
    }
}

TEST_F(ReportTest, WithoutPostingNothingIsPrintedButTheScoreIsKept) {
    post_thinking = 0;
    failed_low = 1;
    best_move_changed = 1;
    EXPECT_EQ(report(4, -77), "");
    EXPECT_EQ(last_score, -77);
    EXPECT_EQ(failed_low, 1);
    EXPECT_EQ(best_move_changed, 1);
}

TEST_F(ReportTest, WindowBoundsAndCodesAreNotKept) {
    report(2, 40);
    for (int score : {30000, -30000, 31111, MATED_SCORE - 5}) {
        const std::string line = report(2, score);
        EXPECT_EQ(line.substr(0, 9), " 2.    40") << score;
        EXPECT_EQ(last_score, 40);
    }
    report(2, -29999);
    EXPECT_EQ(last_score, -29999);
}

TEST_F(ReportTest, WhisperScoreFormats) {
    struct Case {
        int score;
        const char* text;
    };
    const Case cases[] = {{-5, "-0.05"}, {0, "+0.00"}, {-150, "-1.50"}, {150, "+1.50"}, {29999, "+299.99"}};
    node_count = 0;
    for (const Case& c : cases) {
        last_score = c.score;
        const std::string out = whisper(4);
        EXPECT_EQ(out.substr(0, out.find(" (ply")), std::string("whisper ") + c.text);
    }
}

TEST_F(ReportTest, WhisperLinesShowDepthNodesSpeedAndTheLine) {
    last_score = 31;
    node_count = 4321;
    search_start_cs = now_centis();
    const std::string out = whisper(3);
    const int elapsed = now_cs - search_start_cs;
    ASSERT_GE(elapsed, 1);  // never 0, even within the same centisecond
    char expected[200];
    std::snprintf(expected, sizeof expected, "whisper +0.31 (ply 3) 4321 nodes, %lld nps\nwhisper e4 e5 Nf3\n",
                  4321LL * 100 / elapsed);
    EXPECT_EQ(out, expected);

    pv_length[0] = 5;  // a longer line than the depth is shown in full
    EXPECT_NE(whisper(3).find("\nwhisper e4 e5 Nf3 Nc6 Bb5\n"), std::string::npos);
}

TEST_F(ReportTest, WhisperSpeedWithAClockThatSteppedBack) {
    node_count = 50;
    search_start_cs = now_centis() + 500;
    const std::string out = whisper(2);
    EXPECT_NE(out.find(" 50 nodes, 5000 nps\n"), std::string::npos) << out;
}

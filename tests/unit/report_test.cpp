// SPDX-License-Identifier: GPL-3.0-or-later
// Thinking and whisper lines: markers, exact layout, the kept score, the
// number of moves shown, and the whisper's score format and speed.
#include <cstdio>
#include <string>

#include "search_test_util.h"

using namespace search_test;

namespace {

// The last field holds the flags, and Black's pieces carry negative codes. Only the pawn moves set
// a flag here, as both advance two squares.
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
        game_search.last_score = 0;
        game_search.best_move_changed = game_search.failed_high = game_search.failed_low = 0;
        game_search.stop_search = 0;
        settings.post_thinking = 1;
    }
    std::string report(int depth, int score) {
        testing::internal::CaptureStdout();
        report_root_line(game_search, depth, score);
        return testing::internal::GetCapturedStdout();
    }
    std::string whisper(int depth) {
        testing::internal::CaptureStdout();
        whisper_search(game_search, depth);
        return testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST_F(ReportTest, ThinkingLineLayout) {
    game_search.node_count = 12345;
    EXPECT_EQ(report(3, 25), " 3.    25 12345  3         e4 e5 Nf3\n");
    game_search.node_count = 7;
    pv_length[0] = 5;
    EXPECT_EQ(report(3, -140), " 3.  -140     7  5         e4 e5 Nf3 Nc6 Bb5\n");
    game_search.node_count = 1234567;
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
        game_search.stop_search = c.stop;
        game_search.failed_low = c.low;
        game_search.failed_high = c.high;
        game_search.best_move_changed = c.changed;
        const std::string line = report(2, 10);
        ASSERT_GE(line.size(), 3u);
        EXPECT_EQ(line[2], c.marker) << line;
        // The report only reads the marks: clearing them is the search's.
        EXPECT_EQ(game_search.failed_low, c.low);
        EXPECT_EQ(game_search.failed_high, c.high);
        EXPECT_EQ(game_search.best_move_changed, c.changed);
        EXPECT_EQ(game_search.stop_search, c.stop);
    }
}

TEST_F(ReportTest, WithoutPostingNothingIsPrintedButTheScoreIsKept) {
    settings.post_thinking = 0;
    game_search.failed_low = 1;
    game_search.best_move_changed = 1;
    EXPECT_EQ(report(4, -77), "");
    EXPECT_EQ(game_search.last_score, -77);
    EXPECT_EQ(game_search.failed_low, 1);
    EXPECT_EQ(game_search.best_move_changed, 1);
}

TEST_F(ReportTest, WindowBoundsAndCodesAreNotKept) {
    report(2, 40);
    for (int score : {30000, -30000, 31111, MATED_SCORE - 5}) {
        const std::string line = report(2, score);
        EXPECT_EQ(line.substr(0, 9), " 2.    40") << score;
        EXPECT_EQ(game_search.last_score, 40);
    }
    report(2, -29999);
    EXPECT_EQ(game_search.last_score, -29999);
}

TEST_F(ReportTest, WhisperScoreFormats) {
    struct Case {
        int score;
        const char* text;
    };
    const Case cases[] = {{-5, "-0.05"}, {0, "+0.00"}, {-150, "-1.50"}, {150, "+1.50"}, {29999, "+299.99"}};
    game_search.node_count = 0;
    for (const Case& c : cases) {
        game_search.last_score = c.score;
        const std::string out = whisper(4);
        EXPECT_EQ(out.substr(0, out.find(" (ply")), std::string("whisper ") + c.text);
    }
}

TEST_F(ReportTest, WhisperLinesShowDepthNodesSpeedAndTheLine) {
    game_search.last_score = 31;
    game_search.node_count = 4321;
    // The whisper follows the engine's move, the line's first.
    make_move(E2E4);
    game_search.start_cs = now_centis();  // the whisper times the search of its context
    const std::string out = whisper(3);
    const int elapsed = now_cs - game_search.start_cs;
    ASSERT_GE(elapsed, 1);  // never 0, even within the same centisecond
    char expected[200];
    std::snprintf(expected, sizeof expected, "whisper +0.31 (ply 3) 4321 nodes, %lld nps\nwhisper e4 e5 Nf3\n",
                  4321LL * 100 / elapsed);
    EXPECT_EQ(out, expected);

    pv_length[0] = 5;  // a longer line than the depth is shown in full
    EXPECT_NE(whisper(3).find("\nwhisper e4 e5 Nf3 Nc6 Bb5\n"), std::string::npos);
}

// No line shows a move that cannot be played where it stands: entries from
// the first such one on are empty slots, in the thinking line (played from
// the root) and in the whisper (played from after the engine's move).
TEST_F(ReportTest, LinesShowNoMoveThatCannotBePlayed) {
    game_search.node_count = 7;
    pv_length[0] = 5;
    pv[0][2] = E7E5;  // Black's move where White is to move
    EXPECT_EQ(report(3, 10), " 3.    10     7  5         e4 e5 * * *\n");
    pv[0][2] = Move{G1, F3, BISHOP, 0, 0, 0, 0};  // the squares of a legal move, another piece
    EXPECT_EQ(report(3, 10), " 3.    10     7  5         e4 e5 * * *\n");
    pv[0][2] = G1F3;
    pv[0][4] = Move{F1, B5, BISHOP, 0, 0, 0, MOVE_CAPTURE};  // nothing to take on b5
    EXPECT_EQ(report(3, 10), " 3.    10     7  5         e4 e5 Nf3 Nc6 *\n");
    // The position is as it was.
    EXPECT_EQ(pos.game_ply, 0);
    EXPECT_EQ(pos.side_to_move, WHITE);
    EXPECT_TRUE(board_is_ok());

    // The whisper after another move than the line's first shows no move.
    make_move(Move{D2, D4, PAWN, 0, 0, 0, MOVE_DOUBLE_PUSH});
    pos.side_to_move = BLACK;
    EXPECT_NE(whisper(5).find("\nwhisper * * * * *\n"), std::string::npos);
}

TEST_F(ReportTest, WhisperSpeedWithAClockThatSteppedBack) {
    game_search.node_count = 50;
    game_search.start_cs = now_centis() + 500;
    const std::string out = whisper(2);
    EXPECT_NE(out.find(" 50 nodes, 5000 nps\n"), std::string::npos) << out;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Iterative deepening and the engine's move: mates and result codes, the
// window and budget arithmetic, the principal-variation shift, the move
// number, the final report and whisper, and the draw walks after the move.
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "search_test_util.h"

using namespace search_test;

namespace {

const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* BACK_RANK_MATE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";  // 1. Rd8#

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class ThinkTest : public SearchTest {
protected:
    // Runs think, returning its code and keeping what it printed.
    int run_think() {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = think();
        out_ = testing::internal::GetCapturedStdout();
        err_ = testing::internal::GetCapturedStderr();
        return code;
    }
    // Pretends the game already holds plies quiet moves (flags 0) with
    // distinct keys, on top of the position loaded at ply 0.
    void fake_quiet_history(int plies) {
        for (int i = 0; i < plies; i++) {
            pos.move_history[i] = Move{};
            pos.key_history[i] = 0x9E3779B97F4A7C15ULL * uint64_t(i + 1);
            pos.castle_word[i + 1] = pos.castle_word[0];
        }
        pos.game_ply = plies;
        root_ply = plies;
    }
    std::string out_, err_;
};

class DrawWalkTest : public SearchTest {
protected:
    // n plies of quiet moves with distinct keys; the current position is ply n.
    void quiet_game(int n) {
        for (int i = 0; i <= n; i++) {
            pos.move_history[i] = Move{};
            pos.key_history[i] = 0x1000 + uint64_t(i);
        }
        pos.game_ply = n;
    }
};

}  // namespace

TEST_F(ThinkTest, PlaysMateInOneAndKibitzesOncePerGame) {
    load(BACK_RANK_MATE);
    EXPECT_EQ(run_think(), MATE_SCORE);
    EXPECT_EQ(out_, "1. ... d1d8 \nkibitz Forced mate in 1 move(s) !\n");
    EXPECT_EQ(err_, "");
    EXPECT_EQ(game_search.last_score, MATE_SCORE);
    EXPECT_EQ(pos.game_ply, 1);
    EXPECT_EQ(pos.side_to_move, BLACK);
    EXPECT_EQ(pos.board[D8], ROOK);
    EXPECT_EQ(mate_announced, 1);

    load(BACK_RANK_MATE);
    EXPECT_EQ(run_think(), MATE_SCORE);
    EXPECT_EQ(out_, "1. ... d1d8 \n");
}

TEST_F(ThinkTest, NoKibitzWhenDisabled) {
    settings.kibitz_enabled = 0;
    load(BACK_RANK_MATE);
    EXPECT_EQ(run_think(), MATE_SCORE);
    EXPECT_EQ(out_, "1. ... d1d8 \n");
    EXPECT_EQ(mate_announced, 0);
}

TEST_F(ThinkTest, NoLegalMoveGivesTheCodeAndPlaysNothing) {
    settings.post_thinking = 1;
    load("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    EXPECT_EQ(run_think(), MATED_SCORE);
    EXPECT_EQ(out_, "");
    EXPECT_EQ(err_, "");
    EXPECT_EQ(pos.game_ply, 0);
    EXPECT_EQ(pos.side_to_move, WHITE);

    load("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(run_think(), STALEMATE_SCORE);
    EXPECT_EQ(out_, "");
    EXPECT_EQ(pos.game_ply, 0);
    EXPECT_EQ(pos.side_to_move, BLACK);
}

TEST(ThinkArithmetic, AspirationWindows) {
    const SearchWindow full{-INF_SCORE, INF_SCORE};
    const SearchWindow w = next_window(full, 25, 60);
    EXPECT_EQ(w.alpha, -35);
    EXPECT_EQ(w.beta, 85);
    const SearchWindow low = fail_low_window(w, 60);
    EXPECT_EQ(low.alpha, -INF_SCORE);
    EXPECT_EQ(low.beta, 26);
    const SearchWindow high = fail_high_window(w, 60);
    EXPECT_EQ(high.alpha, 24);
    EXPECT_EQ(high.beta, INF_SCORE);
    // Window 0: the full window throughout.
    const SearchWindow same = next_window(full, 25, 0);
    EXPECT_EQ(same.alpha, -INF_SCORE);
    EXPECT_EQ(same.beta, INF_SCORE);
}

// A window never leaves the score range, whatever the result and the width
// "-ab" allows, and its re-search windows still hold the scores that failed.
TEST(ThinkArithmetic, AspirationWindowsStayInsideTheScoreRange) {
    const SearchWindow full{-INF_SCORE, INF_SCORE};
    const struct {
        int result, window, alpha, beta;
    } cases[] = {
        {29990, 60, 29930, INF_SCORE},            // a mate score near the top
        {-29990, 60, -INF_SCORE, -29930},         // and near the bottom
        {25, MAX_ASPIRATION_WINDOW, -INF_SCORE, INF_SCORE},
        {29999, MAX_ASPIRATION_WINDOW, -INF_SCORE, INF_SCORE},
        {-29999, MAX_ASPIRATION_WINDOW, -INF_SCORE, INF_SCORE},
        {25, INT_MAX, -INF_SCORE, INF_SCORE},     // no overflow even past the cap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.result) + " +- " + std::to_string(c.window));
        const SearchWindow w = next_window(full, c.result, c.window);
        EXPECT_EQ(w.alpha, c.alpha);
        EXPECT_EQ(w.beta, c.beta);
        if (c.window > MAX_ASPIRATION_WINDOW) continue;
        const SearchWindow low = fail_low_window(w, c.window);
        const SearchWindow high = fail_high_window(w, c.window);
        EXPECT_GT(low.beta, w.alpha);
        EXPECT_LE(low.beta, INF_SCORE);
        EXPECT_LT(high.alpha, w.beta);
        EXPECT_GE(high.alpha, -INF_SCORE);
    }
}

TEST(ThinkArithmetic, BudgetsRoundAsDesignedAndNeverOverflow) {
    struct Case {
        int budget, start, restored, research;
    };
    const Case cases[] = {
        {200, 80, 200, 1000},
        {201, 80, 200, 1005},
        {750, 300, 750, 3750},
        {0, 0, 0, 0},
        {NO_TIME_LIMIT, 429496729, 1073741822, INT_MAX},  // "-x"
        {INT_MAX, 858993458, 2147483645, INT_MAX},
        {-10, -4, -10, -50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(iteration_start_budget(c.budget), c.start) << c.budget;
        EXPECT_EQ(restored_iteration_budget(iteration_start_budget(c.budget)), c.restored) << c.budget;
        EXPECT_EQ(research_budget(c.budget), c.research) << c.budget;
    }
    EXPECT_EQ(mate_moves_for_score(29999), 1);
    EXPECT_EQ(mate_moves_for_score(30000 - 5), 3);
    EXPECT_EQ(mate_moves_for_score(30000 - 4), 2);
}

// Each test between iterations takes two fifths of the budget; the next
// iteration is polled against five halves of that. The setting itself is
// only read.
TEST_F(ThinkTest, IterationsKeepTheBudgetWithOnlyTheRoundingLoss) {
    load(START);
    settings.max_depth = 2;
    settings.move_time_budget = 201;
    run_think();
    EXPECT_EQ(game_search.poll_budget, 200);
    EXPECT_EQ(settings.move_time_budget, 201);

    load(START);
    settings.max_depth = 3;
    settings.move_time_budget = NO_TIME_LIMIT;  // two tests between iterations
    run_think();
    EXPECT_EQ(game_search.poll_budget, NO_TIME_LIMIT - 4);
    EXPECT_EQ(settings.move_time_budget, NO_TIME_LIMIT);
}

// Row 0 moves by the shift; every row starts empty, so that no stale line
// of an earlier search reads as the continuation of a new one (a length of
// 2 left on row 1 once made the root line "h3g2 a1a1" after a repetition).
TEST(ThinkPvShift, ShiftsRowZeroEmptiesEveryRowAndIgnoresOutOfRangeShifts) {
    auto fill = [] {
        for (int j = 0; j < MAX_PLY; j++) {
            pv[0][j] = Move{uint8_t(j % 64), uint8_t(j / 64), 0, 0, 0, 0, 0};
            pv_length[j] = 99;
        }
    };
    auto rows_empty = [] {
        for (int r = 0; r < MAX_PLY; r++)
            if (pv_length[r] != r) return false;
        return true;
    };
    for (int shift : {-3, MAX_PLY}) {  // moves taken back or an edit: nothing moves
        fill();
        shift_root_pv(shift);
        for (int j = 0; j < MAX_PLY; j++) EXPECT_EQ(pv[0][j].from, j % 64);
        EXPECT_TRUE(rows_empty());
    }
    fill();
    shift_root_pv(2);
    for (int j = 0; j < MAX_PLY - 2; j++) EXPECT_EQ(pv[0][j].from + 64 * pv[0][j].to, j + 2);
    EXPECT_EQ(pv[0][MAX_PLY - 1].from + 64 * pv[0][MAX_PLY - 1].to, MAX_PLY - 1);
    EXPECT_TRUE(rows_empty());
    clear_search_tables();
}

TEST_F(ThinkTest, SearchAfterTakeBacksOrAnEditStillPlays) {
    load(START);
    root_ply = 40;  // the previous search began later in the game
    settings.max_depth = 2;
    EXPECT_EQ(run_think(), 0);
    EXPECT_EQ(root_ply, 0);
    EXPECT_EQ(pos.game_ply, 1);
    EXPECT_EQ(err_, "");
}

TEST_F(ThinkTest, MoveNumberCountsFullMoves) {
    load("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    fake_quiet_history(9);  // Black's fifth move
    move_list[0][0] = legal_move(E7, E5);
    testing::internal::CaptureStdout();
    play_engine_move(0);
    move_list[0][0] = legal_move(G1, F3);  // White's sixth
    play_engine_move(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "5. ... e7e5 \n6. ... g1f3 \n");
    EXPECT_EQ(pos.game_ply, 11);
    EXPECT_EQ(pos.side_to_move, BLACK);
}

TEST_F(ThinkTest, FinalReportAndWhisper) {
    load(START);
    settings.post_thinking = 1;
    settings.whisper_enabled = 1;
    settings.max_depth = 3;
    EXPECT_EQ(run_think(), 0);
    const std::vector<std::string> lines = lines_of(out_);
    ASSERT_GE(lines.size(), 4u);
    // ... thinking lines, the final report at depth 3, the move, two whisper lines.
    const size_t n = lines.size();
    EXPECT_EQ(lines[n - 4].substr(0, 2), " 3");
    EXPECT_EQ(lines[n - 3].substr(0, 7), "1. ... ");
    EXPECT_EQ(lines[n - 2].substr(0, 8), "whisper ");
    EXPECT_NE(lines[n - 2].find(" (ply 3) "), std::string::npos);
    EXPECT_EQ(lines[n - 1].substr(0, 8), "whisper ");
    for (size_t i = 0; i + 4 < n; i++) EXPECT_TRUE(lines[i][0] == ' ' && lines[i][1] >= '1' && lines[i][1] <= '3');
}

TEST_F(ThinkTest, DepthLimitsOneAndZero) {
    settings.whisper_enabled = 1;
    settings.post_thinking = 1;
    for (int limit : {1, 0}) {
        load(START);
        settings.max_depth = limit;
        EXPECT_EQ(run_think(), 0);
        const std::vector<std::string> lines = lines_of(out_);
        ASSERT_GE(lines.size(), 2u);
        // The final report shows the limit; no whisper at depth 1 or below.
        EXPECT_EQ(lines[lines.size() - 2].substr(0, 2), limit == 1 ? " 1" : " 0");
        EXPECT_EQ(out_.find("whisper"), std::string::npos);
    }
}

TEST_F(ThinkTest, FiftyMoveDrawAfterTheEnginesQuietMove) {
    load("8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
    settings.max_depth = 3;
    fake_quiet_history(99);
    EXPECT_EQ(run_think(), FIFTY_MOVE_SCORE);
    EXPECT_EQ(out_.substr(0, 8), "50. ... ");
    EXPECT_EQ(pos.game_ply, 100);

    load("8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
    fake_quiet_history(98);
    EXPECT_EQ(run_think(), 0);
}

TEST_F(DrawWalkTest, FiftyMoves) {
    quiet_game(120);
    pos.move_history[19].flags = MOVE_CAPTURE;  // plies 20..119 are quiet: 100 of them
    EXPECT_EQ(game_draw_result(), FIFTY_MOVE_SCORE);
    pos.move_history[20].flags = MOVE_PAWN;  // 99
    EXPECT_EQ(game_draw_result(), 0);
    quiet_game(120);
    pos.move_history[119].flags = MOVE_CAPTURE;  // the engine's own move captured
    EXPECT_EQ(game_draw_result(), 0);
    quiet_game(1);
    EXPECT_EQ(game_draw_result(), 0);
}

TEST_F(DrawWalkTest, ThirdOccurrence) {
    quiet_game(10);
    pos.key_history[6] = pos.key_history[10];
    EXPECT_EQ(game_draw_result(), 0);  // second occurrence only
    pos.key_history[2] = pos.key_history[10];
    EXPECT_EQ(game_draw_result(), REPETITION_SCORE);
    // The look further back passes moves with flags.
    pos.move_history[4].flags = MOVE_CAPTURE;
    EXPECT_EQ(game_draw_result(), REPETITION_SCORE);
    // The walk itself stops there: an occurrence behind it does not start a look.
    pos.move_history[7].flags = MOVE_PAWN;
    EXPECT_EQ(game_draw_result(), 0);

    // The position just before the move is never the one matched.
    quiet_game(10);
    pos.key_history[9] = pos.key_history[10];
    pos.key_history[3] = pos.key_history[10];
    EXPECT_EQ(game_draw_result(), 0);
    pos.key_history[1] = pos.key_history[10];
    EXPECT_EQ(game_draw_result(), REPETITION_SCORE);
}

TEST_F(ThinkTest, MateInTwoStopsOnceCertainAndKibitzesItsLength) {
    // 1. Nf6+ gxf6 2. Bxf7#, seen at the first iteration through the checks
    // and captures of the quiescence search.
    load("r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1");
    settings.post_thinking = 1;
    EXPECT_EQ(run_think(), 0);
    EXPECT_EQ(game_search.last_score, 30000 - 3);
    const std::vector<std::string> lines = lines_of(out_);
    ASSERT_EQ(lines.size() >= 3, true) << out_;
    const size_t n = lines.size();
    EXPECT_EQ(lines[n - 3].substr(0, 9), " 1. 29997") << out_;
    EXPECT_EQ(lines[n - 2], "1. ... d5f6 ");
    EXPECT_EQ(lines[n - 1], "kibitz Forced mate in 2 move(s) !");
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Regression tests for faults that fuzzing of the engine's untrusted inputs
// found: edited positions that the rules of chess never produce.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "board/board.h"
#include "board/move.h"
#include "board_fixture.h"
#include "search/quiesce.h"
#include "driver/engine.h"
#include "driver/input.h"
#include "search_test_util.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Sets an edited board from eight ranks, rank 8 first (PNBRQK White, pnbrqk
// Black, "." empty), the way the edit sub-protocol leaves it.
void place_ranks(const char* ranks) {
    for (int i = 0; i < 64; i++) {
        int piece = EMPTY;
        switch (ranks[i]) {
            case 'P': piece = PAWN; break;
            case 'N': piece = KNIGHT; break;
            case 'B': piece = BISHOP; break;
            case 'R': piece = ROOK; break;
            case 'Q': piece = QUEEN; break;
            case 'K': piece = KING; break;
            case 'p': piece = -PAWN; break;
            case 'n': piece = -KNIGHT; break;
            case 'b': piece = -BISHOP; break;
            case 'r': piece = -ROOK; break;
            case 'q': piece = -QUEEN; break;
            case 'k': piece = -KING; break;
            default: break;
        }
        pos.board[(7 - i / 8) * 8 + i % 8] = piece;
    }
    setup_position();
}

// Two black kings (a8 and e8; the set-up names the last one found, e8) and one
// white king.
constexpr const char* DOUBLED_KINGS = "k...k..." "........" "........" "........"
                                      "........" "........" "........" "....K...";

// The take-back set Black's king square to the origin of the king move, so
// after a move of the a8 king it named a8 although it had named e8 before:
// the search left pos.king_square pointing at whichever king it moved last.
using DoubledKingTest = BoardFixture;

TEST_F(DoubledKingTest, EveryKingMoveIsTakenBackToTheSameKingSquare) {
    place_ranks(DOUBLED_KINGS);
    ASSERT_EQ(pos.king_square[BLACK], E8);
    const PositionSnapshot before = PositionSnapshot::take();
    const int count = generate_moves(move_list[0], BLACK);
    int moves_of_a8_king = 0;
    for (int i = 0; i < count; i++) {
        const Move m = move_list[0][i];
        moves_of_a8_king += m.from == A8;
        make_move(m);
        EXPECT_EQ(pos.king_square[BLACK], m.to);  // the king that moved is the one looked at
        unmake_move();
        EXPECT_TRUE(PositionSnapshot::take() == before) << int(m.from) << "-" << int(m.to);
    }
    EXPECT_EQ(moves_of_a8_king, 3);
}

// The generated move from -> to of the side to move.
Move generated(int from, int to) {
    const int count = generate_moves(move_list[0], pos.side_to_move);
    for (int i = 0; i < count; i++)
        if (move_list[0][i].from == from && move_list[0][i].to == to) return move_list[0][i];
    ADD_FAILURE() << "no move " << from << "-" << to;
    return Move{};
}

// The king that pos.king_square names is taken (h7), and the other king of that
// colour takes the piece on its square: a take-back that goes by the square
// the king left would name g6 afterwards.
TEST_F(DoubledKingTest, KingSquareRestoredAfterItsKingWasTakenAndTheOtherKingTakesBack) {
    place_ranks("........" ".......k" "......k." "........" "........" "........" "........" "K......Q");
    ASSERT_EQ(pos.king_square[BLACK], H7);
    const PositionSnapshot before = PositionSnapshot::take();
    pos.side_to_move = WHITE;
    make_move(generated(H1, H7));  // the queen takes the king named by pos.king_square
    pos.side_to_move = BLACK;
    make_move(generated(G6, H7));  // the other king takes the queen
    EXPECT_EQ(pos.king_square[BLACK], H7);
    unmake_move();
    EXPECT_EQ(pos.king_square[BLACK], H7);
    unmake_move();
    pos.side_to_move = WHITE;
    EXPECT_TRUE(PositionSnapshot::take() == before);
}

// A protocol session found by fuzzing: an edit without "#" adds queens (all
// White before "c") and a second black king on h8; the engine, as White,
// takes the e8 king, and its search then left Black's king square on a king
// other than the one in check, so the interpreter accepted Qa7xa2 although
// it leaves the h8 king attacked by the queen on h7. Replayed through the
// main loop, every recorded move must be legal where it was played. (Which
// lines the engine's short search visits depends on the build; the two
// make/unmake tests above pin the fault down in every build.)
TEST(FuzzReplay, EditWithTwoBlackKingsThenTheEngineMoves) {
    // The input as the fuzzer left it (the stray bytes are ignored by the
    // edit lines they end), with the fuzz target's settings.
    const char bytes[] = "edit\x08\nQb2\nqc7\nqd7e\nqh7\xcb" "C\xa9\nQd5\nQh23\n\nc\nkh8\nqa7\nqb77\nqg7\n.\ngo\0\0\nQa2";
    const std::string session(bytes, sizeof bytes - 1);
    char arg0[] = "velmarch", arg1[] = "-n", arg2[] = "-h", arg3[] = "98304";
    char* argv[] = {arg0, arg1, arg2, arg3, nullptr};
    parse_options(4, argv);
    settings.max_depth = 3;
    settings.move_time_budget = 5;
    ASSERT_EQ(init_engine(), 1);
    new_game();
    const int fd = memfd_create("session", 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, session.data(), session.size()), static_cast<ssize_t>(session.size()));
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    const int saved_fd = input_fd;
    reset_input(fd);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = main_loop();
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    reset_input(saved_fd);
    close(fd);

    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("1. ... "), std::string::npos) << out;
    EXPECT_TRUE(fuzz::game_replays()) << "game of " << pos.game_ply << " plies";
    EXPECT_EQ(pos.game_ply, 1) << "Qa2 leaves the h8 king in check and is refused";
}

// A board crowded with queens (on top of the other pieces, as an edit without
// "#" leaves it): the capture search had no poll and ran for minutes past any
// time budget before the engine could move. It now stops at the first poll.
constexpr const char* CROWDED_QUEENS = "rnbqkbnk" "qqqqqqqq" "q......." "........"
                                       "........" "Q......." "QQQQQQQQ" "KNBQKBNR";

using CrowdedBoardSearchTest = search_test::SearchTest;

TEST_F(CrowdedBoardSearchTest, QuiescenceStopsAtThePollWhenTheTimeIsUp) {
    place_ranks(CROWDED_QUEENS);
    pos.side_to_move = WHITE;
    engine_side = WHITE;
    settings.move_time_budget = 0;
    search_start_cs = now_centis();
    fresh_context();
    ASSERT_EQ(poll_input_and_time(game_search, game_search.poll_budget), 1);
    int squares[64];
    std::memcpy(squares, pos.board, sizeof pos.board);

    search_ply = 1;  // below the root, where a depth-0 node goes straight to quiescence
    quiescence(game_search, -INF_SCORE, INF_SCORE);
    EXPECT_EQ(game_search.stop_search, 1);
    EXPECT_GT(game_search.node_count, POLL_INTERVAL);
    EXPECT_LT(game_search.node_count, 2 * POLL_INTERVAL);
    EXPECT_EQ(search_ply, 1);
    EXPECT_EQ(pos.game_ply, 0);
    EXPECT_EQ(std::memcmp(squares, pos.board, sizeof pos.board), 0);
}

// A budget of 0 does not end the crowded board's depth 1 at the first poll,
// nor does a line that was waiting when the search began (it came with the
// move); "quit" arriving meanwhile does. A legal move is then played, without
// the complaint about an unsearched one.
TEST_F(CrowdedBoardSearchTest, NeitherTheBudgetNorAnEarlierLineEndTheFirstIterationQuitDoes) {
    place_ranks(CROWDED_QUEENS);
    pos.side_to_move = WHITE;
    engine_side = WHITE;
    settings.move_time_budget = 0;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int saved_fd = input_fd;
    reset_input(fds[0]);
    // A line that is no quit waits from the start; "quit" comes later.
    ASSERT_EQ(write(fds[1], "post\n", 5), 5);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(write(fds[1], "quit\n", 5), 5);
    });
    search_start_cs = now_centis();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = think();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    writer.join();
    reset_input(saved_fd);
    close(fds[0]);
    close(fds[1]);

    EXPECT_EQ(code, 0);
    EXPECT_GT(game_search.node_count, 3 * POLL_INTERVAL) << "the budget of 0 ended depth 1";
    EXPECT_EQ(err, "") << "no unsearched move";
    // The move made is one of White's legal moves in the edited position.
    ASSERT_EQ(pos.game_ply, 1);
    EXPECT_NE(out.find("1. ... "), std::string::npos) << out;
    const Move made = pos.move_history[0];
    unmake_move();
    pos.side_to_move = WHITE;
    const int count = generate_legal_moves(move_list[0], WHITE);
    bool found = false;
    for (int i = 0; i < count; i++) found = found || same_move(move_list[0][i], made);
    EXPECT_TRUE(found);
}

// Stopped at its first poll by the clock's end, before any root move was
// searched to its end, the first iteration plays the move the root tried
// first: the previous line's move (the root's order puts it above every
// capture), shown in the final thinking line as the searched line.
TEST_F(CrowdedBoardSearchTest, AFirstIterationCutShortPlaysTheRootsFirstMove) {
    place_ranks(CROWDED_QUEENS);
    pos.side_to_move = WHITE;
    engine_side = WHITE;
    settings.move_time_budget = NO_TIME_LIMIT;
    search_deadline = 0;
    root_ply = pos.game_ply;  // the line stays where it is
    const Move expected = search_test::legal_move(A3, B3);
    pv[0][0] = expected;
    settings.post_thinking = 1;
    search_start_cs = now_centis();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = think();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(code, 0);
    EXPECT_LT(game_search.node_count, 2 * POLL_INTERVAL) << "stopped at the first poll";
    EXPECT_EQ(err, "");
    ASSERT_EQ(pos.game_ply, 1);
    EXPECT_TRUE(same_move(pos.move_history[0], expected));
    EXPECT_EQ(out.substr(0, 3), " 1!") << out;
    EXPECT_NE(out.find(" 1         Qb3\n1. ... a3b3"), std::string::npos) << out;
}

}  // namespace

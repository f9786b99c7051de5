// SPDX-License-Identifier: GPL-3.0-or-later
// A game driven to its length limit through the real binary: two sides shuffle
// their knights in force mode until game_ply reaches the move before the
// limit, then the engine searches on top of it (its search line runs past the
// game's last ply into the spare history entries), takes it back and searches
// again. Run in the sanitizer build, this also shows that no history array is
// written out of bounds at the limit.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "engine_process.h"

namespace e2e {
namespace {

// Knights out and back: a four-ply cycle with no capture and no pawn move, so
// in force mode nothing ends the game early (draws are found only after the
// engine's own moves).
const char* const SHUFFLE[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
constexpr int SEARCH_TIMEOUT_MS = 60000;
// The game takes no move once it holds this many half-moves (GAME_PLY_LIMIT in
// board/board.h: the longest game the seventy-five-move rule allows).
constexpr int LIMIT = 19050;
static_assert(LIMIT == GAME_PLY_LIMIT);

TEST(GameLengthLimit, SearchOnTopOfTheLimitThenTheLimitIsAnnounced) {
    EngineProcess e;
    ASSERT_TRUE(e.start_ready({"-n"}));
    ASSERT_TRUE(e.send("force"));
    const int last_user_ply = LIMIT - 1;  // the engine's move will fill the last ply
    for (int ply = 0; ply < last_user_ply; ply++) ASSERT_TRUE(e.send(SHUFFLE[ply % 4]));
    ASSERT_TRUE(e.sync());
    EXPECT_EQ(e.take_unread(Stream::Err), "") << "every shuffle move is accepted";

    // Black to move at ply 19049: the last move the game can take is the engine's.
    ASSERT_TRUE(e.send("sd 6"));
    ASSERT_TRUE(e.send("go"));
    const std::string move_number = std::to_string((last_user_ply + 2) / 2) + ". ... ";
    ASSERT_TRUE(e.expect_out(move_number, nullptr, SEARCH_TIMEOUT_MS));
    ASSERT_TRUE(e.sync());

    // Ply 19050: no further move, neither the opponent's (its knight stands
    // on f3) nor the engine's.
    ASSERT_TRUE(e.send("f3g1"));
    ASSERT_TRUE(e.expect_line(Stream::Err, "Illegal move (game length limit reached)f3g1"));
    ASSERT_TRUE(e.send("go"));
    ASSERT_TRUE(e.expect_line(Stream::Out, "1/2-1/2 {Game length limit reached}"));
    std::string after;
    ASSERT_TRUE(e.sync(&after));
    EXPECT_EQ(after, "") << "the announcement is not repeated while nothing changes";

    // Back below the limit: the engine searches on top of it once more, with
    // no depth limit and a short budget (the deepest lines run to the end of
    // the search tables).
    ASSERT_TRUE(e.send("force"));
    ASSERT_TRUE(e.send("undo"));
    ASSERT_TRUE(e.send("sd 64"));
    ASSERT_TRUE(e.send("time 200"));
    ASSERT_TRUE(e.send("go"));
    ASSERT_TRUE(e.expect_out(move_number, nullptr, SEARCH_TIMEOUT_MS));
    ASSERT_TRUE(e.sync());

    // Two plies back and forth around the limit, the engine playing White.
    ASSERT_TRUE(e.send("force"));
    ASSERT_TRUE(e.send("remove"));
    ASSERT_TRUE(e.send("sd 4"));
    ASSERT_TRUE(e.send("go"));
    ASSERT_TRUE(e.expect_out(std::to_string((last_user_ply + 1) / 2) + ". ... ", nullptr, SEARCH_TIMEOUT_MS));
    ASSERT_TRUE(e.send("go"));
    ASSERT_TRUE(e.expect_out(move_number, nullptr, SEARCH_TIMEOUT_MS));
    ASSERT_TRUE(e.send("go"));
    ASSERT_TRUE(e.expect_line(Stream::Out, "1/2-1/2 {Game length limit reached}"));
    ASSERT_TRUE(e.sync());

    ASSERT_TRUE(e.send("quit"));
    int code = -1;
    ASSERT_TRUE(e.wait_exit(&code));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(e.err().find("ERROR: AddressSanitizer"), std::string::npos) << e.err();
}

}  // namespace
}  // namespace e2e

// SPDX-License-Identifier: GPL-3.0-or-later
// Edited positions at the edge of what the edit sub-protocol accepts: nine
// queens a side, where the engine must answer every command (go, bk, hint,
// undo, remove and moves) and end normally; and placements no game reaches
// (pawns on their own first and last ranks, kings missing or doubled, a side
// to move that could take the opponent's king), which the edit refuses with
// a line on standard error, keeping the board it began with. In the
// sanitizer build this also checks that nothing is read or written out of
// bounds.
//
// What the engine makes of nine queens a side (the rest of the board empty),
// seen with "sd 4" and not asserted beyond "it answers": every queen is
// attacked and the capture search is vast, so the first iteration ends by
// the clock before any root move is scored; the engine plays the first
// legal move (Qd1-c1).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"

namespace e2e {
namespace {

struct EdgeCase {
    const char* name;
    std::vector<std::string> pieces;  // edit lines after "#"; "c" switches to Black
    const char* white_move;           // a legal move of White in the edited position
    const char* black_move;           // a legal reply of Black
    const char* after_go;             // what the engine's first "go" prints (its move or a result)
};

const EdgeCase CASES[] = {
    {"nine queens a side",
     {"Ke1", "Qd1", "Qa2", "Qb2", "Qc2", "Qd2", "Qe2", "Qf2", "Qg2", "Qh2", "c", "ke8", "qd8", "qa7", "qb7",
      "qc7", "qd7", "qe7", "qf7", "qg7", "qh7"},
     "d1c1", "d8c8", "1. ... "},
};

// Placements no game reaches, and the fault the edit names.
struct RefusedCase {
    const char* name;
    std::vector<std::string> pieces;  // edit lines after "#"
    const char* fault;
};

const RefusedCase REFUSED[] = {
    {"pawns on their own first and last ranks", {"Ke1", "Pa8", "Ph1", "Pd2", "c", "ke8", "pa1", "ph8", "pd7"},
     "placement: a pawn stands on a1"},
    {"a black pawn on its first rank", {"Ke1", "c", "ke8", "ph8"}, "placement: a pawn stands on h8"},
    {"no white king", {"Qd1", "Ra1", "c", "ke8"}, "placement: White has 0 kings instead of one"},
    {"no kings", {"Qd1", "Ra1", "c", "qd8"}, "placement: White has 0 kings instead of one"},
    {"two kings a side", {"Ke1", "Ka1", "Rh1", "c", "ke8", "kh8", "pa7"},
     "placement: White has 2 kings instead of one"},
    {"the side to move can take the king", {"Re1", "Kh1", "c", "ke8"}, "side to move: the side not to move is in check"},
    {"kings side by side", {"Ke5", "c", "kd5"}, "side to move: the side not to move is in check"},
};

constexpr int SEARCH_TIMEOUT_MS = 30000;

void edit(EngineProcess& e, const EdgeCase& c) {
    ASSERT_TRUE(e.send("edit"));
    ASSERT_TRUE(e.send("#"));
    for (const std::string& line : c.pieces) ASSERT_TRUE(e.send(line));
    ASSERT_TRUE(e.send("."));
    ASSERT_TRUE(e.sync());
}

// A search command: the engine's answer (move or result) arrives in time and
// the engine then still answers.
void expect_search_answer(EngineProcess& e, const std::string& text) {
    ASSERT_TRUE(e.expect_out(text, nullptr, SEARCH_TIMEOUT_MS));
    ASSERT_TRUE(e.sync(nullptr));
}

TEST(EditedEdgePositions, EveryCommandIsAnswered) {
    for (const EdgeCase& c : CASES) {
        SCOPED_TRACE(c.name);
        EngineProcess e;
        ASSERT_TRUE(e.start_ready({"-n"}));
        ASSERT_TRUE(e.send("sd 4"));
        ASSERT_TRUE(e.send("time 100"));
        edit(e, c);

        // The engine takes White.
        ASSERT_TRUE(e.send("go"));
        expect_search_answer(e, c.after_go);
        ASSERT_TRUE(e.send("bk"));
        std::string out;
        ASSERT_TRUE(e.sync(&out));
        EXPECT_EQ(out.substr(0, 1), "\n") << "bk prints its empty line";
        ASSERT_TRUE(e.send("hint"));
        ASSERT_TRUE(e.expect_out("Hint: "));
        ASSERT_TRUE(e.sync());

        // A take-back while the engine plays the side to move: it plays again.
        ASSERT_TRUE(e.send("undo"));
        expect_search_answer(e, c.after_go);
        ASSERT_TRUE(e.send("remove"));  // one half-move played at most: nothing to remove
        ASSERT_TRUE(e.sync());

        // The opponent's moves in force mode, and their take-back.
        ASSERT_TRUE(e.send("force"));
        ASSERT_TRUE(e.send("undo"));
        ASSERT_TRUE(e.send(c.white_move));
        ASSERT_TRUE(e.send(c.black_move));
        ASSERT_TRUE(e.sync());
        ASSERT_TRUE(e.send("remove"));
        ASSERT_TRUE(e.send(c.white_move));
        ASSERT_TRUE(e.sync());
        EXPECT_EQ(e.take_unread(Stream::Err).find("Illegal move ("), std::string::npos)
            << "the moves of the case are legal there";

        // The engine takes Black, then both sides in turn.
        ASSERT_TRUE(e.send("go"));
        ASSERT_TRUE(e.expect_out("1. ... ", nullptr, SEARCH_TIMEOUT_MS));
        ASSERT_TRUE(e.sync());
        ASSERT_TRUE(e.send("hint"));
        ASSERT_TRUE(e.send("bk"));
        ASSERT_TRUE(e.send("undo"));
        ASSERT_TRUE(e.sync());

        ASSERT_TRUE(e.send("quit"));
        int code = -1;
        ASSERT_TRUE(e.wait_exit(&code, SEARCH_TIMEOUT_MS));
        EXPECT_EQ(code, 1);
        EXPECT_EQ(e.err().find("ERROR: AddressSanitizer"), std::string::npos) << e.err();
        EXPECT_EQ(e.err().find("runtime error"), std::string::npos) << e.err();
    }
}

// A refused edit leaves the board it began with (here the start position,
// printed as after an edit that changed nothing), says why on standard
// error, and the game goes on from that board; a good edit then works.
TEST(EditedEdgePositions, ImpossiblePlacementsAreRefused) {
    const std::vector<std::string> start_ranks = {"rnbqkbnr", "pppppppp", "........", "........",
                                                  "........", "........", "PPPPPPPP", "RNBQKBNR"};
    const std::vector<std::string> empty_ranks(8, "........");
    for (const RefusedCase& c : REFUSED) {
        SCOPED_TRACE(c.name);
        EngineProcess e;
        ASSERT_TRUE(e.start_ready({"-n", "-d"}));
        ASSERT_TRUE(e.send("sd 2"));
        ASSERT_TRUE(e.send("edit"));
        ASSERT_TRUE(e.send("#"));
        for (const std::string& line : c.pieces) ASSERT_TRUE(e.send(line));
        ASSERT_TRUE(e.send("."));
        std::string out;
        ASSERT_TRUE(e.sync(&out));
        EXPECT_EQ(out, board_text(empty_ranks) + board_text(start_ranks) + board_text(start_ranks));
        EXPECT_EQ(e.take_unread(Stream::Err), std::string("Illegal position (") + c.fault + ")\n");
        // The start position it is: 1. e4 is legal, and the engine answers it.
        ASSERT_TRUE(e.send("e2e4"));
        ASSERT_TRUE(e.expect_out("1. ... ", nullptr, SEARCH_TIMEOUT_MS));
        ASSERT_TRUE(e.sync());
        ASSERT_TRUE(e.send("edit"));
        for (const char* line : {"#", "Kg1", "Qd1", "c", "kg8", "."}) ASSERT_TRUE(e.send(line));
        ASSERT_TRUE(e.sync());
        EXPECT_EQ(e.take_unread(Stream::Err), "") << "a position of a game is taken";
        ASSERT_TRUE(e.send("quit"));
        int code = -1;
        ASSERT_TRUE(e.wait_exit(&code, SEARCH_TIMEOUT_MS));
        EXPECT_EQ(code, 1);
    }
}

}  // namespace
}  // namespace e2e

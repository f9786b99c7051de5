// SPDX-License-Identifier: GPL-3.0-or-later
// Edited positions at the edge of what the edit sub-protocol accepts: nine
// queens a side, pawns on their own first and last ranks, kings missing or
// doubled, and a side to move that can take the opponent's king. The engine
// must answer every command in them (go, bk, hint, undo, remove and moves)
// and end normally; in the sanitizer build this also checks that nothing is
// read or written out of bounds.
//
// What the engine makes of these positions (seen with "sd 4"; none of it is
// chess, and none of it is asserted beyond "it answers"):
// - Nine queens a side (the rest of the board empty): every queen is attacked
//   and the capture search is vast, so the first iteration ends by the clock
//   before any root move is scored; the engine writes "Illegal Move from
//   engine !" to standard error and plays the first legal move (Qd1-c1).
// - Pawns on their own first and last ranks: a pawn on its last rank has no
//   move and attacks nothing, one on its first rank steps forward one square;
//   the engine plays ordinary moves (d2d4).
// - No White king: White plays on as if its king stood on the square it was
//   last seen on; it attacks the lone black king (Ra7) and reports a forced
//   mate, which to it means taking the king.
// - No kings at all: White takes the black queen (d1d8) and announces "White
//   mates!" since Black is left without a move while its (absent) king counts
//   as attacked.
// - Two kings a side: the king looked at (for check and legality) is the
//   last one found at set-up (the higher square), then whichever king moved
//   last; the other is a piece the engine lets be taken (White plays Rxh8,
//   taking the h8 king, and Black answers with the e8 king).
// - White to move with the black king in check: the engine does not take the
//   king, since taking it leaves Black without moves and without check, which
//   it scores as stalemate; it plays a king move (Kh1-g2) instead.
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
    {"pawns on their own first and last ranks",
     {"Ke1", "Pa8", "Ph1", "Pd2", "c", "ke8", "pa1", "ph8", "pd7"}, "h1h2", "h8h7", "1. ... "},
    {"no white king", {"Qd1", "Ra1", "c", "ke8"}, "a1a2", "e8f7", "1. ... "},
    {"no kings", {"Qd1", "Ra1", "c", "qd8"}, "a1a2", "d8d7", "White mates!"},
    {"two kings a side", {"Ke1", "Ka1", "Rh1", "c", "ke8", "kh8", "pa7"}, "a1b1", "h8g7", "1. ... "},
    {"the side to move can take the king", {"Re1", "Kh1", "c", "ke8"}, "h1g1", "e8d7", "1. ... "},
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

}  // namespace
}  // namespace e2e

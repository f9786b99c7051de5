// SPDX-License-Identifier: GPL-3.0-or-later
// Attack detection on small edited boards (is_attacked(s, BLACK) asks
// whether White attacks s).
#include "board_fixture.h"
#include "movegen/attack.h"
#include "movegen/geometry.h"

namespace {

class AttackTest : public BoardFixture {};

TEST_F(AttackTest, WhitePawns) {
    place({{E4, PAWN}});
    EXPECT_EQ(is_attacked(D5, BLACK), 1);
    EXPECT_EQ(is_attacked(F5, BLACK), 1);
    EXPECT_EQ(is_attacked(E5, BLACK), 0);
    EXPECT_EQ(is_attacked(D5, WHITE), 0);

    place({{H3, PAWN}});  // does not reach round the edge to a5
    EXPECT_EQ(is_attacked(A5, BLACK), 0);
    EXPECT_EQ(is_attacked(G4, BLACK), 1);
    place({{A3, PAWN}});
    EXPECT_EQ(is_attacked(B4, BLACK), 1);
    EXPECT_EQ(is_attacked(H3, BLACK), 0);
    EXPECT_EQ(is_attacked(H4, BLACK), 0);
}

TEST_F(AttackTest, BlackPawnsMirror) {
    place({{E5, -PAWN}});
    EXPECT_EQ(is_attacked(D4, WHITE), 1);
    EXPECT_EQ(is_attacked(F4, WHITE), 1);
    EXPECT_EQ(is_attacked(E4, WHITE), 0);
    place({{H6, -PAWN}});
    EXPECT_EQ(is_attacked(A4, WHITE), 0);
    EXPECT_EQ(is_attacked(G5, WHITE), 1);
    place({{A6, -PAWN}});
    EXPECT_EQ(is_attacked(B5, WHITE), 1);
    EXPECT_EQ(is_attacked(H6, WHITE), 0);
}

// Pawns on every square of the two back ranks (including the edited cases of
// a pawn on its own last rank): white pawns never attack ranks 1 and 2, black
// pawns never ranks 7 and 8, and every square is asked without reading off
// the board.
TEST_F(AttackTest, PawnsOnBackRanks) {
    for (int& sq : pos.board) sq = EMPTY;
    for (int s = A1; s <= H2; s++) pos.board[s] = PAWN;
    for (int s = A7; s <= H8; s++) pos.board[s] = -PAWN;
    pos.board[A8] = PAWN;
    pos.board[H8] = PAWN;
    pos.board[A1] = -PAWN;
    pos.board[H1] = -PAWN;
    collect_position_sets();
    for (int s = A1; s <= H2; s++) EXPECT_EQ(is_attacked(s, BLACK), 0) << s;
    for (int s = A7; s <= H8; s++) EXPECT_EQ(is_attacked(s, WHITE), 0) << s;
    for (int s = A3; s <= H3; s++) EXPECT_EQ(is_attacked(s, BLACK), 1) << s;
    for (int s = A6; s <= H6; s++) EXPECT_EQ(is_attacked(s, WHITE), 1) << s;
    for (int s = 0; s < 64; s++) {
        (void)is_attacked(s, WHITE);
        (void)is_attacked(s, BLACK);
    }
}

TEST_F(AttackTest, KingReachesOneStepOnly) {
    place({{E1, KING}});
    for (int s : {D1, D2, E2, F2, F1}) EXPECT_EQ(is_attacked(s, BLACK), 1) << s;
    EXPECT_EQ(is_attacked(E3, BLACK), 0);
    EXPECT_EQ(is_attacked(C1, BLACK), 0);
}

TEST_F(AttackTest, KnightJumps) {
    place({{G1, -KNIGHT}});
    EXPECT_EQ(is_attacked(F3, WHITE), 1);
    EXPECT_EQ(is_attacked(H3, WHITE), 1);
    EXPECT_EQ(is_attacked(E2, WHITE), 1);
    EXPECT_EQ(is_attacked(G3, WHITE), 0);
    EXPECT_EQ(is_attacked(A2, WHITE), 0);  // not across the edge
}

TEST_F(AttackTest, RookLineAndBlockers) {
    place({{A1, ROOK}});
    EXPECT_EQ(is_attacked(A8, BLACK), 1);
    EXPECT_EQ(is_attacked(H1, BLACK), 1);
    for (int blocker : {-KNIGHT, PAWN}) {
        place({{A1, ROOK}, {A4, blocker}});
        EXPECT_EQ(is_attacked(A4, BLACK), 1);
        for (int s : {A5, A6, A7, A8}) EXPECT_EQ(is_attacked(s, BLACK), 0) << s;
    }
}

TEST_F(AttackTest, QueenAndRookBehindIt) {
    place({{D3, QUEEN}, {D5, -ROOK}, {D1, ROOK}});
    EXPECT_EQ(is_attacked(D4, BLACK), 1);
    EXPECT_EQ(is_attacked(D5, BLACK), 1);
    EXPECT_EQ(is_attacked(D6, BLACK), 0);
    // The rook on d1 reaches d2 and d3 only; the queen's own lines cover the rest.
    place({{D1, ROOK}, {D3, PAWN}});
    EXPECT_EQ(is_attacked(D3, BLACK), 1);
    EXPECT_EQ(is_attacked(D4, BLACK), 0);
}

TEST_F(AttackTest, BishopDiagonalsAndWrongKinds) {
    place({{C1, -BISHOP}});
    EXPECT_EQ(is_attacked(H6, WHITE), 1);
    EXPECT_EQ(is_attacked(A3, WHITE), 1);
    EXPECT_EQ(is_attacked(C2, WHITE), 0);
    // A rook on a diagonal and a bishop on a file attack nothing along them.
    place({{C1, -ROOK}, {A8, -BISHOP}});
    EXPECT_EQ(is_attacked(D2, WHITE), 0);
    EXPECT_EQ(is_attacked(A1, WHITE), 1);  // the rook along rank 1
    EXPECT_EQ(is_attacked(A7, WHITE), 0);
}

TEST_F(AttackTest, DistantKingDoesNotCountOnALine) {
    place({{A1, -KING}});
    EXPECT_EQ(is_attacked(A2, WHITE), 1);
    EXPECT_EQ(is_attacked(A3, WHITE), 0);
    EXPECT_EQ(is_attacked(C3, WHITE), 0);
}

TEST_F(AttackTest, OccupantOfTheSquareDoesNotMatter) {
    for (int occupant : {EMPTY, PAWN, -PAWN, QUEEN, -KING}) {
        place({{A1, ROOK}, {E5, -PAWN}, {A6, occupant}});
        EXPECT_EQ(is_attacked(A6, BLACK), 1) << occupant;
        EXPECT_EQ(is_attacked(D4, WHITE), 1) << occupant;
    }
}

TEST_F(AttackTest, IsAttackedAsksTheOpponent) {
    place({{E1, KING}, {E8, -ROOK}});
    EXPECT_EQ(is_attacked(E1, WHITE), 1);  // Black attacks e1
    EXPECT_EQ(is_attacked(E1, BLACK), 0);  // White does not attack its own square
    place({{E1, ROOK}, {E8, -KING}});
    EXPECT_EQ(is_attacked(E8, BLACK), 1);
    EXPECT_EQ(is_attacked(E8, WHITE), 0);
}

}  // namespace

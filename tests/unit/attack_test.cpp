// Attack detection on small edited boards.
#include "board_fixture.h"
#include "movegen/attack.h"
#include "movegen/geometry.h"

namespace {

class AttackTest : public BoardFixture {};

TEST_F(AttackTest, WhitePawns) {
    place({{E4, PAWN}});
    EXPECT_EQ(attacked_by_white(D5), 1);
    EXPECT_EQ(attacked_by_white(F5), 1);
    EXPECT_EQ(attacked_by_white(E5), 0);
    EXPECT_EQ(attacked_by_black(D5), 0);

    place({{H3, PAWN}});  // does not reach round the edge to a5
    EXPECT_EQ(attacked_by_white(A5), 0);
    EXPECT_EQ(attacked_by_white(G4), 1);
    place({{A3, PAWN}});
    EXPECT_EQ(attacked_by_white(B4), 1);
    EXPECT_EQ(attacked_by_white(H3), 0);
    EXPECT_EQ(attacked_by_white(H4), 0);
}

TEST_F(AttackTest, BlackPawnsMirror) {
    place({{E5, -PAWN}});
    EXPECT_EQ(attacked_by_black(D4), 1);
    EXPECT_EQ(attacked_by_black(F4), 1);
    EXPECT_EQ(attacked_by_black(E4), 0);
    place({{H6, -PAWN}});
    EXPECT_EQ(attacked_by_black(A4), 0);
    EXPECT_EQ(attacked_by_black(G5), 1);
    place({{A6, -PAWN}});
    EXPECT_EQ(attacked_by_black(B5), 1);
    EXPECT_EQ(attacked_by_black(H6), 0);
}

// Pawns on every square of the two back ranks (including the edited cases of
// a pawn on its own last rank): white pawns never attack ranks 1 and 2, black
// pawns never ranks 7 and 8, and every square is asked without reading off
// the board.
TEST_F(AttackTest, PawnsOnBackRanks) {
    for (int& sq : board) sq = EMPTY;
    for (int s = A1; s <= H2; s++) board[s] = PAWN;
    for (int s = A7; s <= H8; s++) board[s] = -PAWN;
    board[A8] = PAWN;
    board[H8] = PAWN;
    board[A1] = -PAWN;
    board[H1] = -PAWN;
    for (int s = A1; s <= H2; s++) EXPECT_EQ(attacked_by_white(s), 0) << s;
    for (int s = A7; s <= H8; s++) EXPECT_EQ(attacked_by_black(s), 0) << s;
    for (int s = A3; s <= H3; s++) EXPECT_EQ(attacked_by_white(s), 1) << s;
    for (int s = A6; s <= H6; s++) EXPECT_EQ(attacked_by_black(s), 1) << s;
    for (int s = 0; s < 64; s++) {
        (void)is_attacked(s, WHITE);
        (void)is_attacked(s, BLACK);
    }
}

TEST_F(AttackTest, KingReachesOneStepOnly) {
    place({{E1, KING}});
    for (int s : {D1, D2, E2, F2, F1}) EXPECT_EQ(attacked_by_white(s), 1) << s;
    EXPECT_EQ(attacked_by_white(E3), 0);
    EXPECT_EQ(attacked_by_white(C1), 0);
}

TEST_F(AttackTest, KnightJumps) {
    place({{G1, -KNIGHT}});
    EXPECT_EQ(attacked_by_black(F3), 1);
    EXPECT_EQ(attacked_by_black(H3), 1);
    EXPECT_EQ(attacked_by_black(E2), 1);
    EXPECT_EQ(attacked_by_black(G3), 0);
    EXPECT_EQ(attacked_by_black(A2), 0);  // not across the edge
}

TEST_F(AttackTest, RookLineAndBlockers) {
    place({{A1, ROOK}});
    EXPECT_EQ(attacked_by_white(A8), 1);
    EXPECT_EQ(attacked_by_white(H1), 1);
    for (int blocker : {-KNIGHT, PAWN}) {
        place({{A1, ROOK}, {A4, blocker}});
        EXPECT_EQ(attacked_by_white(A4), 1);
        for (int s : {A5, A6, A7, A8}) EXPECT_EQ(attacked_by_white(s), 0) << s;
    }
}

TEST_F(AttackTest, QueenAndRookBehindIt) {
    place({{D3, QUEEN}, {D5, -ROOK}, {D1, ROOK}});
    EXPECT_EQ(attacked_by_white(D4), 1);
    EXPECT_EQ(attacked_by_white(D5), 1);
    EXPECT_EQ(attacked_by_white(D6), 0);
    // The rook on d1 reaches d2 and d3 only; the queen's own lines cover the rest.
    place({{D1, ROOK}, {D3, PAWN}});
    EXPECT_EQ(attacked_by_white(D3), 1);
    EXPECT_EQ(attacked_by_white(D4), 0);
}

TEST_F(AttackTest, BishopDiagonalsAndWrongKinds) {
    place({{C1, -BISHOP}});
    EXPECT_EQ(attacked_by_black(H6), 1);
    EXPECT_EQ(attacked_by_black(A3), 1);
    EXPECT_EQ(attacked_by_black(C2), 0);
    // A rook on a diagonal and a bishop on a file attack nothing along them.
    place({{C1, -ROOK}, {A8, -BISHOP}});
    EXPECT_EQ(attacked_by_black(D2), 0);
    EXPECT_EQ(attacked_by_black(A1), 1);  // the rook along rank 1
    EXPECT_EQ(attacked_by_black(A7), 0);
}

TEST_F(AttackTest, DistantKingDoesNotCountOnALine) {
    place({{A1, -KING}});
    EXPECT_EQ(attacked_by_black(A2), 1);
    EXPECT_EQ(attacked_by_black(A3), 0);
    EXPECT_EQ(attacked_by_black(C3), 0);
    EXPECT_EQ(scan_ray(A3, DIR_SOUTH, -ROOK, -QUEEN, -KING), 0);
    EXPECT_EQ(scan_ray(A2, DIR_SOUTH, -ROOK, -QUEEN, -KING), 1);
}

TEST_F(AttackTest, OccupantOfTheSquareDoesNotMatter) {
    for (int occupant : {EMPTY, PAWN, -PAWN, QUEEN, -KING}) {
        place({{A1, ROOK}, {E5, -PAWN}, {A6, occupant}});
        EXPECT_EQ(attacked_by_white(A6), 1) << occupant;
        EXPECT_EQ(attacked_by_black(D4), 1) << occupant;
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

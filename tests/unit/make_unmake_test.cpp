// SPDX-License-Identifier: GPL-3.0-or-later
// make_move / unmake_move: every kind of move is applied as the rules say,
// adds the castling bits of its kind, and is taken back exactly.
#include <vector>

#include "board_fixture.h"
#include "eval/eval.h"

namespace {

class MakeUnmakeTest : public BoardFixture {};

struct MoveCase {
    const char* what;
    const char* fen;
    int from, to, flags;
    int added_bits;                    // castle word bits the move adds
    std::vector<Placed> after;         // squares checked after the move
};

const char* const ALL_RIGHTS = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
const char* const ALL_RIGHTS_BLACK = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";

const std::vector<MoveCase>& move_cases() {
    static const std::vector<MoveCase> cases = {
        {"knight quiet", "r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", G1, F3, 0, 0x00, {{G1, EMPTY}, {F3, KNIGHT}}},
        {"king quiet", ALL_RIGHTS, E1, E2, 0, 0x03, {{E1, EMPTY}, {E2, KING}}},
        {"black king quiet", ALL_RIGHTS_BLACK, E8, D7, 0, 0x0C, {{E8, EMPTY}, {D7, -KING}}},
        {"rook leaves h1", ALL_RIGHTS, H1, H4, 0, 0x01, {{H1, EMPTY}, {H4, ROOK}}},
        {"rook leaves a1", ALL_RIGHTS, A1, A4, 0, 0x02, {{A1, EMPTY}, {A4, ROOK}}},
        {"black rook leaves h8", ALL_RIGHTS_BLACK, H8, H5, 0, 0x04, {{H8, EMPTY}, {H5, -ROOK}}},
        {"rook takes rook on a8", ALL_RIGHTS, A1, A8, MOVE_CAPTURE, 0x0A, {{A1, EMPTY}, {A8, ROOK}}},
        {"bishop takes rook on a8", "r3k2r/8/8/8/8/8/6B1/4K2R w Kkq - 0 1", G2, A8, MOVE_CAPTURE, 0x08,
         {{G2, EMPTY}, {A8, BISHOP}}},
        {"knight takes black rook on a1", "r3k2r/8/8/8/8/1N6/8/r3K2R w Kkq - 0 1", B3, A1, MOVE_CAPTURE, 0x00,
         {{B3, EMPTY}, {A1, KNIGHT}}},
        {"white short castling", ALL_RIGHTS, E1, G1, MOVE_CASTLE_WHITE_SHORT, 0x13,
         {{E1, EMPTY}, {F1, ROOK}, {G1, KING}, {H1, EMPTY}}},
        {"white long castling", ALL_RIGHTS, E1, C1, MOVE_CASTLE_WHITE_LONG, 0x13,
         {{A1, EMPTY}, {C1, KING}, {D1, ROOK}, {E1, EMPTY}}},
        {"black short castling", ALL_RIGHTS_BLACK, E8, G8, MOVE_CASTLE_BLACK_SHORT, 0x2C,
         {{E8, EMPTY}, {F8, -ROOK}, {G8, -KING}, {H8, EMPTY}}},
        {"black long castling", ALL_RIGHTS_BLACK, E8, C8, MOVE_CASTLE_BLACK_LONG, 0x2C,
         {{A8, EMPTY}, {C8, -KING}, {D8, -ROOK}, {E8, EMPTY}}},
        {"pawn push", START_POSITION_FEN, E2, E3, MOVE_PAWN, 0x00, {{E2, EMPTY}, {E3, PAWN}}},
        {"double push", START_POSITION_FEN, E2, E4, MOVE_DOUBLE_PUSH, 0x00, {{E2, EMPTY}, {E4, PAWN}}},
        {"black double push", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", D7, D5,
         MOVE_DOUBLE_PUSH, 0x00, {{D7, EMPTY}, {D5, -PAWN}}},
        {"pawn capture", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", E4, D5, MOVE_PAWN | MOVE_CAPTURE, 0x00,
         {{E4, EMPTY}, {D5, PAWN}}},
        {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", E5, D6, MOVE_EN_PASSANT | MOVE_CAPTURE, 0x00,
         {{E5, EMPTY}, {D5, EMPTY}, {D6, PAWN}}},
        {"black en passant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", E4, D3, MOVE_EN_PASSANT | MOVE_CAPTURE, 0x00,
         {{E4, EMPTY}, {D4, EMPTY}, {D3, -PAWN}}},
        {"push promotion", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", A7, A8, MOVE_PROMOTE_QUEEN, 0x00,
         {{A7, EMPTY}, {A8, QUEEN}}},
        {"under-promotion", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", A7, A8, MOVE_PROMOTE_KNIGHT, 0x00,
         {{A7, EMPTY}, {A8, KNIGHT}}},
        {"capture promotion on h8", "4k2r/6P1/8/8/8/8/8/4K3 w k - 0 1", G7, H8,
         MOVE_PROMOTE_QUEEN | MOVE_CAPTURE, 0x04, {{G7, EMPTY}, {H8, QUEEN}}},
        {"black capture promotion on a1", "4k3/8/8/8/8/8/1p6/R3K3 b Q - 0 1", B2, A1,
         MOVE_PROMOTE_ROOK | MOVE_CAPTURE, 0x02, {{B2, EMPTY}, {A1, -ROOK}}},
    };
    return cases;
}

TEST_F(MakeUnmakeTest, EveryKindAppliesAndRestores) {
    for (const MoveCase& c : move_cases()) {
        SCOPED_TRACE(c.what);
        load(c.fen);
        Move m;
        ASSERT_TRUE(find(pseudo_moves(pos.side_to_move), c.from, c.to, c.flags, &m));
        const PositionSnapshot before = PositionSnapshot::take();
        const int side = pos.side_to_move;

        make_move(m);
        EXPECT_EQ(pos.game_ply, before.ply + 1);
        EXPECT_EQ(pos.castle_word[pos.game_ply], before.castle | c.added_bits);
        EXPECT_EQ(pos.castle_word[pos.game_ply - 1], before.castle);
        EXPECT_TRUE(same_move(pos.move_history[pos.game_ply - 1], m));
        for (const Placed& p : c.after) EXPECT_EQ(pos.board[p.square], p.piece) << "square " << p.square;
        if (m.piece == KING) {
            EXPECT_EQ(pos.king_square[WHITE], c.to);
        }
        if (m.piece == -KING) {
            EXPECT_EQ(pos.king_square[BLACK], c.to);
        }
        EXPECT_EQ(pos.side_to_move, side ^ 1);  // the other side is to move

        unmake_move();
        EXPECT_TRUE(PositionSnapshot::take() == before);
    }
}

// Every pseudo-legal move of both sides, in positions rich in special moves,
// is taken back exactly, also two plies deep; the empty move in front of the
// history is never written.
TEST_F(MakeUnmakeTest, AllMovesTakenBackExactly) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R b KQkq - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        load(fen);
        const PositionSnapshot start = PositionSnapshot::take();
        for (int side : {WHITE, BLACK}) {
            const std::vector<Move> first = pseudo_moves(side);
            for (const Move& m : first) {
                make_move(m);
                const PositionSnapshot middle = PositionSnapshot::take();
                const std::vector<Move> second = pseudo_moves(side ^ 1);
                for (const Move& reply : second) {
                    make_move(reply);
                    unmake_move();
                    ASSERT_TRUE(PositionSnapshot::take() == middle);
                    ASSERT_TRUE(board_is_ok());
                }
                unmake_move();
                ASSERT_TRUE(PositionSnapshot::take() == start);
                ASSERT_TRUE(board_is_ok());
            }
        }
        EXPECT_EQ(move_bits(pos.move_history[-1]), 0u);
    }
}

// The game's moves are taken back with the right sets and summed terms after
// the terms table was rebuilt from other weights under them (as a think does
// at a later ply), and so are the moves made after the rebuild, also when
// they are made again over plies taken back below it.
TEST_F(MakeUnmakeTest, TakeBackAfterTheTermsTableChanged) {
    load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    struct Step {
        int from, to;
    };
    // Castling, a capture and quiet moves before the rebuild; a capture and
    // a promotion taking a rook after it.
    const Step before_rebuild[] = {{E1, G1}, {H3, G2}, {F3, F6}, {E8, C8}};
    const Step after_rebuild[] = {{E5, D7}, {B6, D7}, {A2, A3}, {G2, F1}};
    auto play = [](const Step& s) {
        Move m;
        ASSERT_TRUE(find(pseudo_moves(pos.side_to_move), s.from, s.to, -1, &m)) << s.from << "-" << s.to;
        make_move(m);
        ASSERT_TRUE(board_is_ok());
    };
    auto take_back = [](int plies) {
        for (int i = 0; i < plies; i++) {
            unmake_move();
            ASSERT_TRUE(board_is_ok()) << "at ply " << pos.game_ply;
        }
    };
    for (const Step& s : before_rebuild) play(s);
    for (int s = A1; s <= H8; s++) {
        evaluation.white_attack_weight[s] += 1 + s % 5;
        evaluation.black_attack_weight[s] += 1 + s % 3;
    }
    build_eval_tables();
    for (const Step& s : after_rebuild) play(s);
    take_back(6);  // four made after the rebuild, two from before it
    play(before_rebuild[2]);
    play(before_rebuild[3]);
    take_back(4);
    EXPECT_EQ(pos.game_ply, 0);
    EXPECT_EQ(pos.board[E1], KING);
    EXPECT_EQ(pos.board[H1], ROOK);
}

// A take-back with nothing to take back changes nothing (a1 keeps its rook).
TEST_F(MakeUnmakeTest, UnmakeAtPlyZeroDoesNothing) {
    load(START_POSITION_FEN);
    const PositionSnapshot before = PositionSnapshot::take();
    unmake_move();
    EXPECT_TRUE(PositionSnapshot::take() == before);
    EXPECT_EQ(pos.board[A1], ROOK);
}

}  // namespace

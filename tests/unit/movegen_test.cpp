// SPDX-License-Identifier: GPL-3.0-or-later
// Move generation: the fixed order, promotions, en passant, castling, the
// legality filter, the capture generator, full rows and edited boards.
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/notation.h"
#include "board_fixture.h"
#include "movegen/attack.h"

namespace {

class MovegenTest : public BoardFixture {};

using SquarePair = std::pair<int, int>;

std::vector<SquarePair> squares_of(const std::vector<Move>& moves) {
    std::vector<SquarePair> out;
    for (const Move& m : moves) out.push_back({m.from, m.to});
    return out;
}

std::vector<Move> moves_from(const std::vector<Move>& moves, int from) {
    std::vector<Move> out;
    for (const Move& m : moves)
        if (m.from == from) out.push_back(m);
    return out;
}

TEST_F(MovegenTest, StartPositionOrder) {
    load(START_POSITION_FEN);
    const std::vector<SquarePair> white = {
        {B1, C3}, {B1, A3}, {G1, H3}, {G1, F3}, {A2, A3}, {A2, A4}, {B2, B3}, {B2, B4}, {C2, C3}, {C2, C4},
        {D2, D3}, {D2, D4}, {E2, E3}, {E2, E4}, {F2, F3}, {F2, F4}, {G2, G3}, {G2, G4}, {H2, H3}, {H2, H4},
    };
    std::vector<Move> moves = pseudo_moves(WHITE);
    EXPECT_EQ(squares_of(moves), white);
    for (const Move& m : moves) {
        const bool knight = m.piece == KNIGHT;
        EXPECT_EQ(m.flags, knight ? 0 : (m.to - m.from == 16 ? MOVE_DOUBLE_PUSH : MOVE_PAWN));
        EXPECT_EQ(m.captured, EMPTY);
        EXPECT_EQ(m.piece, pos.board[m.from]);
    }
    EXPECT_EQ(captures(WHITE).size(), 0u);

    // Black visits the squares in the same rising order: pawns first.
    const std::vector<SquarePair> black = {
        {A7, A6}, {A7, A5}, {B7, B6}, {B7, B5}, {C7, C6}, {C7, C5}, {D7, D6}, {D7, D5}, {E7, E6}, {E7, E5},
        {F7, F6}, {F7, F5}, {G7, G6}, {G7, G5}, {H7, H6}, {H7, H5}, {B8, C6}, {B8, A6}, {G8, H6}, {G8, F6},
    };
    EXPECT_EQ(squares_of(pseudo_moves(BLACK)), black);
    EXPECT_EQ(captures(BLACK).size(), 0u);
    EXPECT_EQ(legal_moves(WHITE).size(), 20u);
}

TEST_F(MovegenTest, PromotionOrder) {
    load("r1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    const uint16_t kinds[4] = {MOVE_PROMOTE_KNIGHT, MOVE_PROMOTE_ROOK, MOVE_PROMOTE_BISHOP, MOVE_PROMOTE_QUEEN};
    const int pieces[4] = {KNIGHT, ROOK, BISHOP, QUEEN};
    const int targets[3] = {B8, C8, A8};
    for (bool captures_only : {false, true}) {
        SCOPED_TRACE(captures_only ? "capture generator" : "all moves");
        std::vector<Move> pawn = moves_from(captures_only ? captures(WHITE) : pseudo_moves(WHITE), B7);
        ASSERT_EQ(pawn.size(), 12u);
        for (int t = 0; t < 3; t++) {
            for (int k = 0; k < 4; k++) {
                const Move& m = pawn[t * 4 + k];
                const uint16_t capture = t == 0 ? 0 : MOVE_CAPTURE;
                EXPECT_EQ(m.to, targets[t]);
                EXPECT_EQ(m.flags, kinds[k] | capture);
                EXPECT_EQ(m.promoted, pieces[k]);
                EXPECT_EQ(m.piece, PAWN);
                EXPECT_EQ(m.captured, pos.board[targets[t]]);
            }
        }
    }

    // b8 occupied: no push promotion in either generator.
    pos.board[B8] = -BISHOP;
    EXPECT_EQ(moves_from(pseudo_moves(WHITE), B7).size(), 8u);  // the captures on c8 and a8
    for (const Move& m : moves_from(pseudo_moves(WHITE), B7)) EXPECT_NE(m.to, B8);
    for (const Move& m : moves_from(captures(WHITE), B7)) EXPECT_NE(m.to, B8);
}

TEST_F(MovegenTest, BlackPromotionMirror) {
    load("4k3/8/8/8/8/8/1p6/N1N1K3 b - - 0 1");
    std::vector<Move> pawn = moves_from(pseudo_moves(BLACK), B2);
    ASSERT_EQ(pawn.size(), 12u);
    // Toward the h-file first (c1), then toward the a-file (a1).
    EXPECT_EQ(pawn[0].to, B1);
    EXPECT_EQ(pawn[0].promoted, -KNIGHT);
    EXPECT_EQ(pawn[3].promoted, -QUEEN);
    EXPECT_EQ(pawn[4].to, C1);
    EXPECT_EQ(pawn[4].flags, MOVE_PROMOTE_KNIGHT | MOVE_CAPTURE);
    EXPECT_EQ(pawn[8].to, A1);
    EXPECT_EQ(pawn[11].flags, MOVE_PROMOTE_QUEEN | MOVE_CAPTURE);
}

TEST_F(MovegenTest, NeverPromotesToAKing) {
    load("r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R w KQkq - 0 1");
    for (int side : {WHITE, BLACK}) {
        for (const Move& m : pseudo_moves(side)) EXPECT_FALSE(m.flags & MOVE_PROMOTE_KING);
        for (const Move& m : captures(side)) EXPECT_FALSE(m.flags & MOVE_PROMOTE_KING);
    }
}

TEST_F(MovegenTest, EnPassantAfterDoublePush) {
    load("4k3/3p4/5n2/2P1P3/8/8/8/4K3 b - - 0 1");
    Move push;
    ASSERT_TRUE(find(pseudo_moves(BLACK), D7, D5, MOVE_DOUBLE_PUSH, &push));
    make_move(push);
    pos.side_to_move = WHITE;

    const std::vector<Move> all = pseudo_moves(WHITE);
    // c5: push, then en passant toward the h-file (step toward d6 = c5 + 9).
    const std::vector<Move> c5 = moves_from(all, C5);
    ASSERT_EQ(c5.size(), 2u);
    EXPECT_EQ(c5[0].to, C6);
    EXPECT_EQ(c5[1].to, D6);
    EXPECT_EQ(c5[1].flags, MOVE_EN_PASSANT | MOVE_CAPTURE);
    EXPECT_EQ(c5[1].ep_square, D5);
    EXPECT_EQ(c5[1].captured, -PAWN);
    // e5: push, its own capture toward the h-file, then en passant toward the a-file.
    const std::vector<Move> e5 = moves_from(all, E5);
    ASSERT_EQ(e5.size(), 3u);
    EXPECT_EQ(e5[0].to, E6);
    EXPECT_EQ(e5[1].to, F6);
    EXPECT_EQ(e5[1].flags, MOVE_PAWN | MOVE_CAPTURE);
    EXPECT_EQ(e5[2].to, D6);
    EXPECT_EQ(e5[2].flags, MOVE_EN_PASSANT | MOVE_CAPTURE);
    EXPECT_EQ(e5[2].ep_square, D5);

    int ep_in_captures = 0;
    for (const Move& m : captures(WHITE)) ep_in_captures += (m.flags & MOVE_EN_PASSANT) != 0;
    EXPECT_EQ(ep_in_captures, 2);

    // One move pair later the chance is gone.
    Move king_move, reply;
    ASSERT_TRUE(find(pseudo_moves(WHITE), E1, E2, 0, &king_move));
    make_move(king_move);
    ASSERT_TRUE(find(pseudo_moves(BLACK), E8, E7, 0, &reply));
    make_move(reply);
    for (const Move& m : pseudo_moves(WHITE)) EXPECT_FALSE(m.flags & MOVE_EN_PASSANT);
}

TEST_F(MovegenTest, BlackEnPassantMirror) {
    load("4k3/8/8/8/2p1p3/5N2/3P4/4K3 w - - 0 1");
    Move push;
    ASSERT_TRUE(find(pseudo_moves(WHITE), D2, D4, MOVE_DOUBLE_PUSH, &push));
    make_move(push);
    const std::vector<Move> all = pseudo_moves(BLACK);
    const std::vector<Move> c4 = moves_from(all, C4);
    ASSERT_EQ(c4.size(), 2u);
    EXPECT_EQ(c4[0].to, C3);
    EXPECT_EQ(c4[1].to, D3);  // toward the h-file: c4 - 7
    EXPECT_EQ(c4[1].ep_square, D4);
    EXPECT_EQ(c4[1].captured, PAWN);
    const std::vector<Move> e4 = moves_from(all, E4);
    ASSERT_EQ(e4.size(), 3u);
    EXPECT_EQ(e4[1].to, F3);
    EXPECT_EQ(e4[2].to, D3);
    EXPECT_EQ(e4[2].flags, MOVE_EN_PASSANT | MOVE_CAPTURE);
}

TEST_F(MovegenTest, NoEnPassantInAFreshPosition) {
    // The same placement as right after d7-d5, but set up from scratch.
    place({{E1, KING}, {E8, -KING}, {C5, PAWN}, {E5, PAWN}, {D5, -PAWN}});
    for (const Move& m : pseudo_moves(WHITE)) EXPECT_FALSE(m.flags & MOVE_EN_PASSANT);
    for (const Move& m : captures(WHITE)) EXPECT_FALSE(m.flags & MOVE_EN_PASSANT);
}

// Castling conditions for White, and the same positions colour-flipped for Black.
TEST_F(MovegenTest, CastlingConditions) {
    struct Case {
        const char* what;
        const char* fen;
        bool long_castle, short_castle;
    };
    const Case cases[] = {
        {"both free", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        {"b1 attacked", "1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        {"c1 attacked", "2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true},
        {"d1 attacked", "3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true},
        {"e1 attacked", "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, false},
        {"f1 attacked", "4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},
        {"g1 attacked", "4k1r1/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},
        {"h1 attacked", "b3k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        {"b1 occupied", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", false, true},
        {"g1 occupied", "4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", true, false},
        {"rights gone", "4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},
        {"long right only", "4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", true, false},
    };
    for (const Case& c : cases) {
        char twin[128];
        ASSERT_EQ(mirror_fen(c.fen, twin, sizeof twin), 1) << c.fen;
        for (int side : {WHITE, BLACK}) {
            SCOPED_TRACE(std::string(c.what) + (side == WHITE ? " (white)" : " (black)"));
            load(side == WHITE ? c.fen : twin);
            const int home = side == WHITE ? E1 : E8;
            const uint16_t long_flag = side == WHITE ? MOVE_CASTLE_WHITE_LONG : MOVE_CASTLE_BLACK_LONG;
            const uint16_t short_flag = side == WHITE ? MOVE_CASTLE_WHITE_SHORT : MOVE_CASTLE_BLACK_SHORT;
            const std::vector<Move> king = moves_from(pseudo_moves(side), home);
            std::vector<uint16_t> castles;
            for (const Move& m : king)
                if (m.flags & MOVE_CASTLE_MASK) castles.push_back(m.flags);
            std::vector<uint16_t> expected;
            if (c.long_castle) expected.push_back(long_flag);
            if (c.short_castle) expected.push_back(short_flag);
            EXPECT_EQ(castles, expected);
            // Castling comes after the king's ordinary moves.
            for (size_t i = 0; i + castles.size() < king.size(); i++) EXPECT_EQ(king[i].flags & MOVE_CASTLE_MASK, 0);
            for (const Move& m : captures(side)) EXPECT_EQ(m.flags & MOVE_CASTLE_MASK, 0);
        }
    }
}

TEST_F(MovegenTest, CastlingNeedsTheRookWhateverTheWordSays) {
    load("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    ASSERT_EQ(pos.castle_word[0] & 0x03, 0);
    pos.board[H1] = EMPTY;  // edited away behind the castle word's back
    pos.board[A1] = -ROOK;  // and a rook of the wrong colour on the other corner
    for (const Move& m : pseudo_moves(WHITE)) EXPECT_EQ(m.flags & MOVE_CASTLE_MASK, 0);
}

TEST_F(MovegenTest, LegalFilter) {
    // The knight on d2 is pinned by the bishop on b4, the rook on e2 by the
    // rook on e8: the knight may not move, the rook only along the e-file.
    load("4r1k1/8/8/8/1b6/8/3NR3/4K3 w - - 0 1");
    const std::vector<Move> all = pseudo_moves(WHITE);
    const std::vector<Move> legal = legal_moves(WHITE);
    Move m;
    EXPECT_TRUE(find(all, D2, F3, 0, &m));
    EXPECT_TRUE(moves_from(legal, D2).empty());
    EXPECT_TRUE(find(legal, E2, E3, 0, &m));
    EXPECT_TRUE(find(legal, E2, E8, MOVE_CAPTURE, &m));
    EXPECT_TRUE(find(all, E2, H2, 0, &m));
    EXPECT_FALSE(find(legal, E2, H2, -1, &m));
    EXPECT_EQ(moves_from(legal, E2).size(), 6u);
    EXPECT_EQ(moves_from(legal, E1).size(), 3u);  // d1, f1, f2
    // What remains keeps the generation order.
    size_t j = 0;
    for (const Move& p : all)
        if (j < legal.size() && same_move(p, legal[j])) j++;
    EXPECT_EQ(j, legal.size());

    // King steps into attacked squares are produced, then filtered; the king
    // is tested on its new square.
    load("4k3/8/8/8/8/8/5r2/4K3 w - - 0 1");
    const std::vector<Move> king_all = pseudo_moves(WHITE);
    for (int to : {D2, E2, F1}) EXPECT_TRUE(find(king_all, E1, to, 0, &m)) << to;
    const std::vector<Move> king_legal = legal_moves(WHITE);
    ASSERT_EQ(king_legal.size(), 2u);
    EXPECT_EQ(king_legal[0].to, F2);  // the capture: king targets list the east file first
    EXPECT_EQ(king_legal[0].flags, MOVE_CAPTURE);
    EXPECT_EQ(king_legal[1].to, D1);
}

TEST_F(MovegenTest, MateAndStalemateHaveNoLegalMoves) {
    load("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");  // fool's mate
    EXPECT_GT(pseudo_moves(WHITE).size(), 0u);
    EXPECT_EQ(legal_moves(WHITE).size(), 0u);
    EXPECT_EQ(is_attacked(pos.king_square[WHITE], WHITE), 1);
    load("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");  // stalemate
    EXPECT_GT(pseudo_moves(BLACK).size(), 0u);
    EXPECT_EQ(legal_moves(BLACK).size(), 0u);
    EXPECT_EQ(is_attacked(pos.king_square[BLACK], BLACK), 0);
}

// The capture generator gives exactly the captures and promotions of the full
// list, in the same order.
TEST_F(MovegenTest, CapturesAreTheTacticalPartOfTheFullList) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R b KQkq - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        load(fen);
        for (int side : {WHITE, BLACK}) {
            std::vector<Move> expected;
            for (const Move& m : pseudo_moves(side))
                if (m.flags & (MOVE_CAPTURE | MOVE_PROMOTION_MASK)) expected.push_back(m);
            const std::vector<Move> got = captures(side);
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); i++) {
                EXPECT_TRUE(same_move(got[i], expected[i])) << i;
                EXPECT_EQ(got[i].captured, expected[i].captured);
            }
        }
    }
}

// An edited board with pawns on their own last rank: those pawns have no
// moves, everything else is generated, and nothing reads or writes off the
// board (the sanitizer build checks the reads).
TEST_F(MovegenTest, PawnOnItsOwnLastRankHasNoMoves) {
    place({{A8, PAWN}, {D8, PAWN}, {H8, PAWN}, {A1, -PAWN}, {E1, -PAWN}, {H1, -PAWN},
           {G3, KING}, {F6, -KING}, {C7, -KNIGHT}, {C2, KNIGHT}});
    const int stuck[6] = {A8, D8, H8, A1, E1, H1};
    for (int side : {WHITE, BLACK}) {
        const std::vector<Move> lists[3] = {pseudo_moves(side), captures(side), legal_moves(side)};
        for (const std::vector<Move>& list : lists)
            for (const Move& m : list)
                for (int s : stuck) EXPECT_NE(m.from, s);
        EXPECT_GT(lists[0].size(), 0u);
    }
    // The stuck pawns are taken like any other piece.
    Move m;
    EXPECT_TRUE(find(captures(WHITE), C2, E1, MOVE_CAPTURE, &m));
    EXPECT_TRUE(find(captures(WHITE), C2, A1, MOVE_CAPTURE, &m));
    EXPECT_TRUE(find(captures(BLACK), C7, A8, MOVE_CAPTURE, &m));

    // Alone on the board, such pawns attack nothing.
    place({{A8, PAWN}, {D8, PAWN}, {H8, PAWN}, {A1, -PAWN}, {E1, -PAWN}, {H1, -PAWN}});
    for (int s = 0; s < 64; s++) {
        EXPECT_EQ(is_attacked(s, BLACK), 0) << s;
        EXPECT_EQ(is_attacked(s, WHITE), 0) << s;
    }
}

// Reference lister for boards of queens and kings only (no castling): the
// same square, direction and step orders, written with plain arithmetic.
std::vector<Move> reference_queen_king_moves(int sign) {
    const int line_df[8] = {1, 0, -1, 0, 1, -1, -1, 1};
    const int line_dr[8] = {0, 1, 0, -1, 1, 1, -1, -1};
    const int king_df[8] = {1, 1, 1, 0, -1, -1, -1, 0};
    const int king_dr[8] = {0, 1, -1, -1, -1, 0, 1, 1};
    std::vector<Move> out;
    auto add = [&](int from, int to) {
        const int victim = pos.board[to];
        out.push_back(Move{static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<int8_t>(pos.board[from]),
                           static_cast<int8_t>(victim), 0, 0, static_cast<uint16_t>(victim ? MOVE_CAPTURE : 0)});
    };
    for (int s = 0; s < 64; s++) {
        const int f = file_of(s), r = rank_of(s);
        if (pos.board[s] == sign * QUEEN) {
            for (int d = 0; d < 8; d++) {
                for (int nf = f + line_df[d], nr = r + line_dr[d]; nf >= 0 && nf < 8 && nr >= 0 && nr < 8;
                     nf += line_df[d], nr += line_dr[d]) {
                    const int t = nr * 8 + nf;
                    if (pos.board[t] * sign > 0) break;
                    add(s, t);
                    if (pos.board[t] != EMPTY) break;
                }
            }
        } else if (pos.board[s] == sign * KING) {
            for (int k = 0; k < 8; k++) {
                const int nf = f + king_df[k], nr = r + king_dr[k];
                if (nf < 0 || nf > 7 || nr < 0 || nr > 7) continue;
                if (pos.board[nr * 8 + nf] * sign > 0) continue;
                add(s, nr * 8 + nf);
            }
        }
    }
    return out;
}

// A board full of queens gives more moves than a row holds: the row keeps
// the first MAX_MOVES in generation order and nothing is written past it.
TEST_F(MovegenTest, FullRowKeepsTheFirstMoves) {
    for (int side : {WHITE, BLACK}) {
        SCOPED_TRACE(side == WHITE ? "white" : "black");
        const int sign = side == WHITE ? 1 : -1;
        for (int& sq : pos.board) sq = EMPTY;
        const int queens[] = {C1, D1, G1, H1, A2, F2, H3, B4, H4, B5, E5, C6, H6, A7, F7, H7, C8, D8, G8};
        for (int q : queens) pos.board[side == WHITE ? q : q ^ 56] = sign * QUEEN;
        pos.board[side == WHITE ? A1 : A8] = sign * KING;
        pos.board[side == WHITE ? H5 : H4] = -sign * KING;
        pos.board[side == WHITE ? D3 : D6] = -sign * ROOK;
        setup_position();

        const std::vector<Move> reference = reference_queen_king_moves(sign);
        ASSERT_GT(reference.size(), static_cast<size_t>(MAX_MOVES));

        const Move canary{0xEE, 0xEE, 0x55, 0x55, 0x55, 0x55, 0xBEEF};
        constexpr int GUARD = 16;
        std::vector<Move> list(MAX_MOVES + GUARD, canary);
        for (int captures_only : {0, 1}) {
            const int n = captures_only ? generate_captures(list.data(), side) : generate_moves(list.data(), side);
            for (int i = MAX_MOVES; i < MAX_MOVES + GUARD; i++) EXPECT_EQ(move_bits(list[i]), move_bits(canary)) << i;
            if (captures_only) {
                int expected = 0;
                for (const Move& m : reference) expected += (m.flags & MOVE_CAPTURE) != 0;
                EXPECT_EQ(n, std::min(expected, MAX_MOVES));
                continue;
            }
            ASSERT_EQ(n, MAX_MOVES);
            for (int i = 0; i < n; i++) {
                EXPECT_TRUE(same_move(list[i], reference[i])) << i;
                EXPECT_EQ(list[i].captured, reference[i].captured) << i;
            }
        }
        // The legality filter works within the same bound.
        EXPECT_LE(legal_moves(side).size(), static_cast<size_t>(MAX_MOVES));
    }
}

// generated_move answers, for any record, whether the generator writes a move
// with its from, to and flags, and gives the record it writes; with the
// legality test it answers whether the evasion list holds it. Checked
// against the lists for every square pair and every kind of flags, with
// garbage in the other fields, on the perft positions, positions reached
// from them by random moves, and edited boards.
void expect_generated_move_agrees(const char* where) {
    SCOPED_TRACE(where);
    static const uint16_t kinds[] = {
        0, MOVE_CAPTURE, MOVE_PAWN, MOVE_PAWN | MOVE_CAPTURE, MOVE_EN_PASSANT | MOVE_CAPTURE, MOVE_DOUBLE_PUSH,
        MOVE_EN_PASSANT, MOVE_PROMOTE_KNIGHT, MOVE_PROMOTE_ROOK, MOVE_PROMOTE_BISHOP, MOVE_PROMOTE_QUEEN,
        MOVE_PROMOTE_KING, MOVE_PROMOTE_KNIGHT | MOVE_CAPTURE, MOVE_PROMOTE_ROOK | MOVE_CAPTURE,
        MOVE_PROMOTE_BISHOP | MOVE_CAPTURE, MOVE_PROMOTE_QUEEN | MOVE_CAPTURE, MOVE_PROMOTE_KING | MOVE_CAPTURE,
        MOVE_PROMOTE_QUEEN | MOVE_PAWN, MOVE_CASTLE_WHITE_SHORT, MOVE_CASTLE_WHITE_LONG, MOVE_CASTLE_BLACK_SHORT,
        MOVE_CASTLE_BLACK_LONG, MOVE_CASTLE_WHITE_SHORT | MOVE_CASTLE_WHITE_LONG, MOVE_CAPTURE | MOVE_DOUBLE_PUSH};
    for (int side : {WHITE, BLACK}) {
        Move list[MAX_MOVES];
        const int n = generate_moves(list, side);
        // Where the list might not fit a row, the answer is false.
        const bool fits = moves_fit_row(side);
        if (fits) {
            ASSERT_LT(n, MAX_MOVES);
        }
        Move evasions[MAX_MOVES];
        int generated = 0;
        const KingSafety safety = king_safety(side);
        const int legal = generate_evasions(evasions, safety, &generated);
        int found_count = 0;
        for (int from = 0; from < 64; from++)
            for (int to = 0; to < 64; to++)
                for (uint16_t flags : kinds) {
                    const Move candidate{static_cast<uint8_t>(from), static_cast<uint8_t>(to), 0x5A, -0x33, 0x77,
                                         -0x11, flags};
                    const Move* listed = nullptr;
                    for (int i = 0; i < n; i++)
                        if (same_move(list[i], candidate)) listed = &list[i];
                    Move out{};
                    const bool answer = generated_move(candidate, side, &out);
                    if (fits) {
                        ASSERT_EQ(answer, listed != nullptr) << "side " << side << " " << from << "-" << to << " flags " << flags;
                    } else {
                        ASSERT_FALSE(answer);
                    }
                    if (!answer || !listed) continue;
                    found_count++;
                    EXPECT_EQ(move_bits(out), move_bits(*listed)) << from << "-" << to << " flags " << flags;
                    bool evasion = false;
                    for (int i = 0; i < legal; i++) evasion = evasion || same_move(evasions[i], candidate);
                    EXPECT_EQ(!leaves_king_attacked(safety, out), evasion) << from << "-" << to << " flags " << flags;
                }
        if (fits) {
            EXPECT_EQ(found_count, n);
        }
    }
}

// Without a count to return, the evasion generator only bounds the number of
// moves of the full list, and generates again with the count where the bound
// comes near a row's size: the moves written, and the legal count, are those
// of the counting run. The boards full of queens overrun the bound (and the
// row); the others stay clear of it, some in check, some promoting.
TEST_F(MovegenTest, EvasionsWithoutTheCountAreTheSameMoves) {
    const char* const fens[] = {
        START_POSITION_FEN,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "4k3/8/8/8/8/8/4q3/R3K2R w KQ - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "4k3/8/8/2pP4/8/8/8/4K3 w - c6 0 1",
        "QQQQQQQQ/QQQQQQQQ/8/8/7k/8/8/K7 b - - 0 1",
        // Black in check with White to move: boards only an edit made.
        "QQQQQQQQ/QQQQQQQQ/QQQQQ3/8/8/8/8/K5k1 w",
        "1QQQQQQk/8/8/8/8/8/8/K7 w",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        if (std::strchr(fen, '-') != nullptr) load(fen);
        else place_fen(fen);
        for (int side : {WHITE, BLACK}) {
            SCOPED_TRACE(side == WHITE ? "white" : "black");
            const KingSafety safety = king_safety(side);
            Move counted_list[MAX_MOVES], bounded_list[MAX_MOVES];
            int generated = -1;
            const int counted = generate_evasions(counted_list, safety, &generated);
            EXPECT_GE(generated, counted);
            const int bounded = generate_evasions(bounded_list, safety, nullptr);
            ASSERT_EQ(bounded, counted);
            for (int i = 0; i < counted; i++) EXPECT_EQ(move_bits(bounded_list[i]), move_bits(counted_list[i])) << i;
            EXPECT_EQ(count_legal_moves(side), counted);
        }
    }
}

TEST_F(MovegenTest, GeneratedMoveAgreesWithTheList) {
    std::ifstream in(std::string(VELMARCH_TEST_DATA_DIR) + "/perft.txt");
    std::vector<std::string> fens;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int depth;
        long long count;
        std::string fen;
        if (!(fields >> depth >> count)) continue;
        std::getline(fields >> std::ws, fen);
        fens.push_back(fen);
    }
    ASSERT_GT(fens.size(), 10u);
    // In check, double check, en passant out of check, castling through attack.
    fens.push_back("4k3/8/8/2Pp4/8/8/8/4K3 w - d6 0 1");
    fens.push_back("4k3/8/8/3pP3/8/8/8/2K4r w - d6 0 1");
    fens.push_back("4k3/8/5n2/8/8/8/8/r3K2R w KQ - 0 1");
    fens.push_back("4k3/8/8/8/1b6/8/8/R3K2R w KQ - 0 1");
    fens.push_back("4k3/8/8/8/8/2n5/4r3/R3K2R w KQ - 0 1");
    fens.push_back("r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R b KQkq - 0 1");

    std::mt19937 random(12345);
    for (const std::string& fen : fens) {
        load(fen.c_str());
        expect_generated_move_agrees(fen.c_str());
        // Random legal moves from there, the position checked every few plies.
        for (int ply = 1; ply <= 12; ply++) {
            Move moves[MAX_MOVES];
            const int n = generate_legal_moves(moves, pos.side_to_move);
            if (n == 0) break;
            make_move(moves[random() % n]);
            if (ply % 3 == 0) expect_generated_move_agrees((fen + " +" + std::to_string(ply)).c_str());
        }
    }

    // Edited boards: a pawn on its last rank, a second king, a king on its
    // home square with the word's rights but no rooks, and a row too full
    // to hold every move.
    place({{A8, PAWN}, {E1, KING}, {E4, KING}, {A1, -PAWN}, {H8, -KING}, {B7, PAWN}, {C8, -ROOK}});
    expect_generated_move_agrees("edited");
    place({{E1, KING}, {E8, -KING}, {D2, PAWN}, {F7, -PAWN}});
    expect_generated_move_agrees("bare kings on their squares");
    for (int& sq : pos.board) sq = EMPTY;
    const int queens[] = {C1, D1, G1, H1, A2, F2, H3, B4, H4, B5, E5, C6, H6, A7, F7, H7, C8, D8, G8};
    for (int q : queens) pos.board[q] = QUEEN;
    pos.board[A1] = KING;
    pos.board[H5] = -KING;
    pos.board[D3] = -ROOK;
    setup_position();
    EXPECT_FALSE(moves_fit_row(WHITE));
    expect_generated_move_agrees("full row");
}

}  // namespace

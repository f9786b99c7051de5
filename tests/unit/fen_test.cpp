// SPDX-License-Identifier: GPL-3.0-or-later
// The FEN loader: what it sets up, what it rejects (leaving the position
// alone), and the colour-flipped twin.
#include <string>

#include "board_fixture.h"
#include "search/hash.h"
#include "search/think.h"

namespace {

// FEN text goes in through load or load_fen, and the results are read back from the process-wide
// position: board, side_to_move, king_square, castle_word, the ply counters and the move and key
// histories. That state is shared, so a test that reads it loads its own position first. An
// en-passant field is the special path: the loader turns it into a move already played, which
// fills entry 0 of the histories and puts the current state at index 1. Refusals are checked by a
// PositionSnapshot taken before and compared after each load_fen. mirror_fen is tested as text in,
// text out.
class FenTest : public BoardFixture {};

// A text and the message that refuses it.
struct RefusedFen {
    const char* fen;
    const char* error;
};

// Each text is refused with its message, and the position loaded before it
// stays whole.
template <size_t N>
void expect_refused(const RefusedFen (&cases)[N]) {
    const PositionSnapshot before = PositionSnapshot::take();
    for (const RefusedFen& c : cases) {
        char error[FEN_ERROR_SIZE] = "untouched";
        EXPECT_EQ(load_fen(c.fen, error, sizeof error), 0) << c.fen;
        EXPECT_STREQ(error, c.error) << c.fen;
        EXPECT_TRUE(PositionSnapshot::take() == before) << c.fen;
    }
}

TEST_F(FenTest, StartPosition) {
    load(START_POSITION_FEN);
    for (int s = 0; s < 64; s++) EXPECT_EQ(pos.board[s], initial_board[s]) << s;
    EXPECT_EQ(pos.side_to_move, WHITE);
    EXPECT_EQ(pos.game_ply, 0);
    EXPECT_EQ(pos.castle_word[0], 0);
    EXPECT_EQ(pos.king_square[WHITE], E1);
    EXPECT_EQ(pos.king_square[BLACK], E8);
    // Four fields are enough, blanks and tabs separate them.
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
    EXPECT_EQ(pos.side_to_move, BLACK);
    load("  rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR \t w  KQkq  -  12   40  ");
    EXPECT_EQ(pos.side_to_move, WHITE);
}

TEST_F(FenTest, CastlingFieldRemovesUnlistedRights) {
    struct Case {
        const char* rights;
        int word;
    };
    const Case cases[] = {{"KQkq", 0x00}, {"-", 0x0F}, {"K", 0x0E}, {"Q", 0x0D}, {"k", 0x0B},
                          {"q", 0x07},    {"Kq", 0x06}, {"qkQK", 0x00}};
    for (const Case& c : cases) {
        load(("r3k2r/8/8/8/8/8/8/R3K2R w " + std::string(c.rights) + " -").c_str());
        EXPECT_EQ(pos.castle_word[0], c.word) << c.rights;
    }
    // The placement still rules: a listed right without its rook is gone.
    load("r3k3/8/8/8/8/8/8/4K2R w KQkq -");
    EXPECT_EQ(pos.castle_word[0], NO_CASTLE_WHITE_LONG | NO_CASTLE_BLACK_SHORT);
}

TEST_F(FenTest, EnPassantBecomesThePreviousDoublePush) {
    const char* after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    load(after_e4);
    EXPECT_EQ(pos.side_to_move, BLACK);
    EXPECT_EQ(pos.game_ply, 1);
    const Move& push = pos.move_history[0];
    EXPECT_EQ(push.from, E2);
    EXPECT_EQ(push.to, E4);
    EXPECT_EQ(push.piece, PAWN);
    EXPECT_EQ(push.flags, MOVE_DOUBLE_PUSH);
    EXPECT_EQ(pos.board[E4], PAWN);
    EXPECT_EQ(pos.board[E2], EMPTY);
    EXPECT_EQ(pos.castle_word[1], pos.castle_word[0]);
    EXPECT_EQ(move_bits(pos.move_history[-1]), 0u);
    // pos.key_history[0] holds the key of the position before the push.
    const uint64_t before_push = pos.key_history[0];
    load(START_POSITION_FEN);
    EXPECT_EQ(position_key(), before_push);

    // Black's double push, seen by White's generator.
    load("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(pos.side_to_move, WHITE);
    EXPECT_EQ(pos.game_ply, 1);
    EXPECT_EQ(pos.move_history[0].from, D7);
    EXPECT_EQ(pos.move_history[0].to, D5);
    EXPECT_EQ(pos.move_history[0].piece, -PAWN);
    Move ep;
    EXPECT_TRUE(find(pseudo_moves(WHITE), E5, D6, MOVE_EN_PASSANT | MOVE_CAPTURE, &ep));
    // The castling field applies to the word the push carries on.
    load("r3k2r/8/8/8/4P3/8/8/R3K2R b Kq e3");
    EXPECT_EQ(pos.castle_word[1], 0x06);
}

// Well-formed text of a position no game reaches is refused like malformed
// text, the position kept: a pawn on its first or last rank, a king missing
// or doubled, the side not to move in check (the search would take the king).
TEST_F(FenTest, ImpossiblePositionsAreRefused) {
    const RefusedFen cases[] = {
        {"P3k3/8/8/8/8/8/8/4K3 w - -", "placement: a pawn stands on a8"},
        {"4k3/8/8/8/8/8/8/4K2p w - -", "placement: a pawn stands on h1"},
        {"4k2p/8/8/8/8/8/8/4K3 b - -", "placement: a pawn stands on h8"},
        {"4k3/8/8/8/8/8/8/P3K3 b - -", "placement: a pawn stands on a1"},
        {"8/8/8/8/8/8/8/4K3 w - -", "placement: Black has 0 kings instead of one"},
        {"4k3/8/8/8/8/8/8/3KK3 w - -", "placement: White has 2 kings instead of one"},
        {"8/8/8/3kK3/8/8/8/8 w - - 0 1", "side to move: the side not to move is in check"},
        {"4k3/4R3/8/8/8/8/8/4K3 w - -", "side to move: the side not to move is in check"},
        {"4k3/8/8/8/8/8/4r3/4K3 b - - 0 1", "side to move: the side not to move is in check"},
        {"4k3/8/8/8/8/5n2/8/4K3 b - -", "side to move: the side not to move is in check"},
        {"4k3/3P4/8/8/8/8/8/4K3 w - -", "side to move: the side not to move is in check"},
    };
    load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1");
    expect_refused(cases);
    EXPECT_EQ(pos.side_to_move, BLACK);
    // Pawns next to the back ranks, a king in check on the side to move,
    // kings a knight's jump apart: positions of a game.
    for (const char* fen : {"4k3/P7/8/8/8/8/7p/4K3 w - -", "4k3/4R3/8/8/8/8/8/4K3 b - -", "8/8/8/3k4/8/4K3/8/8 w - -"}) {
        char error[FEN_ERROR_SIZE] = "";
        EXPECT_EQ(load_fen(fen, error, sizeof error), 1) << fen << ": " << error;
    }
    EXPECT_EQ(setup_fault(initial_board, WHITE), 0);
    EXPECT_EQ(setup_fault(initial_board, BLACK), 0);
}

TEST_F(FenTest, MalformedTextIsRejectedAndChangesNothing) {
    const char* bad[] = {
        "",
        "   ",
        "8/8/8/8/8/8/8/8 w - -",                                           // no kings
        "4k3/8/8/8/8/8/8/3KK3 w - -",                                      // two white kings
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq -",                     // seven ranks
        "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",          // nine ranks
        "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",           // nine files
        "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",             // seven files
        "rnbqkbnr/pppppppp/45/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",           // runs past the edge
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "rnbqkbnr/pppppppp/08/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",                     // no side
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",                   // no castling field
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",              // no en-passant field
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR white KQkq -",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KK -",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqK -",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w A -",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -- -",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e4",        // wrong rank
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3",        // wrong side for e3
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq d3",        // no pawn in front
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPPPPPP/RNBQKBNR b KQkq e3",        // start square occupied
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq i3",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e33",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 12345678901234567890",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -1 1",
    };
    load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1");
    const PositionSnapshot before = PositionSnapshot::take();
    for (const char* fen : bad) {
        EXPECT_EQ(load_fen(fen), 0) << "\"" << fen << "\"";
        EXPECT_TRUE(PositionSnapshot::take() == before) << fen;
        EXPECT_EQ(pos.side_to_move, BLACK) << fen;
    }
    EXPECT_EQ(load_fen(nullptr), 0);
    // Long hostile text of every shape.
    for (char c : {'1', '8', 'p', '/', ' ', 'K'}) {
        const std::string flood(20000, c);
        EXPECT_EQ(load_fen(flood.c_str()), 0) << c;
        if (c != ' ') {  // trailing blanks are allowed
            EXPECT_EQ(load_fen(("4k3/8/8/8/8/8/8/4K3 w - - 0 " + flood).c_str()), 0) << c;
        }
    }
    EXPECT_TRUE(PositionSnapshot::take() == before);
}

TEST_F(FenTest, EachMalformedFieldIsNamed) {
    const RefusedFen cases[] = {
        {"", "placement: the FEN is empty"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq -", "placement: fewer than eight ranks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "placement: more than eight ranks"},
        {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "placement: rank 7 has more than eight files"},
        {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "placement: rank 7 has fewer than eight files"},
        {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
         "placement: 'x' is no piece letter or empty-square count"},
        {"4k3/8/8/8/8/8/8/3KK3 w - -", "placement: White has 2 kings instead of one"},
        {"8/8/8/8/8/8/8/4K3 w - -", "placement: Black has 0 kings instead of one"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "side to move: the field is missing"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR white KQkq -", "side to move: not 'w' or 'b'"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", "castling: the field is missing"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkA -", "castling: 'A' is not K, Q, k or q"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KK -", "castling: 'K' is listed twice"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -- -", "castling: '-' stands alone"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "en passant: the field is missing"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e33", "en passant: not '-' or a square"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq d3",
         "en passant: no pawn can just have made its double step across this square"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1", "halfmove clock: not a number of digits"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1x", "fullmove number: not a number of digits"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 12345678901", "fullmove number: more than 9 digits"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra",
         "fullmove number: text follows the last field"},
    };
    load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 7 30");
    expect_refused(cases);
    EXPECT_EQ(pos.game_ply_base, 59);
    EXPECT_EQ(pos.halfmove_clock_base, 7);
    // A short buffer still gets a terminated text.
    char tiny[8];
    EXPECT_EQ(load_fen("x", tiny, sizeof tiny), 0);
    EXPECT_STREQ(tiny, "placeme");
}

TEST_F(FenTest, ClocksSetTheGamePlyAndTheFiftyMoveCount) {
    struct Case {
        const char* fen;
        int ply;       // pos.game_ply after loading
        int base;      // pos.game_ply_base
        int halfmove;  // pos.halfmove_clock_base
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0, 0, 0},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 12 40", 0, 78, 12},
        {"4k3/8/8/8/8/8/8/R3K3 b - - 3 40", 0, 79, 3},
        {"4k3/8/8/8/8/8/8/R3K3 w - -", 0, 0, 0},          // no clocks: a game start
        {"4k3/8/8/8/8/8/8/R3K3 w - - 5", 0, 0, 5},        // a halfmove clock alone
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 0", 0, 0, 0},      // move 0 is read as 1
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 1, 0, 0},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 31", 1, 59, 0},  // the push is the last half-move
    };
    for (const Case& c : cases) {
        load(c.fen);
        EXPECT_EQ(pos.game_ply, c.ply) << c.fen;
        EXPECT_EQ(pos.game_ply_base, c.base) << c.fen;
        EXPECT_EQ(pos.halfmove_clock_base, c.halfmove) << c.fen;
    }
    // setup_position (a new game, an edit) starts the count again.
    load("4k3/8/8/8/8/8/8/R3K3 w - - 12 40");
    setup_position();
    EXPECT_EQ(pos.game_ply_base, 0);
    EXPECT_EQ(pos.halfmove_clock_base, 0);
}

TEST_F(FenTest, TheFiftyMoveRuleCountsFromTheHalfmoveClock) {
    // One quiet move after a clock of 99 completes the hundred half-moves;
    // after 98, or when the move is a pawn move, it does not.
    struct Case {
        const char* fen;
        int from, to;
        int draw;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/P7/R3K3 w - - 99 80", A1, B1, FIFTY_MOVE_SCORE},
        {"4k3/8/8/8/8/8/P7/R3K3 w - - 98 80", A1, B1, 0},
        {"4k3/8/8/8/8/8/P7/R3K3 w - - 99 80", A2, A3, 0},
    };
    for (const Case& c : cases) {
        load(c.fen);
        Move m;
        ASSERT_TRUE(find(legal_moves(WHITE), c.from, c.to, -1, &m));
        make_move(m);
        EXPECT_EQ(game_draw_result(), c.draw) << c.fen;
    }
    // Two quiet moves after 98.
    load("4k3/8/8/8/8/8/P7/R3K3 w - - 98 80");
    Move m;
    ASSERT_TRUE(find(legal_moves(WHITE), A1, B1, -1, &m));
    make_move(m);
    ASSERT_TRUE(find(legal_moves(BLACK), E8, D8, -1, &m));
    make_move(m);
    EXPECT_EQ(game_draw_result(), FIFTY_MOVE_SCORE);
}

TEST_F(FenTest, ColourFlippedTwin) {
    char out[128];
    ASSERT_EQ(mirror_fen(START_POSITION_FEN, out, sizeof out), 1);
    // The starting position is its own mirror image, so only the side to move differs.
    EXPECT_STREQ(out, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    ASSERT_EQ(mirror_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", out, sizeof out), 1);
    // The ranks come in reverse order with the case of each letter swapped, and files keep their
    // order. Clocks absent from the input stay absent from the twin.
    EXPECT_STREQ(out, "r3k2r/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPB1/R3K2R b KQkq -");
    ASSERT_EQ(mirror_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b Kq e3 0 1", out, sizeof out), 1);
    // Swapping colours turns "Kq" into the rights k and Q, which are written in the fixed order K,
    // Q, k, q as "Qk". The en-passant square moves from rank 3 to rank 6, and the clocks are
    // copied unchanged.
    EXPECT_STREQ(out, "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w Qk e6 0 1");
    // The twin of the twin is the original.
    char back[128];
    ASSERT_EQ(mirror_fen(out, back, sizeof back), 1);
    EXPECT_STREQ(back, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b Kq e3 0 1");
    // Malformed input and a short buffer give 0.
    EXPECT_EQ(mirror_fen("8/8 w - -", out, sizeof out), 0);
    char tiny[10];
    // A twin that does not fit is refused outright, unlike load_fen's error text, which is cut to
    // the buffer.
    EXPECT_EQ(mirror_fen(START_POSITION_FEN, tiny, sizeof tiny), 0);
}

}  // namespace

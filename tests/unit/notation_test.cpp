// SPDX-License-Identifier: GPL-3.0-or-later
// Move text: parse_move in coordinate and algebraic form, and both formats.
#include <cstring>
#include <string>

#include "board/notation.h"
#include "board_fixture.h"

namespace {

// Adds a parse helper for tests that build their input text at run time. The table-driven tests go
// through run_cases, a free function that repeats the same snapshot and capture steps and also
// loads the position, so a change to those steps has to be made in both places.
class NotationTest : public BoardFixture {
protected:
    // Parses text; returns the result and the stderr output, and checks that
    // the position is left alone either way.
    static int parse(const char* text, Move* out, std::string* errors) {
        const PositionSnapshot before = PositionSnapshot::take();
        // Between this call and GetCapturedStderr nothing may return early: googletest allows one
        // stderr capturer at a time, and one left open would break the next capture.
        testing::internal::CaptureStderr();
        const int ok = parse_move(text, out);
        *errors = testing::internal::GetCapturedStderr();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns int.
        EXPECT_TRUE(PositionSnapshot::take() == before) << text;
        return ok;
    }
};

// One row of a run_cases table. When from is negative, to and flags are not looked at, but errors
// is compared for accepted and rejected rows alike.
struct ParseCase {
    const char* text;
    int from, to, flags;  // expected move; from < 0: rejected
    const char* errors;   // expected stderr
};

// Loads the position afresh for each row, so no row depends on an earlier one. A failed ASSERT
// returns from this function alone: the remaining rows of that table are skipped, while the
// calling test goes on to its next run_cases.
void run_cases(const char* fen, int side, std::initializer_list<ParseCase> cases) {
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::string(fen) + " / " + c.text);
        ASSERT_EQ(load_fen(fen), 1);
        // Must come before the snapshot below, or this assignment itself would show up as a change
        // made by parse_move.
        pos.side_to_move = side;
        // A new zeroed record per row, so a field that parse_move fails to write cannot pass on a
        // value left by the previous row.
        Move m{};
        std::string errors;
        const PositionSnapshot before = PositionSnapshot::take();
        testing::internal::CaptureStderr();
        const int ok = parse_move(c.text, &m);
        errors = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(PositionSnapshot::take() == before);
        EXPECT_EQ(errors, c.errors);
        // A rejected row checks the return value and nothing in m, so what parse_move leaves in
        // the output record after a failure is not pinned down.
        if (c.from < 0) {
            EXPECT_EQ(ok, 0);
            continue;
        }
        ASSERT_EQ(ok, 1);
        EXPECT_EQ(m.from, c.from);
        EXPECT_EQ(m.to, c.to);
        EXPECT_EQ(m.flags, c.flags);
    }
}

// The expected flags show that four characters of input yield a fully classified move: "e2e4"
// comes back as a double push and "e2e3" as a plain pawn move. Text that is too short or names
// rank 9 is reported like an illegal move, with the input appended directly to the message.
TEST_F(NotationTest, CoordinateForm) {
    run_cases(START_POSITION_FEN, WHITE,
              {
                  {"e2e4", E2, E4, MOVE_DOUBLE_PUSH, ""},
                  {"e2e3", E2, E3, MOVE_PAWN, ""},
                  {"g1f3", G1, F3, 0, ""},
                  {"e2e4 and more", E2, E4, MOVE_DOUBLE_PUSH, ""},  // text after the squares is ignored
                  {"e2e5", -1, 0, 0, "Illegal move (no matching move)e2e5\n"},
                  {"e2e", -1, 0, 0, "Illegal move (no matching move)e2e\n"},
                  {"e2e9", -1, 0, 0, "Illegal move (no matching move)e2e9\n"},
                  {"e7e5", -1, 0, 0, "Illegal move (no matching move)e7e5\n"},  // not White's piece
              });
    run_cases("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", BLACK,
              {{"e7e5", E7, E5, MOVE_DOUBLE_PUSH, ""}, {"g8f6", G8, F6, 0, ""}});
    // Castling in coordinate form is written as the king's own two-square move. The squares
    // between kings and rooks are empty, so both sides of the board are available.
    run_cases("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", WHITE,
              {{"e1g1", E1, G1, MOVE_CASTLE_WHITE_SHORT, ""}, {"e1c1", E1, C1, MOVE_CASTLE_WHITE_LONG, ""}});
}

TEST_F(NotationTest, Promotions) {
    // With nothing to capture on d8 or f8, the pawn's moves are the four promotions on e8, so the
    // rows below differ just in which piece is picked.
    const char* fen = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";
    // The two forms have different defaults. Coordinate text with no fifth letter, or with an
    // unknown one such as x, gives a queen; algebraic text with no usable letter takes the first
    // generated promotion, a knight. A king is refused in both. Reordering the generator's
    // promotions would therefore change what "e8" means.
    run_cases(fen, WHITE,
              {
                  {"e7e8", E7, E8, MOVE_PROMOTE_QUEEN, ""},
                  {"e7e8q", E7, E8, MOVE_PROMOTE_QUEEN, ""},
                  {"e7e8Q", E7, E8, MOVE_PROMOTE_QUEEN, ""},
                  {"e7e8N", E7, E8, MOVE_PROMOTE_KNIGHT, ""},
                  {"e7e8n", E7, E8, MOVE_PROMOTE_KNIGHT, ""},
                  {"e7e8b", E7, E8, MOVE_PROMOTE_BISHOP, ""},
                  {"e7e8R", E7, E8, MOVE_PROMOTE_ROOK, ""},
                  {"e7e8x", E7, E8, MOVE_PROMOTE_QUEEN, ""},
                  {"e7e8k", -1, 0, 0, "Illegal move (no matching promotion)e7e8k\n"},
                  {"e7e8K", -1, 0, 0, "Illegal move (no matching promotion)e7e8K\n"},
                  {"e8=Q", E7, E8, MOVE_PROMOTE_QUEEN, ""},
                  {"e8=D", E7, E8, MOVE_PROMOTE_QUEEN, ""},
                  {"e8=S", E7, E8, MOVE_PROMOTE_KNIGHT, ""},
                  {"e8=T", E7, E8, MOVE_PROMOTE_ROOK, ""},
                  {"e8=L", E7, E8, MOVE_PROMOTE_BISHOP, ""},
                  {"e8", E7, E8, MOVE_PROMOTE_KNIGHT, ""},     // the first generated promotion
                  {"e8=X", E7, E8, MOVE_PROMOTE_KNIGHT, ""},   // names no piece
                  {"e8=", E7, E8, MOVE_PROMOTE_KNIGHT, ""},
                  {"e8=K", -1, 0, 0, ""},
              });
    // A named promotion piece never matches an ordinary move through a stale byte.
    run_cases("k7/8/8/8/8/8/8/4K1N1 w - - 0 1", WHITE, {{"Nf3=N", -1, 0, 0, ""}, {"Nf3", G1, F3, 0, ""}});
}

// Piece letters are case-sensitive: "nf3" fails, since n is neither a piece letter in that case
// nor a file. S is accepted for the knight, and further down L for the bishop.
TEST_F(NotationTest, AlgebraicPieces) {
    run_cases(START_POSITION_FEN, WHITE,
              {
                  {"Nf3", G1, F3, 0, ""},
                  {"Sf3", G1, F3, 0, ""},
                  {"Nf3+", G1, F3, 0, ""},
                  {"nf3", -1, 0, 0, ""},
                  {"Nf4", -1, 0, 0, ""},
                  {"b4", B2, B4, MOVE_DOUBLE_PUSH, ""},  // a lower-case b starts a pawn move
                  {"e4", E2, E4, MOVE_DOUBLE_PUSH, ""},
                  {"N", -1, 0, 0, ""},
                  {"Nf", -1, 0, 0, ""},
                  {"", -1, 0, 0, ""},
                  {"?", -1, 0, 0, ""},
                  {"Ng1f3", -1, 0, 0, ""},  // one origin hint at most
              });
    // Both knights reach d2, and an ambiguous text is resolved rather than refused. "N1d2" fits
    // both, as both stand on rank 1, and gives b1 just as "Nd2" does; a file hint is what selects
    // f1.
    run_cases("4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", WHITE,
              {
                  {"Nd2", B1, D2, 0, ""},  // generated first, from the lower square
                  {"Nfd2", F1, D2, 0, ""},
                  {"Nbd2", B1, D2, 0, ""},
                  {"N1d2", B1, D2, 0, ""},
                  {"Ncd2", -1, 0, 0, ""},
                  {"Nxd2", -1, 0, 0, ""},  // a capture is required
              });
    // The bishop's diagonal runs c2, d3, e4. "Bxe4" fails because e4 is empty, "Bxe5" because the
    // pawn is off that diagonal.
    run_cases("4k3/8/8/4p3/8/8/8/1B2K3 w - - 0 1", WHITE,
              {{"Bxe4", -1, 0, 0, ""}, {"Bxe5", -1, 0, 0, ""}, {"Be4", B1, E4, 0, ""}});
    // An x demands a capture, but leaving it out does not exclude one: "Be5" finds the same
    // capture as "Bxe5".
    run_cases("4k3/8/8/4p3/8/2B5/8/4K3 w - - 0 1", WHITE,
              {{"Bxe5", C3, E5, MOVE_CAPTURE, ""}, {"Lxe5", C3, E5, MOVE_CAPTURE, ""}, {"Be5", C3, E5, MOVE_CAPTURE, ""}});
}

// The leading file letter names the pawn's origin, with or without the x. "exe5" fails because the
// push to e5 captures nothing, and "dxd5" because White has no pawn on the d file.
TEST_F(NotationTest, AlgebraicPawns) {
    run_cases("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", WHITE,
              {
                  {"exd5", E4, D5, MOVE_PAWN | MOVE_CAPTURE, ""},
                  {"ed5", E4, D5, MOVE_PAWN | MOVE_CAPTURE, ""},
                  {"e5", E4, E5, MOVE_PAWN, ""},
                  {"exe5", -1, 0, 0, ""},
                  {"dxd5", -1, 0, 0, ""},
              });
    // The target d6 is empty and the captured pawn stands on d5, so the x must be satisfied by the
    // move's capture flag, not by a piece on the target square.
    run_cases("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", WHITE, {{"exd6", E5, D6, MOVE_EN_PASSANT | MOVE_CAPTURE, ""}});
}

// The letter O is accepted in either case, even mixed, but the digit zero is not. "O-O" is also
// the beginning of "O-O-O", so the longer text has to be recognised before the shorter one is
// settled on.
TEST_F(NotationTest, Castling) {
    const char* white = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    run_cases(white, WHITE,
              {
                  {"O-O", E1, G1, MOVE_CASTLE_WHITE_SHORT, ""},
                  {"o-o", E1, G1, MOVE_CASTLE_WHITE_SHORT, ""},
                  {"O-O+", E1, G1, MOVE_CASTLE_WHITE_SHORT, ""},
                  {"O-O-O", E1, C1, MOVE_CASTLE_WHITE_LONG, ""},
                  {"o-O-o", E1, C1, MOVE_CASTLE_WHITE_LONG, ""},
                  {"0-0", -1, 0, 0, ""},
                  {"0-0-0", -1, 0, 0, ""},
                  {"O-", -1, 0, 0, ""},
                  {"O", -1, 0, 0, ""},
              });
    run_cases("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK,
              {{"O-O", E8, G8, MOVE_CASTLE_BLACK_SHORT, ""}, {"O-O-O", E8, C8, MOVE_CASTLE_BLACK_LONG, ""}});
    // Without the right the same text names nothing.
    run_cases("r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", WHITE, {{"O-O", -1, 0, 0, ""}});
}

// The first text is 3004 characters: an illegal coordinate move followed by filler, which forces
// the error path to print all of it. Any fixed-size message buffer or truncation would make the
// comparison fail.
TEST_F(NotationTest, LongHostileTextIsEchoedWhole) {
    load(START_POSITION_FEN);
    std::string text = "e2e5";
    text.append(3000, 'z');
    Move m{};
    std::string errors;
    EXPECT_EQ(parse(text.c_str(), &m, &errors), 0);
    EXPECT_EQ(errors, "Illegal move (no matching move)" + text + "\n");
    std::string junk(3000, 'Q');
    EXPECT_EQ(parse(junk.c_str(), &m, &errors), 0);
    EXPECT_EQ(errors, "");
}

// The text has a fixed width of five: two squares, then a promotion letter or a space. With the
// terminator that takes six of the eight bytes in out.
TEST_F(NotationTest, CoordinateOutput) {
    char out[8];
    load(START_POSITION_FEN);
    Move m;
    ASSERT_TRUE(find(pseudo_moves(WHITE), E2, E4, -1, &m));
    EXPECT_EQ(format_move_coord(out, m), 1);
    EXPECT_EQ(std::string(out), "e2e4 ");

    load("r1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    ASSERT_TRUE(find(pseudo_moves(WHITE), B7, A8, MOVE_PROMOTE_KNIGHT | MOVE_CAPTURE, &m));
    format_move_coord(out, m);
    EXPECT_EQ(std::string(out), "b7a8n");
    // This is the generator's promotion order. The knight in first place is also what the
    // Promotions test relies on for a bare "e8".
    const char letters[] = {'n', 'r', 'b', 'q'};
    const std::vector<Move> all = pseudo_moves(WHITE);
    std::vector<Move> pawn;
    // The b7 pawn can also promote by capturing on a8 and c8; filtering on b8 leaves the four
    // straight promotions.
    for (const Move& x : all)
        if (x.from == B7 && x.to == B8) pawn.push_back(x);
    // Has to be an ASSERT, since the loop below indexes four elements.
    ASSERT_EQ(pawn.size(), 4u);
    for (int i = 0; i < 4; i++) {
        format_move_coord(out, pawn[i]);
        EXPECT_EQ(out[4], letters[i]);
    }

    // Always five characters, for every generated move and for damaged records.
    load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    for (const Move& x : pseudo_moves(WHITE)) {
        format_move_coord(out, x);
        EXPECT_EQ(std::strlen(out), 5u);
    }
    // Squares 200 and 255 are off the board. Just the return value and the length are checked, so
    // the characters written for such a record may change, but their number may not.
    const Move damaged{200, 255, 9, -128, 0, 0, 0x0FFF};
    EXPECT_EQ(format_move_coord(out, damaged), 1);
    EXPECT_EQ(std::strlen(out), 5u);
}

// The records are built by hand and no position is loaded here, so the text has to come from the
// record alone. Black pieces are negative but print the same letters as White's. Castling is
// written as a king move, "Kg1", not as "O-O". A pawn capture starts with the origin file, as in
// "exd6". A mover of 0, 7 or -128 names no piece and gives "*" with result 0; -128 has no positive
// counterpart in eight signed bits, so negating it there would not help.
TEST_F(NotationTest, AlgebraicOutput) {
    struct Case {
        Move m;
        const char* text;
        int result;
    };
    const Case cases[] = {
        {{G1, F3, KNIGHT, 0, 0, 0, 0}, "Nf3", 1},
        {{C3, E5, BISHOP, -PAWN, 0, 0, MOVE_CAPTURE}, "Bxe5", 1},
        {{E1, G1, KING, 0, 0, 0, MOVE_CASTLE_WHITE_SHORT}, "Kg1", 1},
        {{E8, C8, -KING, 0, 0, 0, MOVE_CASTLE_BLACK_LONG}, "Kc8", 1},
        {{E2, E4, PAWN, 0, 0, 0, MOVE_DOUBLE_PUSH}, "e4", 1},
        {{E5, D6, PAWN, -PAWN, D5, 0, MOVE_EN_PASSANT | MOVE_CAPTURE}, "exd6", 1},
        {{E7, E8, PAWN, 0, 0, QUEEN, MOVE_PROMOTE_QUEEN}, "e8=Q", 1},
        {{E7, D8, PAWN, -ROOK, 0, KNIGHT, MOVE_PROMOTE_KNIGHT | MOVE_CAPTURE}, "exd8=N", 1},
        {{B2, A1, -PAWN, ROOK, 0, -BISHOP, MOVE_PROMOTE_BISHOP | MOVE_CAPTURE}, "bxa1=B", 1},
        {{D8, D1, -QUEEN, QUEEN, 0, 0, MOVE_CAPTURE}, "Qxd1", 1},
        {{0, 0, 0, 0, 0, 0, 0}, "*", 0},
        {{E2, E4, 7, 0, 0, 0, 0}, "*", 0},
        {{E2, E4, -128, 0, 0, 0, 0}, "*", 0},
    };
    for (const Case& c : cases) {
        char out[8];
        EXPECT_EQ(format_move_san(out, c.m), c.result) << c.text;
        EXPECT_EQ(std::string(out), c.text);
    }
}

}  // namespace

// Is a square attacked by one colour? Reads only board and the geometry tables.
#include "movegen/attack.h"

#include <cassert>

#include "board/board.h"
#include "movegen/bitboard.h"
#include "movegen/geometry.h"

namespace {

// The direction of the line from one square to another, -1 when they share
// no line (or are the same square).
struct LineDirections {
    int8_t from_to[64][64];
};

constexpr LineDirections make_line_directions() {
    LineDirections t{};
    for (int s = 0; s < 64; s++)
        for (int u = 0; u < 64; u++) t.from_to[s][u] = -1;
    for (int s = 0; s < 64; s++)
        for (int d = 0; d < 8; d++)
            for (int u = 0; u < 64; u++)
                if (line_masks.squares[s][d] & square_bit(u)) t.from_to[s][u] = static_cast<int8_t>(d);
    return t;
}

constexpr LineDirections line_directions = make_line_directions();

}  // namespace

int scan_ray(int square, int direction, int slider_a, int slider_b, int king) {
    const int* line = ray[square][direction];
    int n = line[0];
    if (n == 0) return 0;

    // The nearest square: a king there attacks too.
    int piece = board[line[1]];
    if (piece != EMPTY) return piece == slider_a || piece == slider_b || piece == king;

    for (int i = 2; i <= n; i++) {
        piece = board[line[i]];
        if (piece != EMPTY) return piece == slider_a || piece == slider_b;
    }
    return 0;
}

// The rank bounds keep the pawn look-ups on the board, and the file tests keep
// a pawn from attacking across the edge. The line loops are unrolled: this
// test follows nearly every move the searches and perft try, and the loop
// control was a tenth of its cost.
int attacked_by_white(int square) {
    const int pawn = PAWN, knight = KNIGHT, bishop = BISHOP, rook = ROOK, queen = QUEEN, king = KING;
    const int toward_a = -9, toward_h = -7;  // from the square back to the attacking pawn

    if (square > H2) {
        if (file_of(square) != 0 && board[square + toward_a] == pawn) return 1;
        if (file_of(square) != 7 && board[square + toward_h] == pawn) return 1;
    }
    const int* targets = knight_targets[square];
    for (int i = 1; i <= targets[0]; i++)
        if (board[targets[i]] == knight) return 1;
#pragma GCC unroll 4
    for (int d = DIR_EAST; d <= DIR_SOUTH; d++)
        if (scan_ray(square, d, rook, queen, king)) return 1;
#pragma GCC unroll 4
    for (int d = DIR_NORTHEAST; d <= DIR_SOUTHEAST; d++)
        if (scan_ray(square, d, bishop, queen, king)) return 1;
    return 0;
}

int attacked_by_black(int square) {
    const int pawn = -PAWN, knight = -KNIGHT, bishop = -BISHOP, rook = -ROOK, queen = -QUEEN, king = -KING;
    const int toward_a = +7, toward_h = +9;  // from the square back to the attacking pawn

    if (square < A7) {
        if (file_of(square) != 0 && board[square + toward_a] == pawn) return 1;
        if (file_of(square) != 7 && board[square + toward_h] == pawn) return 1;
    }
    const int* targets = knight_targets[square];
    for (int i = 1; i <= targets[0]; i++)
        if (board[targets[i]] == knight) return 1;
#pragma GCC unroll 4
    for (int d = DIR_EAST; d <= DIR_SOUTH; d++)
        if (scan_ray(square, d, rook, queen, king)) return 1;
#pragma GCC unroll 4
    for (int d = DIR_NORTHEAST; d <= DIR_SOUTHEAST; d++)
        if (scan_ray(square, d, bishop, queen, king)) return 1;
    return 0;
}

int is_attacked(int square, int side) {
    assert(square >= 0 && square < 64);
    return side == WHITE ? attacked_by_black(square) : attacked_by_white(square);
}

int attacked_after_move(Move m, int side, int attacked_before) {
    const int square = king_square[side];
    const int own_king = side == WHITE ? KING : -KING;
    if (attacked_before || m.piece == own_king || (m.flags & MOVE_EN_PASSANT)) return is_attacked(square, side);

    // Nothing else changed for the square: the enemy pieces are where they
    // were (one may be gone), m.to only blocks, and an enemy king next to the
    // square was there before.
    const int d = line_directions.from_to[square][m.from];
    if (d < 0) return 0;
    const int sign = side == WHITE ? -1 : 1;  // the attackers' colour
    const int slider = d <= DIR_SOUTH ? ROOK : BISHOP;
    return scan_ray(square, d, sign * slider, sign * QUEEN, sign * KING);
}

namespace {

// The squares strictly between s and u, which share a line.
inline Bitboard squares_between(int s, int u) {
    const int d = line_directions.from_to[s][u];
    return line_masks.squares[s][d] & ~line_masks.squares[u][d] & ~square_bit(u);
}

// The attack test on square by the pieces of colour sign (+1 White, -1
// Black) in sets, with the given occupied squares and without the pieces on
// the squares of gone (taken by a move not yet made).
//
// A line piece attacks when nothing stands between it and the square. Only
// the line pieces on the square's lines are looked at, usually one or two,
// instead of the nearest piece along all eight lines.
int attacked_by_sets(const PieceSets& sets, Bitboard occupied, Bitboard gone, int square, int sign) {
    const Bitboard pawn_origin =
        sign < 0 ? step_masks.black_pawn_origin[square] : step_masks.white_pawn_origin[square];
    // An enemy king next to the square attacks it, as scan_ray counts it.
    const Bitboard steppers = (pawn_origin & sets.of(sign * PAWN)) | (step_masks.knight[square] & sets.of(sign * KNIGHT)) |
                              (step_masks.king[square] & sets.of(sign * KING));
    if (steppers & ~gone) return 1;

    const Bitboard queens = sets.of(sign * QUEEN);
    const Bitboard straight = (sets.of(sign * ROOK) | queens) & line_reach.straight[square];
    const Bitboard diagonal = (sets.of(sign * BISHOP) | queens) & line_reach.diagonal[square];
    for (Bitboard b = (straight | diagonal) & ~gone; b; b &= b - 1)
        if (!(squares_between(square, lowest_square(b)) & occupied)) return 1;
    return 0;
}

}  // namespace

int is_attacked_in(const PieceSets& sets, int square, int side) {
    assert(square >= 0 && square < 64);
    return attacked_by_sets(sets, sets.occupied, 0, square, side == WHITE ? -1 : 1);
}

int attacked_after_move_in(const PieceSets& sets, Move m, int side) {
    assert(m.from < 64 && m.to < 64);
    const int own_king = side == WHITE ? KING : -KING;
    // The squares make_move changes, as it changes them.
    int square = king_square[side];
    if (m.piece == own_king) square = m.to;  // make_move lets king_square follow any king of the side
    Bitboard occupied = (sets.occupied & ~square_bit(m.from)) | square_bit(m.to);
    Bitboard gone = square_bit(m.to);  // whatever stood there is replaced
    if ((m.flags & MOVE_CAPTURE) && (m.flags & MOVE_EN_PASSANT)) {
        assert(m.ep_square >= 0 && m.ep_square < 64);
        occupied &= ~square_bit(m.ep_square);
        gone |= square_bit(m.ep_square);
    }
    if (!(m.flags & MOVE_PROMOTION_MASK)) {
        // The rook's two squares; castling flags are exact values.
        switch (m.flags) {
        case MOVE_CASTLE_WHITE_SHORT: occupied = (occupied & ~square_bit(H1)) | square_bit(F1); break;
        case MOVE_CASTLE_WHITE_LONG: occupied = (occupied & ~square_bit(A1)) | square_bit(D1); break;
        case MOVE_CASTLE_BLACK_SHORT: occupied = (occupied & ~square_bit(H8)) | square_bit(F8); break;
        case MOVE_CASTLE_BLACK_LONG: occupied = (occupied & ~square_bit(A8)) | square_bit(D8); break;
        default: break;
        }
    }
    return attacked_by_sets(sets, occupied, gone, square, side == WHITE ? -1 : 1);
}

int attacked_after_made_move(const PieceSets& before_move, Move m, int side, int attacked_before) {
    const int own_king = side == WHITE ? KING : -KING;
    if (attacked_before || m.piece == own_king || (m.flags & MOVE_EN_PASSANT))
        return attacked_after_move_in(before_move, m, side);
    return attacked_after_move(m, side, 0);
}

void find_king_safety(const PieceSets& sets, int side, KingSafety& safety) {
    const int square = king_square[side];
    assert(square >= 0 && square < 64);
    const int sign = side == WHITE ? -1 : 1;  // the attackers' colour
    const int own_sign = -sign;
    const Bitboard own = sets.of(own_sign * PAWN) | sets.of(own_sign * KNIGHT) | sets.of(own_sign * BISHOP) |
                         sets.of(own_sign * ROOK) | sets.of(own_sign * QUEEN) | sets.of(own_sign * KING);
    const Bitboard queens = sets.of(sign * QUEEN);
    const Bitboard pawn_origin =
        side == WHITE ? step_masks.black_pawn_origin[square] : step_masks.white_pawn_origin[square];

    Bitboard checkers = (pawn_origin & sets.of(sign * PAWN)) | (step_masks.knight[square] & sets.of(sign * KNIGHT)) |
                        (step_masks.king[square] & sets.of(sign * KING));
    // Each enemy line piece on one of the king's lines checks when nothing
    // stands between, and pins the one piece between when that is the king
    // side's own.
    Bitboard pinned = 0;
    const Bitboard straight = (sets.of(sign * ROOK) | queens) & line_reach.straight[square];
    const Bitboard diagonal = (sets.of(sign * BISHOP) | queens) & line_reach.diagonal[square];
    for (Bitboard b = straight | diagonal; b; b &= b - 1) {
        const int slider = lowest_square(b);
        const Bitboard between = squares_between(square, slider) & sets.occupied;
        if (between == 0) checkers |= square_bit(slider);
        else if ((between & (between - 1)) == 0 && (between & own)) pinned |= between;
    }

    Bitboard blocks = 0;
    if (checkers != 0 && (checkers & (checkers - 1)) == 0) {
        const int checker = lowest_square(checkers);
        blocks = square_bit(checker);
        const int d = line_directions.from_to[square][checker];
        if (d >= 0) blocks |= line_masks.squares[square][d] & ~line_masks.squares[checker][d] & ~square_bit(checker);
    }
    safety = KingSafety{square, checkers, pinned, blocks};
}

int attacked_after_move_safe(const PieceSets& sets, const KingSafety& safety, Move m, int side) {
    const int own_king = side == WHITE ? KING : -KING;
    if (m.piece == own_king || (m.flags & MOVE_EN_PASSANT) || (safety.pinned & square_bit(m.from)))
        return attacked_after_move_in(sets, m, side);
    // Every checker stays unless m.to takes or blocks it. One square cannot
    // do that for two checkers (the farther of two on one line would not be
    // checking), and blocks is empty in double check.
    if (safety.checkers == 0) return 0;
    return (safety.blocks & square_bit(m.to)) == 0;
}

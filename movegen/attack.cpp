// SPDX-License-Identifier: GPL-3.0-or-later
// Attack detection and the legality test on the piece sets of the current
// position. A line piece attacks when nothing stands between it and the
// square; only the line pieces on the square's lines are looked at.
#include "movegen/attack.h"

#include <cassert>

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

// The squares strictly between two squares on one line; empty for two
// squares that share no line.
struct BetweenSquares {
    Bitboard between[64][64];
};

// Filled when the program starts, like the line attacks (32 KB).
BetweenSquares make_between_squares() {
    BetweenSquares t{};
    for (int s = 0; s < 64; s++) {
        for (int u = 0; u < 64; u++) {
            const int d = line_directions.from_to[s][u];
            t.between[s][u] = d < 0 ? 0 : line_masks.squares[s][d] & ~line_masks.squares[u][d] & ~square_bit(u);
        }
    }
    return t;
}

const BetweenSquares between_squares = make_between_squares();

inline Bitboard squares_between(int s, int u) { return between_squares.between[s][u]; }

inline Bitboard pawn_origins(int square, int sign) {
    return sign < 0 ? step_masks.black_pawn_origin[square] : step_masks.white_pawn_origin[square];
}

// Is square attacked by the pieces of colour Sign, with the given occupied
// squares and without the pieces on the squares of gone (taken by a move not
// yet made)? Sign is a template argument so that each set is read at a fixed
// address.
template <int Sign>
int attacked_by_sets(Bitboard occupied, Bitboard gone, int square) {
    const PieceSets& sets = pos.piece_sets;
    const Bitboard steppers = (pawn_origins(square, Sign) & sets.of(Sign * PAWN)) |
                              (step_masks.knight[square] & sets.of(Sign * KNIGHT)) |
                              (step_masks.king[square] & sets.of(Sign * KING));
    if (steppers & ~gone) return 1;

    // A line piece on the square's lines attacks when the square's reach
    // along them meets it.
    const Bitboard queens = sets.of(Sign * QUEEN);
    const Bitboard straight = (sets.of(Sign * ROOK) | queens) & line_reach.straight[square] & ~gone;
    const Bitboard diagonal = (sets.of(Sign * BISHOP) | queens) & line_reach.diagonal[square] & ~gone;
    if (straight && (straight_reach(square, occupied) & straight)) return 1;
    return diagonal && (diagonal_reach(square, occupied) & diagonal);
}

// The same for the opponent of side.
inline int attacked_by_enemy(Bitboard occupied, Bitboard gone, int square, int side) {
    return side == WHITE ? attacked_by_sets<-1>(occupied, gone, square) : attacked_by_sets<1>(occupied, gone, square);
}

}  // namespace

namespace {

// attacked_after_move for side Side.
template <int Side>
bool attacked_after_move_of(Move m) {
    int square = pos.king_square[Side];
    if (m.piece == (Side == WHITE ? KING : -KING)) square = m.to;  // make_move lets pos.king_square follow the king
    Bitboard occupied = (pos.piece_sets.occupied & ~square_bit(m.from)) | square_bit(m.to);
    Bitboard gone = square_bit(m.to);  // whatever stood there is replaced
    if ((m.flags & MOVE_CAPTURE) && (m.flags & MOVE_EN_PASSANT)) {
        assert(m.ep_square >= 0 && m.ep_square < 64);
        occupied &= ~square_bit(m.ep_square);
        gone |= square_bit(m.ep_square);
    }
    if (const CastleRule* r = castle_rule_of(m.flags))
        occupied = (occupied & ~square_bit(r->rook_from)) | square_bit(r->rook_to);
    return attacked_by_sets<Side == WHITE ? -1 : 1>(occupied, gone, square);
}

}  // namespace

bool attacked_after_move(Move m, int side) {
    return side == WHITE ? attacked_after_move_of<WHITE>(m) : attacked_after_move_of<BLACK>(m);
}

int is_attacked(int square, int side) {
    assert(square >= 0 && square < 64);
    return attacked_by_enemy(pos.piece_sets.occupied, 0, square, side);
}

namespace {

// king_lines with the enemy's colour Sign as a template argument, so that
// each set is read at a fixed address. A line piece on the king's lines
// checks when nothing stands between them, and pins the one piece that does.
template <int Sign>
KingLines lines_against(int square) {
    assert(square >= 0 && square < 64);
    const PieceSets& sets = pos.piece_sets;
    Bitboard checkers = (pawn_origins(square, Sign) & sets.of(Sign * PAWN)) |
                        (step_masks.knight[square] & sets.of(Sign * KNIGHT)) |
                        (step_masks.king[square] & sets.of(Sign * KING));
    const Bitboard queens = sets.of(Sign * QUEEN);
    const Bitboard straight = (sets.of(Sign * ROOK) | queens) & line_reach.straight[square];
    const Bitboard diagonal = (sets.of(Sign * BISHOP) | queens) & line_reach.diagonal[square];
    Bitboard pinned = 0;
    for (Bitboard b = straight | diagonal; b; b &= b - 1) {
        const int slider = lowest_square(b);
        const Bitboard between = squares_between(square, slider) & sets.occupied;
        if (!between) checkers |= square_bit(slider);
        else if (!(between & (between - 1))) pinned |= between;
    }
    return KingLines{checkers, pinned};
}

}  // namespace

KingLines king_lines(int side) {
    return side == WHITE ? lines_against<-1>(pos.king_square[side]) : lines_against<1>(pos.king_square[side]);
}

Bitboard check_blocks(int square, Bitboard checkers) {
    assert(square >= 0 && square < 64 && checkers != 0);
    if (checkers & (checkers - 1)) return 0;
    const int checker = lowest_square(checkers);
    return square_bit(checker) | squares_between(square, checker);
}

Bitboard pin_line(const KingSafety& safety, int from) {
    const int d = line_directions.from_to[safety.square][from];
    assert(d >= 0 && "a pinned piece shares a line with its king");
    return d < 0 ? 0 : line_masks.squares[safety.square][d];
}

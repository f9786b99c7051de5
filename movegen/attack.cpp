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
// a pawn from attacking across the edge.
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
    for (int d = DIR_EAST; d <= DIR_SOUTH; d++)
        if (scan_ray(square, d, rook, queen, king)) return 1;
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
    for (int d = DIR_EAST; d <= DIR_SOUTH; d++)
        if (scan_ray(square, d, rook, queen, king)) return 1;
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

int is_attacked_in(const PieceSets& sets, int square, int side) {
    assert(square >= 0 && square < 64);
    const int sign = side == WHITE ? -1 : 1;  // the attackers' colour
    const Bitboard pawn_origin =
        side == WHITE ? step_masks.black_pawn_origin[square] : step_masks.white_pawn_origin[square];
    const Bitboard queens = sets.of(sign * QUEEN);
    const Bitboard straight = sets.of(sign * ROOK) | queens;
    const Bitboard diagonal = sets.of(sign * BISHOP) | queens;

    // The stop of a line is its nearest occupied square, or its empty last
    // square, or the square itself for an empty line (never an attacker).
    Bitboard straight_stops = 0, diagonal_stops = 0;
    for (int d = DIR_EAST; d <= DIR_SOUTH; d++) straight_stops |= square_bit(line_stop(square, d, sets.occupied));
    for (int d = DIR_NORTHEAST; d <= DIR_SOUTHEAST; d++)
        diagonal_stops |= square_bit(line_stop(square, d, sets.occupied));
    const Bitboard own = square_bit(square);

    // An enemy king next to the square is the nearest piece of its line,
    // which is where scan_ray counts it.
    return ((pawn_origin & sets.of(sign * PAWN)) | (step_masks.knight[square] & sets.of(sign * KNIGHT)) |
            (step_masks.king[square] & sets.of(sign * KING)) | (straight_stops & ~own & straight) |
            (diagonal_stops & ~own & diagonal)) != 0;
}

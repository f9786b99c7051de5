// Is a square attacked by one colour? Reads only board and the geometry tables.
#include "movegen/attack.h"

#include <cassert>

#include "board/board.h"
#include "movegen/geometry.h"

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

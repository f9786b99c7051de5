// Making and taking back moves on the one game position.
#include <cassert>

#include "board/board.h"

int promotion_piece[PROMOTION_TABLE_SIZE];

namespace {
// king_square of the moving side before the king move made at each game ply.
// The take-back restores it from here rather than from the move's origin:
// on an edited board with two kings of one colour, or after the king it named
// was taken, the square before the move need not be the moving king's.
int king_square_before[HISTORY_SIZE];
}  // namespace

void init_promotion_table() {
    for (int& p : promotion_piece) p = 0;
    promotion_piece[MOVE_PROMOTE_KNIGHT] = KNIGHT;
    promotion_piece[MOVE_PROMOTE_ROOK] = ROOK;
    promotion_piece[MOVE_PROMOTE_BISHOP] = BISHOP;
    promotion_piece[MOVE_PROMOTE_QUEEN] = QUEEN;
    promotion_piece[MOVE_PROMOTE_KING] = KING;
}

void make_move(Move m) {
    // The callers stop the game at GAME_PLY_LIMIT and the search at MAX_PLY,
    // which keeps the entry for the new ply inside the history arrays.
    assert(game_ply >= 0 && game_ply + 1 < HISTORY_SIZE);
    assert(m.from < 64 && m.to < 64);

    int w = castle_word[game_ply];
    move_history[game_ply] = m;

    board[m.from] = EMPTY;
    board[m.to] = m.piece;

    // Rights lost by the moving piece.
    if (m.piece == KING) {
        king_square_before[game_ply] = king_square[WHITE];
        king_square[WHITE] = m.to;
        w |= NO_CASTLE_WHITE_SHORT | NO_CASTLE_WHITE_LONG;
    } else if (m.piece == -KING) {
        king_square_before[game_ply] = king_square[BLACK];
        king_square[BLACK] = m.to;
        w |= NO_CASTLE_BLACK_SHORT | NO_CASTLE_BLACK_LONG;
    } else if (m.piece == ROOK) {
        if (m.from == A1) w |= NO_CASTLE_WHITE_LONG;
        if (m.from == H1) w |= NO_CASTLE_WHITE_SHORT;
    } else if (m.piece == -ROOK) {
        if (m.from == A8) w |= NO_CASTLE_BLACK_LONG;
        if (m.from == H8) w |= NO_CASTLE_BLACK_SHORT;
    }

    if (m.flags & MOVE_CAPTURE) {
        // Rights lost by a rook captured on its corner.
        if (m.captured == ROOK) {
            if (m.to == A1) w |= NO_CASTLE_WHITE_LONG;
            if (m.to == H1) w |= NO_CASTLE_WHITE_SHORT;
        } else if (m.captured == -ROOK) {
            if (m.to == A8) w |= NO_CASTLE_BLACK_LONG;
            if (m.to == H8) w |= NO_CASTLE_BLACK_SHORT;
        }
        if (m.flags & MOVE_EN_PASSANT) {
            assert(m.ep_square >= 0 && m.ep_square < 64);
            board[m.ep_square] = EMPTY;
        }
    }

    if (m.flags & MOVE_PROMOTION_MASK) {
        board[m.to] = m.promoted;
    } else if (m.flags & MOVE_CASTLE_MASK) {
        // The king has moved already; bring the rook across.
        switch (m.flags) {
        case MOVE_CASTLE_WHITE_SHORT:
            board[F1] = ROOK;
            board[H1] = EMPTY;
            w |= CASTLED_WHITE;
            break;
        case MOVE_CASTLE_WHITE_LONG:
            board[D1] = ROOK;
            board[A1] = EMPTY;
            w |= CASTLED_WHITE;
            break;
        case MOVE_CASTLE_BLACK_SHORT:
            board[F8] = -ROOK;
            board[H8] = EMPTY;
            w |= CASTLED_BLACK;
            break;
        case MOVE_CASTLE_BLACK_LONG:
            board[D8] = -ROOK;
            board[A8] = EMPTY;
            w |= CASTLED_BLACK;
            break;
        default:
            break;
        }
    }

    game_ply++;
    castle_word[game_ply] = w;
}

void unmake_move() {
    // Nothing to take back at ply 0; returning keeps a caller's slip from
    // reading the empty move in front of the history and writing a1.
    if (game_ply <= 0) return;
    game_ply--;
    Move m = move_history[game_ply];

    // The pawn goes back for a promotion too, since piece is the pawn.
    board[m.from] = m.piece;
    board[m.to] = m.captured;

    if (m.piece == KING) king_square[WHITE] = king_square_before[game_ply];
    if (m.piece == -KING) king_square[BLACK] = king_square_before[game_ply];

    if (m.flags & MOVE_EN_PASSANT) {
        board[m.ep_square] = m.captured;
        board[m.to] = EMPTY;
    }

    // Castling flags are exact values: no other move carries them. Most
    // moves carry no castling bit and skip the comparisons.
    if (!(m.flags & MOVE_CASTLE_MASK)) return;
    switch (m.flags) {
    case MOVE_CASTLE_WHITE_SHORT:
        board[H1] = ROOK;
        board[F1] = EMPTY;
        break;
    case MOVE_CASTLE_WHITE_LONG:
        board[A1] = ROOK;
        board[D1] = EMPTY;
        break;
    case MOVE_CASTLE_BLACK_SHORT:
        board[H8] = -ROOK;
        board[F8] = EMPTY;
        break;
    case MOVE_CASTLE_BLACK_LONG:
        board[A8] = -ROOK;
        board[D8] = EMPTY;
        break;
    default:
        break;
    }
}

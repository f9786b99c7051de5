// Making and taking back moves on the one game position, with its piece sets
// and summed piece terms.
#include <cassert>

#include "board/board.h"

int promotion_piece[PROMOTION_TABLE_SIZE];

namespace {
// king_square of the moving side before the king move made at each game ply.
// The take-back restores it from here rather than from the move's origin:
// on an edited board with two kings of one colour, or after the king it named
// was taken, the square before the move need not be the moving king's.
int king_square_before[HISTORY_SIZE];

[[maybe_unused]] bool is_piece_code(int code) { return code >= -KING && code <= KING; }

// The changes a move makes to the piece sets and the summed terms, gathered
// in locals and written back once (board[] is written by the caller).
struct SetsUpdate {
    Bitboard occupied = piece_sets.occupied;
    PieceTerms terms = position_terms;

    // A piece of code leaves square.
    void lift(int code, int square) {
        piece_sets.by_code[code_index(code)] ^= square_bit(square);
        occupied &= ~square_bit(square);
        const PieceTerms& t = piece_terms[code_index(code)][square];
        terms.pieces -= t.pieces;
        terms.lines_low -= t.lines_low;
        terms.lines_high -= t.lines_high;
    }
    // A piece of code comes to square.
    void drop(int code, int square) {
        piece_sets.by_code[code_index(code)] ^= square_bit(square);
        occupied |= square_bit(square);
        const PieceTerms& t = piece_terms[code_index(code)][square];
        terms.pieces += t.pieces;
        terms.lines_low += t.lines_low;
        terms.lines_high += t.lines_high;
    }
    void write_back() const {
        piece_sets.occupied = occupied;
        position_terms = terms;
    }
};

// The castling right that stands for the rook on each corner: a move from or
// to the corner ends it. While the right is there, the piece on the corner
// is that rook, so any move from the corner is the rook's and any move to it
// takes the rook.
struct CornerRights {
    int square[64];
};

constexpr CornerRights make_corner_rights() {
    CornerRights c{};
    for (const CastleRule& r : castle_rules) c.square[r.rook_from] |= r.right;
    return c;
}

constexpr CornerRights corner_rights = make_corner_rights();

// The piece a move leaves on its destination.
inline int placed_piece(const Move& m) { return (m.flags & MOVE_PROMOTION_MASK) ? m.promoted : m.piece; }

// The square of the piece a capture takes.
inline int taken_square(const Move& m) { return (m.flags & MOVE_EN_PASSANT) ? m.ep_square : m.to; }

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
    assert(m.from < 64 && m.to < 64 && m.from != m.to);
    assert(is_piece_code(m.piece) && m.piece != EMPTY && is_piece_code(m.captured));
    assert(board[m.from] == m.piece);
    assert(board_is_ok());

    int w = castle_word[game_ply];
    move_history[game_ply] = m;
    const int placed = placed_piece(m);
    assert(is_piece_code(placed) && placed != EMPTY);

    SetsUpdate update;
    // The captured piece leaves first, so that the mover's square is free.
    if (m.flags & MOVE_CAPTURE) {
        const int square = taken_square(m);
        assert(square >= 0 && square < 64 && board[square] == m.captured && m.captured != EMPTY);
        board[square] = EMPTY;
        update.lift(m.captured, square);
    }
    assert(board[m.to] == EMPTY);

    board[m.from] = EMPTY;
    board[m.to] = placed;
    update.lift(m.piece, m.from);
    update.drop(placed, m.to);

    // Rights lost by a king move, and by a rook leaving or taken on its corner.
    if (m.piece == KING) {
        king_square_before[game_ply] = king_square[WHITE];
        king_square[WHITE] = m.to;
        w |= NO_CASTLE_WHITE;
    } else if (m.piece == -KING) {
        king_square_before[game_ply] = king_square[BLACK];
        king_square[BLACK] = m.to;
        w |= NO_CASTLE_BLACK;
    }
    w |= corner_rights.square[m.from] | corner_rights.square[m.to];

    // The king has moved already; bring the rook across.
    if (const CastleRule* r = castle_rule_of(m.flags)) {
        const int rook = board[r->rook_from];
        board[r->rook_from] = EMPTY;
        board[r->rook_to] = rook;
        update.lift(rook, r->rook_from);
        update.drop(rook, r->rook_to);
        w |= r->castled;
    }
    update.write_back();

    game_ply++;
    castle_word[game_ply] = w;
    assert(board_is_ok());
}

void unmake_move() {
    // Nothing to take back at ply 0; returning keeps a caller's slip from
    // reading the empty move in front of the history and writing a1.
    if (game_ply <= 0) return;
    assert(board_is_ok());
    game_ply--;
    const Move m = move_history[game_ply];
    const int placed = placed_piece(m);

    SetsUpdate update;
    if (const CastleRule* r = castle_rule_of(m.flags)) {
        const int rook = board[r->rook_to];
        board[r->rook_to] = EMPTY;
        board[r->rook_from] = rook;
        update.lift(rook, r->rook_to);
        update.drop(rook, r->rook_from);
    }

    // The pawn goes back for a promotion too, since piece is the pawn.
    board[m.to] = EMPTY;
    board[m.from] = m.piece;
    update.lift(placed, m.to);
    update.drop(m.piece, m.from);

    if (m.flags & MOVE_CAPTURE) {
        const int square = taken_square(m);
        board[square] = m.captured;
        update.drop(m.captured, square);
    }
    update.write_back();

    if (m.piece == KING) king_square[WHITE] = king_square_before[game_ply];
    if (m.piece == -KING) king_square[BLACK] = king_square_before[game_ply];
    assert(board_is_ok());
}

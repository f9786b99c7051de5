// SPDX-License-Identifier: GPL-3.0-or-later
// Making and taking back moves on the one game position, with its piece sets
// and summed piece terms.
#include <cassert>
#include <cstring>

#include "board/board.h"

int promotion_piece[PROMOTION_TABLE_SIZE];

namespace {
// What the take-back restores as it was before the move made at each game
// ply, side by side so that one address reaches both.
struct SavedState {
    // position_terms, so that the take-back restores the sum instead of
    // working it out again. piece_terms changes when the evaluation rebuilds
    // it and collect_position_sets then sums the terms anew;
    // resum_saved_terms then works out the entries of the plies before the
    // current one again.
    PieceTerms terms;
    // king_square. The take-back restores it from here rather than from the
    // move's origin: on an edited board with two kings of one colour, or
    // after the king it named was taken, the square before the move need not
    // be the moving king's.
    int king_square[2];
};
SavedState saved_state[HISTORY_SIZE];

[[maybe_unused]] bool is_piece_code(int code) { return code >= -KING && code <= KING; }

// A piece of code leaves or joins square in the sets and the terms (board[]
// is written by the caller).
inline void toggle_piece(int code, int square) {
    piece_sets.by_code[code_index(code)] ^= square_bit(square);
    piece_sets.occupied ^= square_bit(square);
}

// A piece of code goes from one square to another in the sets.
inline void shift_piece(int code, int from, int to) {
    const Bitboard both = square_bit(from) | square_bit(to);
    piece_sets.by_code[code_index(code)] ^= both;
    piece_sets.occupied ^= both;
}

inline void add_terms(int code, int square) { position_terms += piece_terms[code_index(code)][square]; }

inline void subtract_terms(int code, int square) { position_terms -= piece_terms[code_index(code)][square]; }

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

namespace {

// The flags of the moves that do more than move one piece and take the one
// on its destination: en passant, promotions and castling.
constexpr uint16_t SPECIAL_MOVE_FLAGS = MOVE_EN_PASSANT | MOVE_PROMOTION_MASK | MOVE_CASTLE_MASK;

// make_move's pieces for a move with a special flag, the move of the current
// ply (already in the history), on the sets, board and position_terms;
// returns the castle word bits castling adds. The move is read back from
// the history so that the caller's copy can stay in registers.
[[gnu::noinline]] int make_special_move() {
    int w = 0;
    const Move m = move_history[game_ply];
    const int placed = placed_piece(m);
    assert(is_piece_code(placed) && placed != EMPTY);

    // The captured piece leaves first, so that the mover's square is free.
    if (m.flags & MOVE_CAPTURE) {
        const int square = taken_square(m);
        assert(square >= 0 && square < 64 && board[square] == m.captured && m.captured != EMPTY);
        board[square] = EMPTY;
        toggle_piece(m.captured, square);
        subtract_terms(m.captured, square);
    }
    assert(board[m.to] == EMPTY);

    board[m.from] = EMPTY;
    board[m.to] = placed;
    toggle_piece(m.piece, m.from);
    toggle_piece(placed, m.to);
    subtract_terms(m.piece, m.from);
    add_terms(placed, m.to);

    // The king has moved already; bring the rook across.
    if (const CastleRule* r = castle_rule_of(m.flags)) {
        const int rook = board[r->rook_from];
        board[r->rook_from] = EMPTY;
        board[r->rook_to] = rook;
        toggle_piece(rook, r->rook_from);
        toggle_piece(rook, r->rook_to);
        subtract_terms(rook, r->rook_from);
        add_terms(rook, r->rook_to);
        w |= r->castled;
    }
    return w;
}

// unmake_move's pieces for a move with a special flag, the move of the
// current ply, on the sets and board.
[[gnu::noinline]] void unmake_special_move() {
    const Move m = move_history[game_ply];
    if (const CastleRule* r = castle_rule_of(m.flags)) {
        const int rook = board[r->rook_to];
        board[r->rook_to] = EMPTY;
        board[r->rook_from] = rook;
        shift_piece(rook, r->rook_to, r->rook_from);
    }

    // The pawn goes back for a promotion too, since piece is the pawn.
    board[m.to] = EMPTY;
    board[m.from] = m.piece;
    if (m.flags & MOVE_PROMOTION_MASK) {
        toggle_piece(m.promoted, m.to);
        toggle_piece(m.piece, m.from);
    } else {
        shift_piece(m.piece, m.to, m.from);
    }

    if (m.flags & MOVE_CAPTURE) {
        const int square = taken_square(m);
        board[square] = m.captured;
        toggle_piece(m.captured, square);
    }
}

}  // namespace

void make_move(const Move& move) {
    const Move m = move;
    // The callers stop the game at GAME_PLY_LIMIT and the search at MAX_PLY,
    // which keeps the entry for the new ply inside the history arrays.
    assert(game_ply >= 0 && game_ply + 1 < HISTORY_SIZE);
    assert(m.from < 64 && m.to < 64 && m.from != m.to);
    assert(is_piece_code(m.piece) && m.piece != EMPTY && is_piece_code(m.captured));
    assert(board[m.from] == m.piece);
    assert(board_is_ok());

    const int ply = game_ply;
    // The record is copied from where it stands, in one piece (memmove: a
    // caller may hand in the history entry itself).
    std::memmove(&move_history[ply], &move, sizeof move);
    const PieceTerms before = position_terms;
    SavedState& saved = saved_state[ply];
    saved.terms = before;
    std::memcpy(saved.king_square, king_square, sizeof saved.king_square);

    int w = 0;  // castle word bits the move adds
    if (m.flags & SPECIAL_MOVE_FLAGS) [[unlikely]] {
        w = make_special_move();
    } else {
        // One piece moves; a capture takes the piece on its destination,
        // which stays occupied.
        const Bitboard from_bit = square_bit(m.from), to_bit = square_bit(m.to);
        const PieceTerms* mover_terms = piece_terms[code_index(m.piece)];
        PieceTerms terms = before;
        terms -= mover_terms[m.from];
        terms += mover_terms[m.to];
        piece_sets.by_code[code_index(m.piece)] ^= from_bit | to_bit;
        Bitboard occupied_change = from_bit | to_bit;
        if (m.flags & MOVE_CAPTURE) {
            assert(board[m.to] == m.captured && m.captured != EMPTY);
            piece_sets.by_code[code_index(m.captured)] ^= to_bit;
            terms -= piece_terms[code_index(m.captured)][m.to];
            occupied_change = from_bit;
        }
        assert((m.flags & MOVE_CAPTURE) || board[m.to] == EMPTY);
        piece_sets.occupied ^= occupied_change;
        position_terms = terms;
        board[m.from] = EMPTY;
        board[m.to] = m.piece;
    }

    w |= castle_word[ply];
    // Rights lost by a king move, and by a rook leaving or taken on its corner.
    if (m.piece == KING) {
        king_square[WHITE] = m.to;
        w |= NO_CASTLE_WHITE;
    } else if (m.piece == -KING) {
        king_square[BLACK] = m.to;
        w |= NO_CASTLE_BLACK;
    }
    w |= corner_rights.square[m.from] | corner_rights.square[m.to];

    game_ply = ply + 1;
    castle_word[ply + 1] = w;
    assert(board_is_ok());
}

void unmake_move() {
    // Nothing to take back at ply 0; returning keeps a caller's slip from
    // reading the empty move in front of the history and writing a1.
    if (game_ply <= 0) return;
    assert(board_is_ok());
    const int ply = --game_ply;
    const Move m = move_history[ply];

    const SavedState& saved = saved_state[ply];
    position_terms = saved.terms;
    std::memcpy(king_square, saved.king_square, sizeof saved.king_square);

    if (m.flags & SPECIAL_MOVE_FLAGS) [[unlikely]] {
        unmake_special_move();
    } else {
        const Bitboard from_bit = square_bit(m.from), to_bit = square_bit(m.to);
        piece_sets.by_code[code_index(m.piece)] ^= from_bit | to_bit;
        board[m.from] = m.piece;
        if (m.flags & MOVE_CAPTURE) {
            board[m.to] = m.captured;
            piece_sets.by_code[code_index(m.captured)] ^= to_bit;
            piece_sets.occupied ^= from_bit;
        } else {
            board[m.to] = EMPTY;
            piece_sets.occupied ^= from_bit | to_bit;
        }
    }
    assert(board_is_ok());
}

namespace {

// Adds sign times the terms of a piece of code on square to sum, for the
// codes and squares of a move record; a record make_move cannot have written
// (only a test writes one) reads no table outside its size and adds nothing.
void add_record_terms(PieceTerms& sum, int code, int square, int sign) {
    if (!is_piece_code(code) || square < 0 || square >= 64) return;
    const PieceTerms& t = piece_terms[code_index(code)][square];
    if (sign > 0) sum += t;
    else sum -= t;
}

}  // namespace

// Rare (once per think): kept small and out of the way of the hot routines.
[[gnu::cold]] void resum_saved_terms() {
    PieceTerms sum = position_terms;
    for (int ply = game_ply - 1; ply >= 0; ply--) {
        // The take-back of the move, on the sum alone. While a castling
        // right is there, its corner holds that side's rook: castling
        // moved that rook.
        const Move m = move_history[ply];
        if (const CastleRule* r = castle_rule_of(m.flags)) {
            const int rook = r->side == WHITE ? ROOK : -ROOK;
            add_record_terms(sum, rook, r->rook_to, -1);
            add_record_terms(sum, rook, r->rook_from, +1);
        }
        add_record_terms(sum, placed_piece(m), m.to, -1);
        add_record_terms(sum, m.piece, m.from, +1);
        if (m.flags & MOVE_CAPTURE) add_record_terms(sum, m.captured, taken_square(m), +1);
        saved_state[ply].terms = sum;
    }
}

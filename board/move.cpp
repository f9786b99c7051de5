// SPDX-License-Identifier: GPL-3.0-or-later
// Making and taking back moves on the one game position, with its piece sets
// and summed piece terms.
#include <cassert>
#include <cstring>

#include "board/board.h"

namespace {
[[maybe_unused]] bool is_piece_code(int code) { return code >= -KING && code <= KING; }

// A piece of code leaves or joins square in the sets and the terms (pos.board[]
// is written by the caller).
inline void toggle_piece(int code, int square) {
    pos.piece_sets.by_code[code_index(code)] ^= square_bit(square);
    pos.piece_sets.occupied ^= square_bit(square);
}

// A piece of code goes from one square to another in the sets.
inline void shift_piece(int code, int from, int to) {
    const Bitboard both = square_bit(from) | square_bit(to);
    pos.piece_sets.by_code[code_index(code)] ^= both;
    pos.piece_sets.occupied ^= both;
}

inline void add_terms(int code, int square) { pos.position_terms += piece_terms[code_index(code)][square]; }

inline void subtract_terms(int code, int square) { pos.position_terms -= piece_terms[code_index(code)][square]; }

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

namespace {

// The flags of the moves that do more than move one piece and take the one
// on its destination: en passant, promotions and castling.
constexpr uint16_t SPECIAL_MOVE_FLAGS = MOVE_EN_PASSANT | MOVE_PROMOTION_MASK | MOVE_CASTLE_MASK;

// make_move's pieces for a move with a special flag, the move of the current
// ply (already in the history), on the sets, board and pos.position_terms;
// returns the castle word bits castling adds. It reads the move from the
// history, where make_move has put it.
[[gnu::noinline]] int make_special_move() {
    int w = 0;
    const Move m = pos.move_history[pos.game_ply];
    const int placed = placed_piece(m);
    assert(is_piece_code(placed) && placed != EMPTY);

    // The captured piece leaves first, so that the mover's square is free.
    if (m.flags & MOVE_CAPTURE) {
        const int square = taken_square(m);
        assert(square >= 0 && square < 64 && pos.board[square] == m.captured && m.captured != EMPTY);
        pos.board[square] = EMPTY;
        toggle_piece(m.captured, square);
        subtract_terms(m.captured, square);
    }
    assert(pos.board[m.to] == EMPTY);

    pos.board[m.from] = EMPTY;
    pos.board[m.to] = placed;
    toggle_piece(m.piece, m.from);
    toggle_piece(placed, m.to);
    subtract_terms(m.piece, m.from);
    add_terms(placed, m.to);

    // The king has moved already; bring the rook across.
    if (const CastleRule* r = castle_rule_of(m.flags)) {
        const int rook = pos.board[r->rook_from];
        pos.board[r->rook_from] = EMPTY;
        pos.board[r->rook_to] = rook;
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
    const Move m = pos.move_history[pos.game_ply];
    if (const CastleRule* r = castle_rule_of(m.flags)) {
        const int rook = pos.board[r->rook_to];
        pos.board[r->rook_to] = EMPTY;
        pos.board[r->rook_from] = rook;
        shift_piece(rook, r->rook_to, r->rook_from);
    }

    // The pawn goes back for a promotion too, since piece is the pawn.
    pos.board[m.to] = EMPTY;
    pos.board[m.from] = m.piece;
    if (m.flags & MOVE_PROMOTION_MASK) {
        toggle_piece(m.promoted, m.to);
        toggle_piece(m.piece, m.from);
    } else {
        shift_piece(m.piece, m.to, m.from);
    }

    if (m.flags & MOVE_CAPTURE) {
        const int square = taken_square(m);
        pos.board[square] = m.captured;
        toggle_piece(m.captured, square);
    }
}

}  // namespace

void make_move(const Move& move) {
    const Move m = move;
    // The callers stop the game at GAME_PLY_LIMIT and the search at MAX_PLY,
    // which keeps the entry for the new ply inside the history arrays.
    assert(pos.game_ply >= 0 && pos.game_ply + 1 < HISTORY_SIZE);
    assert(m.from < 64 && m.to < 64 && m.from != m.to);
    assert(is_piece_code(m.piece) && m.piece != EMPTY && is_piece_code(m.captured));
    assert(pos.board[m.from] == m.piece);
    assert(board_is_ok());

    const int ply = pos.game_ply;
    // The record is copied from where it stands, in one piece (memmove: a
    // caller may hand in the history entry itself).
    std::memmove(&pos.move_history[ply], &move, sizeof move);
    const PieceTerms before = pos.position_terms;
    SavedState& saved = pos.saved_state[ply];
    saved.terms = before;
    std::memcpy(saved.king_square, pos.king_square, sizeof saved.king_square);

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
        pos.piece_sets.by_code[code_index(m.piece)] ^= from_bit | to_bit;
        Bitboard occupied_change = from_bit | to_bit;
        if (m.flags & MOVE_CAPTURE) {
            assert(pos.board[m.to] == m.captured && m.captured != EMPTY);
            pos.piece_sets.by_code[code_index(m.captured)] ^= to_bit;
            terms -= piece_terms[code_index(m.captured)][m.to];
            occupied_change = from_bit;
        }
        assert((m.flags & MOVE_CAPTURE) || pos.board[m.to] == EMPTY);
        pos.piece_sets.occupied ^= occupied_change;
        pos.position_terms = terms;
        pos.board[m.from] = EMPTY;
        pos.board[m.to] = m.piece;
    }

    w |= pos.castle_word[ply];
    // Rights lost by a king move, and by a rook leaving or taken on its corner.
    if (m.piece == KING) {
        pos.king_square[WHITE] = m.to;
        w |= NO_CASTLE_WHITE;
    } else if (m.piece == -KING) {
        pos.king_square[BLACK] = m.to;
        w |= NO_CASTLE_BLACK;
    }
    w |= corner_rights.square[m.from] | corner_rights.square[m.to];

    // The key folds the move into the key before it: the keys of its two
    // squares as they are now (the origin is empty) and as they were before
    // the move, the file of a double push and the new castle word. Nothing
    // is taken out, so castle and file keys accumulate along the game.
    uint64_t key = pos.key_history[ply];
    key ^= piece_key(m.from, EMPTY) ^ piece_key(m.to, pos.board[m.to]);
    key ^= piece_key(m.from, m.piece) ^ piece_key(m.to, m.captured);
    if (m.flags & MOVE_DOUBLE_PUSH) key ^= position_keys.zobrist_ep[file_of(m.to)];
    key ^= castle_key(w);

    pos.game_ply = ply + 1;
    pos.castle_word[ply + 1] = w;
    pos.key_history[ply + 1] = key;
    pos.side_to_move ^= 1;
    assert(board_is_ok());
}

void unmake_move() {
    // Nothing to take back at ply 0; returning keeps a caller's slip from
    // reading the empty move in front of the history and writing a1.
    if (pos.game_ply <= 0) return;
    assert(board_is_ok());
    const int ply = --pos.game_ply;
    const Move m = pos.move_history[ply];

    const SavedState& saved = pos.saved_state[ply];
    pos.position_terms = saved.terms;
    std::memcpy(pos.king_square, saved.king_square, sizeof saved.king_square);

    if (m.flags & SPECIAL_MOVE_FLAGS) [[unlikely]] {
        unmake_special_move();
    } else {
        const Bitboard from_bit = square_bit(m.from), to_bit = square_bit(m.to);
        pos.piece_sets.by_code[code_index(m.piece)] ^= from_bit | to_bit;
        pos.board[m.from] = m.piece;
        if (m.flags & MOVE_CAPTURE) {
            pos.board[m.to] = m.captured;
            pos.piece_sets.by_code[code_index(m.captured)] ^= to_bit;
            pos.piece_sets.occupied ^= from_bit;
        } else {
            pos.board[m.to] = EMPTY;
            pos.piece_sets.occupied ^= from_bit | to_bit;
        }
    }
    pos.side_to_move ^= 1;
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

// Rare (once per search for a move): kept small and out of the way of the hot routines.
[[gnu::cold]] void resum_saved_terms() {
    PieceTerms sum = pos.position_terms;
    for (int ply = pos.game_ply - 1; ply >= 0; ply--) {
        // The take-back of the move, on the sum alone. While a castling
        // right is there, its corner holds that side's rook: castling
        // moved that rook.
        const Move m = pos.move_history[ply];
        if (const CastleRule* r = castle_rule_of(m.flags)) {
            const int rook = r->side == WHITE ? ROOK : -ROOK;
            add_record_terms(sum, rook, r->rook_to, -1);
            add_record_terms(sum, rook, r->rook_from, +1);
        }
        add_record_terms(sum, placed_piece(m), m.to, -1);
        add_record_terms(sum, m.piece, m.from, +1);
        if (m.flags & MOVE_CAPTURE) add_record_terms(sum, m.captured, taken_square(m), +1);
        pos.saved_state[ply].terms = sum;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The move record and the routines that apply and take back a move.
//
// A Move is eight bytes that are also handled as one unsigned 64-bit value
// (little-endian reading of the bytes: byte k is bits 8k..8k+7, flags are
// bits 48..63). A move is identified by from, to and flags; ep_square and
// promoted may hold stale bytes where they are not meaningful, so whole
// 64-bit values are never compared to decide whether two moves are the same.
#pragma once

#include <cstddef>
#include <cstdint>

struct Move {
    uint8_t from;       // origin square
    uint8_t to;         // destination square
    int8_t piece;       // moving piece with colour sign (the pawn for a promotion, the king for castling)
    int8_t captured;    // captured piece with colour sign, 0 for none (the pawn taken for en passant)
    int8_t ep_square;   // square of the pawn taken en passant (only with MOVE_EN_PASSANT)
    int8_t promoted;    // new piece with colour sign (only with a promotion bit)
    uint16_t flags;     // kind of the move, MOVE_* bits below
};

static_assert(sizeof(Move) == 8, "a move is eight bytes");
static_assert(offsetof(Move, from) == 0 && offsetof(Move, to) == 1 && offsetof(Move, piece) == 2 &&
                  offsetof(Move, captured) == 3 && offsetof(Move, ep_square) == 4 &&
                  offsetof(Move, promoted) == 5 && offsetof(Move, flags) == 6,
              "move fields sit at their fixed byte offsets");

// The 64-bit view of a move and back. The compiler's built-in bit cast (what
// std::bit_cast is made of, and present where a library lacks <bit>'s) is a
// plain register move.
inline uint64_t move_bits(Move m) { return __builtin_bit_cast(uint64_t, m); }
inline Move move_from_bits(uint64_t v) { return __builtin_bit_cast(Move, v); }

// Same move: from, to and flags agree (other fields are not compared).
inline bool same_move(Move a, Move b) { return a.from == b.from && a.to == b.to && a.flags == b.flags; }

constexpr uint16_t MOVE_CAPTURE = 0x0001;
constexpr uint16_t MOVE_PAWN = 0x0004;
constexpr uint16_t MOVE_EN_PASSANT = 0x0008;
constexpr uint16_t MOVE_DOUBLE_PUSH = 0x0010;
constexpr uint16_t MOVE_PROMOTE_KNIGHT = 0x0020;
constexpr uint16_t MOVE_PROMOTE_ROOK = 0x0040;
constexpr uint16_t MOVE_PROMOTE_BISHOP = 0x0080;
constexpr uint16_t MOVE_PROMOTE_QUEEN = 0x0100;
constexpr uint16_t MOVE_PROMOTE_KING = 0x0200;
constexpr uint16_t MOVE_CASTLE_WHITE_SHORT = 0x0400;
constexpr uint16_t MOVE_CASTLE_WHITE_LONG = 0x0800;
constexpr uint16_t MOVE_CASTLE_BLACK_SHORT = 0x1000;
constexpr uint16_t MOVE_CASTLE_BLACK_LONG = 0x2000;
constexpr uint16_t MOVE_PROMOTION_MASK = 0x03E0;
constexpr uint16_t MOVE_CASTLE_MASK = 0x3C00;

// Applies m (a move generated for the current position) and appends it to the
// game history with the castle word and the key of the position it leads to;
// the other side is then to move.
void make_move(const Move& m);

// Takes back pos.move_history[pos.game_ply - 1], the side to move with it.
// Does nothing at game ply 0.
void unmake_move();

// Works out the summed piece terms make_move saved for the take-backs of the
// game's moves again, back from pos.position_terms with piece_terms as it is now
// (after either was rebuilt; collect_position_sets calls it). A take-back
// then restores what the step-by-step take-back would work out.
void resum_saved_terms();

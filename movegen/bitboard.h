// Bitboard views of the board for the routines that run at every node.
//
// board[] stays the one record of the position: nothing here is kept up to
// date by make and unmake. A routine that wants sets of squares builds them
// from board[] when it starts (collect_piece_sets) and uses the constant line
// masks below, which hold exactly the squares of the geometry table ray (same
// directions, DIR_* indices). Bit s of a Bitboard stands for square s.
#pragma once

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/board.h"
#include "movegen/geometry.h"

using Bitboard = uint64_t;

constexpr Bitboard square_bit(int s) { return Bitboard{1} << s; }

// Lowest and highest square of a set that is not empty.
inline int lowest_square(Bitboard nonempty) { return __builtin_ctzll(nonempty); }
inline int highest_square(Bitboard nonempty) { return 63 ^ __builtin_clzll(nonempty); }

// Lines whose squares rise from the start square (east, north, north-east,
// north-west); the others fall.
constexpr bool line_rises(int d) {
    return d == DIR_EAST || d == DIR_NORTH || d == DIR_NORTHEAST || d == DIR_NORTHWEST;
}

struct LineMasks {
    Bitboard squares[64][8];  // [square][direction]: the squares of ray[square][direction]
    int8_t end[64][8];        // the last square of that line; the start square itself for an empty line
};

constexpr LineMasks make_line_masks() {
    constexpr int file_step[8] = {+1, 0, -1, 0, +1, -1, -1, +1};
    constexpr int rank_step[8] = {0, +1, 0, -1, +1, +1, -1, -1};
    LineMasks m{};
    for (int s = 0; s < 64; s++) {
        for (int d = 0; d < 8; d++) {
            m.squares[s][d] = 0;
            m.end[s][d] = static_cast<int8_t>(s);
            for (int f = (s & 7) + file_step[d], r = (s >> 3) + rank_step[d]; f >= 0 && f < 8 && r >= 0 && r < 8;
                 f += file_step[d], r += rank_step[d]) {
                m.squares[s][d] |= square_bit(r * 8 + f);
                m.end[s][d] = static_cast<int8_t>(r * 8 + f);
            }
        }
    }
    return m;
}

inline constexpr LineMasks line_masks = make_line_masks();

struct StepMasks {
    Bitboard knight[64];             // the squares of knight_targets[s]
    Bitboard king[64];               // the squares of king_targets[s]: every neighbour of s
    Bitboard white_pawn_origin[64];  // squares from which a white pawn counts as attacking s
    Bitboard black_pawn_origin[64];  // the same for a black pawn
};

constexpr StepMasks make_step_masks() {
    constexpr int knight_file[8] = {+1, +2, +2, +1, -1, -2, -2, -1};
    constexpr int knight_rank[8] = {+2, +1, -1, -2, +2, +1, -1, -2};
    StepMasks m{};
    for (int s = 0; s < 64; s++) {
        const int f = s & 7, r = s >> 3;
        m.knight[s] = m.king[s] = m.white_pawn_origin[s] = m.black_pawn_origin[s] = 0;
        for (int i = 0; i < 8; i++) {
            const int kf = f + knight_file[i], kr = r + knight_rank[i];
            if (kf >= 0 && kf < 8 && kr >= 0 && kr < 8) m.knight[s] |= square_bit(kr * 8 + kf);
        }
        for (int df = -1; df <= 1; df++)
            for (int dr = -1; dr <= 1; dr++)
                if ((df != 0 || dr != 0) && f + df >= 0 && f + df < 8 && r + dr >= 0 && r + dr < 8)
                    m.king[s] |= square_bit((r + dr) * 8 + f + df);
        // As attacked_by_white and attacked_by_black test them: white pawns
        // only for squares above rank 2, black pawns only below rank 7.
        if (s > H2) {
            if (f != 0) m.white_pawn_origin[s] |= square_bit(s - 9);
            if (f != 7) m.white_pawn_origin[s] |= square_bit(s - 7);
        }
        if (s < A7) {
            if (f != 7) m.black_pawn_origin[s] |= square_bit(s + 9);
            if (f != 0) m.black_pawn_origin[s] |= square_bit(s + 7);
        }
    }
    return m;
}

inline constexpr StepMasks step_masks = make_step_masks();

// The squares of the lines through each square, s itself left out: where a
// rook (straight) or bishop (diagonal) can stand to attack it.
struct LineReach {
    Bitboard straight[64];
    Bitboard diagonal[64];
};

constexpr LineReach make_line_reach() {
    LineReach r{};
    for (int s = 0; s < 64; s++) {
        r.straight[s] = r.diagonal[s] = 0;
        for (int d = DIR_EAST; d <= DIR_SOUTH; d++) r.straight[s] |= line_masks.squares[s][d];
        for (int d = DIR_NORTHEAST; d <= DIR_SOUTHEAST; d++) r.diagonal[s] |= line_masks.squares[s][d];
    }
    return r;
}

inline constexpr LineReach line_reach = make_line_reach();

// The nearest occupied square of line d from s, or the line's last square when
// none is occupied (s itself for an empty line): the last square a line piece
// on s reaches in that direction.
inline int line_stop(int s, int d, Bitboard occupied) {
    const Bitboard m = (occupied & line_masks.squares[s][d]) | square_bit(line_masks.end[s][d]);
    return line_rises(d) ? lowest_square(m) : highest_square(m);
}

// The squares of each piece code, and all occupied squares, of the current board.
struct PieceSets {
    Bitboard by_code[13];  // [code + KING]: squares holding that piece code; [KING] (EMPTY) the empty squares
    Bitboard occupied;     // squares holding any piece

    Bitboard of(int code) const { return by_code[code + KING]; }
};

// The plain form of collect_piece_sets, one square at a time. A value outside
// the piece codes (only a corrupted board holds one) is left out of every
// set, so no index leaves the table, and counts as occupied.
inline void collect_piece_sets_plain(PieceSets& sets) {
    for (Bitboard& b : sets.by_code) b = 0;
    for (int s = A1; s <= H8; s++) {
        const unsigned index = static_cast<unsigned>(board[s] + KING);
        if (index < 13) sets.by_code[index] |= square_bit(s);
    }
    sets.occupied = ~sets.by_code[KING];
}

#if defined(__SSE2__)
// The same sets sixteen squares at a time: board[] packed into bytes, one
// byte comparison per piece code. Packing saturates, so a value outside the
// bytes' range cannot turn into a piece code; it matches no code, as in the
// plain form. This runs at every evaluation, where the plain loop's
// read-modify-write of the sets one square at a time cost as much as the
// rest of the evaluation.
inline void collect_piece_sets(PieceSets& sets) {
    __m128i bytes[4];  // squares 16k .. 16k + 15 in part k
    for (int k = 0; k < 4; k++) {
        const __m128i* row = reinterpret_cast<const __m128i*>(board + 16 * k);
        const __m128i low = _mm_packs_epi32(_mm_loadu_si128(row), _mm_loadu_si128(row + 1));
        const __m128i high = _mm_packs_epi32(_mm_loadu_si128(row + 2), _mm_loadu_si128(row + 3));
        bytes[k] = _mm_packs_epi16(low, high);
    }
    for (int code = -KING; code <= KING; code++) {
        const __m128i wanted = _mm_set1_epi8(static_cast<char>(code));
        Bitboard set = 0;
        for (int k = 0; k < 4; k++)
            set |= Bitboard{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes[k], wanted)))} << (16 * k);
        sets.by_code[code + KING] = set;
    }
    sets.occupied = ~sets.by_code[KING];
}
#else
inline void collect_piece_sets(PieceSets& sets) { collect_piece_sets_plain(sets); }
#endif

// The squares make_move(m) writes, under the same conditions: from and to,
// the taken pawn's square of an en-passant capture, the rook's two squares of
// castling (exact flag values, as make_move tests them).
struct WrittenSquares {
    int count;
    int square[4];
};

inline WrittenSquares squares_written_by(Move m) {
    WrittenSquares w{2, {m.from, m.to, 0, 0}};
    if ((m.flags & MOVE_CAPTURE) && (m.flags & MOVE_EN_PASSANT)) w.square[w.count++] = m.ep_square;
    if (!(m.flags & MOVE_PROMOTION_MASK) && (m.flags & MOVE_CASTLE_MASK)) {
        switch (m.flags) {
        case MOVE_CASTLE_WHITE_SHORT: w = {4, {m.from, m.to, H1, F1}}; break;
        case MOVE_CASTLE_WHITE_LONG: w = {4, {m.from, m.to, A1, D1}}; break;
        case MOVE_CASTLE_BLACK_SHORT: w = {4, {m.from, m.to, H8, F8}}; break;
        case MOVE_CASTLE_BLACK_LONG: w = {4, {m.from, m.to, A8, D8}}; break;
        default: break;
        }
    }
    return w;
}

// Brings sets collected before a move up to date with board[] after it:
// each written square leaves the set of the value it held (before) and joins
// the set of the value it holds now. A few operations instead of a pass over
// the board; the result is what collect_piece_sets gives.
inline void update_piece_sets(PieceSets& sets, const WrittenSquares& written, const int* before) {
    for (int i = 0; i < written.count; i++) {
        const int s = written.square[i];
        const unsigned old_index = static_cast<unsigned>(before[i] + KING);
        const unsigned new_index = static_cast<unsigned>(board[s] + KING);
        if (old_index < 13) sets.by_code[old_index] &= ~square_bit(s);
        if (new_index < 13) sets.by_code[new_index] |= square_bit(s);
    }
    sets.occupied = ~sets.by_code[KING];
}

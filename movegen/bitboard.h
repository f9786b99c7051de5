// SPDX-License-Identifier: GPL-3.0-or-later
// Constant square sets for the attack tests, the generators and the
// evaluation: the line masks hold exactly the squares of the geometry table
// ray (same directions, DIR_* indices).
#pragma once

#include <cstdint>
#include <type_traits>

#include "board/board.h"
#include "movegen/geometry.h"

// Lowest and highest square of a set that is not empty.
// At run time a plain bit scan: the compiler's trailing-zero count clears
// its output register first (against a false dependency on some cores),
// one instruction more on every piece and target loop.
// Elsewhere (the package builds on other processors too) the builtins.
constexpr int lowest_square(Bitboard nonempty) {
#if defined(__x86_64__)
    if (std::is_constant_evaluated()) return __builtin_ctzll(nonempty);
    Bitboard s;
    asm("bsfq %1, %0" : "=r"(s) : "rm"(nonempty) : "cc");
    return static_cast<int>(s);
#else
    return __builtin_ctzll(nonempty);
#endif
}
constexpr int highest_square(Bitboard nonempty) { return 63 ^ __builtin_clzll(nonempty); }

// Whether the processor has the population-count instruction, which the
// baseline x86-64 target does not promise: asked once, at start-up (a test
// clears it to check the portable count). Read before its initialisation
// (by another start-up initialiser) it is false, and the count takes the
// portable way.
#if defined(__x86_64__)
inline bool cpu_counts_bits = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0;
}();
#else
inline bool cpu_counts_bits = false;
#endif

// The number of squares of a set: the processor's instruction where it has
// one, otherwise by adding bit counts in ever wider fields.
inline int count_squares(Bitboard b) {
#if defined(__x86_64__)
    if (cpu_counts_bits) {
        Bitboard n;
        asm("popcntq %1, %0" : "=r"(n) : "rm"(b) : "cc");
        return static_cast<int>(n);
    }
#endif
    b = b - ((b >> 1) & 0x5555555555555555);
    b = (b & 0x3333333333333333) + ((b >> 2) & 0x3333333333333333);
    b = (b + (b >> 4)) & 0x0f0f0f0f0f0f0f0f;
    return static_cast<int>((b * 0x0101010101010101) >> 56);
}

// Lines whose squares rise from the start square (east, north, north-east,
// north-west); the others fall.
constexpr bool line_rises(int d) {
    return d == DIR_EAST || d == DIR_NORTH || d == DIR_NORTHEAST || d == DIR_NORTHWEST;
}

struct LineMasks {
    Bitboard squares[64][8];  // [square][direction]: the squares of ray[square][direction]
};

constexpr LineMasks make_line_masks() {
    constexpr int file_step[8] = {+1, 0, -1, 0, +1, -1, -1, +1};
    constexpr int rank_step[8] = {0, +1, 0, -1, +1, +1, -1, -1};
    LineMasks m{};
    for (int s = 0; s < 64; s++) {
        for (int d = 0; d < 8; d++) {
            m.squares[s][d] = 0;
            for (int f = (s & 7) + file_step[d], r = (s >> 3) + rank_step[d]; f >= 0 && f < 8 && r >= 0 && r < 8;
                 f += file_step[d], r += rank_step[d])
                m.squares[s][d] |= square_bit(r * 8 + f);
        }
    }
    return m;
}

inline constexpr LineMasks line_masks = make_line_masks();

// The pawns' steps and ranks by side ([BLACK], [WHITE]).
struct PawnSteps {
    int forward;          // one square ahead
    int toward_h;         // the capture toward the h-file
    int toward_a;         // the capture toward the a-file
    int start_rank;       // the double step starts here
    int promote_rank;     // a move from here promotes
    int en_passant_rank;  // en passant is taken from here
    int last_rank;        // a pawn here (an edited board) has no move and attacks nothing
};

inline constexpr PawnSteps pawn_steps[2] = {
    {-8, -7, -9, 6, 1, 3, 0},  // BLACK
    {+8, +9, +7, 1, 6, 4, 7},  // WHITE
};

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
        // A pawn on either back rank (an edited board) attacks nothing: on
        // its own first rank it counts for no square.
        for (int side = BLACK; side <= WHITE; side++) {
            const PawnSteps& p = pawn_steps[side];
            const int origin_rank = r - p.forward / 8;
            if (origin_rank < 1 || origin_rank > 6) continue;
            Bitboard& origins = side == WHITE ? m.white_pawn_origin[s] : m.black_pawn_origin[s];
            if (f != 0) origins |= square_bit(s - p.toward_h);
            if (f != 7) origins |= square_bit(s - p.toward_a);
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

// Lines by orientation; each one's rising and falling direction.
inline constexpr int LINE_ORIENTATIONS = 4;
inline constexpr int RANK_LINE = 0, FILE_LINE = 1;
inline constexpr int rising_direction[LINE_ORIENTATIONS] = {DIR_EAST, DIR_NORTH, DIR_NORTHEAST, DIR_NORTHWEST};
inline constexpr int falling_direction[LINE_ORIENTATIONS] = {DIR_WEST, DIR_SOUTH, DIR_SOUTHWEST, DIR_SOUTHEAST};
inline constexpr int DIAGONAL_LINES = 2;  // the first diagonal orientation

// How far a line piece reaches along a line depends only on which of the
// line's six inner squares are occupied (the two end squares are reached
// whether occupied or not). Those six bits make an index 0..63, gathered
// by a mask and a multiplication that moves them to the top six bits; bit j
// stands for the line's square on file j + 1 (ranks, diagonals) or rank
// j + 1 (files).
inline constexpr int LINE_INDEXES = 64;
inline constexpr Bitboard FILE_A_INNER = 0x0001010101010100;  // a2..a7
// Moves the bit of a2..a7 (square 8r, r = 1..6) to bit 57 + r; no two
// partial products meet, so nothing carries into the top six bits. Shifted
// right by f it does the same for file f.
inline constexpr Bitboard FILE_GATHER = (Bitboard{1} << 50) | (Bitboard{1} << 43) | (Bitboard{1} << 36) |
                                        (Bitboard{1} << 29) | (Bitboard{1} << 22) | (Bitboard{1} << 15);
// Moves a diagonal's square on file f (at most one per file) to bit 57 + f.
inline constexpr Bitboard FILE_B_GATHER = 0x0202020202020202;
inline constexpr Bitboard FILES_B_TO_G = 0x7e7e7e7e7e7e7e7e;
inline constexpr Bitboard RANK_1_INNER = 0x7e;  // b1..g1

// The mask and the multiplier of each line through each square: the rank's
// and file's inner squares (s among them when it is one), and the squares of
// each diagonal on files b..g (s left out).
struct LineGather {
    Bitboard mask;
    Bitboard gather;
};

struct LineGathers {
    LineGather line[64][LINE_ORIENTATIONS];  // [square][orientation]
};

constexpr LineGathers make_line_gathers() {
    LineGathers g{};
    for (int s = 0; s < 64; s++) {
        const int rank = s >> 3, file = s & 7;
        g.line[s][RANK_LINE] = {RANK_1_INNER << (8 * rank), Bitboard{1} << (57 - 8 * rank)};
        g.line[s][FILE_LINE] = {FILE_A_INNER << file, FILE_GATHER >> file};
        for (int o = DIAGONAL_LINES; o < LINE_ORIENTATIONS; o++)
            g.line[s][o] = {(line_masks.squares[s][rising_direction[o]] | line_masks.squares[s][falling_direction[o]]) &
                                FILES_B_TO_G,
                            FILE_B_GATHER};
    }
    return g;
}

inline constexpr LineGathers line_gathers = make_line_gathers();

constexpr int line_index(int o, int s, Bitboard occupied) {
    const LineGather& g = line_gathers.line[s][o];
    return static_cast<int>(((occupied & g.mask) * g.gather) >> 58);
}

// The square that bit j of line index of orientation o at s stands for; -1
// when a short diagonal has no square on that file.
constexpr int index_square(int o, int s, int j) {
    if (o == RANK_LINE) return (s & 56) + j + 1;
    if (o == FILE_LINE) return (j + 1) * 8 + (s & 7);
    const Bitboard line =
        line_masks.squares[s][rising_direction[o]] | line_masks.squares[s][falling_direction[o]] | square_bit(s);
    for (Bitboard b = line; b; b &= b - 1)
        if ((lowest_square(b) & 7) == j + 1) return lowest_square(b);
    return -1;
}

// The squares a line piece on s reaches along both directions of the line of
// orientation o, up to and including the first occupied square of each, by
// the line's index.
struct LineAttacks {
    Bitboard reach[LINE_ORIENTATIONS][64][LINE_INDEXES];
};

constexpr Bitboard reach_of(int s, int d, Bitboard occupied) {
    const Bitboard line = line_masks.squares[s][d];
    const Bitboard blockers = line & occupied;
    if (!blockers) return line;
    const int stop = line_rises(d) ? lowest_square(blockers) : highest_square(blockers);
    return line & ~line_masks.squares[stop][d];
}

// Filled when the program starts rather than at compile time: a constant
// table of this size would be 128 KB of the program file (which counts for
// the WebAssembly build).
inline LineAttacks make_line_attacks() {
    LineAttacks t{};
    for (int o = 0; o < LINE_ORIENTATIONS; o++) {
        for (int s = 0; s < 64; s++) {
            Bitboard index_bit[6] = {};  // the square of each bit of the index, if any
            for (int j = 0; j < 6; j++) {
                const int u = index_square(o, s, j);
                index_bit[j] = u >= 0 ? square_bit(u) : 0;
            }
            for (int index = 0; index < LINE_INDEXES; index++) {
                Bitboard occupied = 0;
                for (int j = 0; j < 6; j++)
                    if (index >> j & 1) occupied |= index_bit[j];
                t.reach[o][s][index] = reach_of(s, rising_direction[o], occupied) | reach_of(s, falling_direction[o], occupied);
            }
        }
    }
    return t;
}

inline const LineAttacks line_attacks_table = make_line_attacks();

// The squares a rook (orientations RANK_LINE, FILE_LINE) or a bishop (the two
// diagonal ones) on s reaches under occupied, first occupied squares included.
inline Bitboard straight_reach(int s, Bitboard occupied) {
    return line_attacks_table.reach[RANK_LINE][s][line_index(RANK_LINE, s, occupied)] |
           line_attacks_table.reach[FILE_LINE][s][line_index(FILE_LINE, s, occupied)];
}
inline Bitboard diagonal_reach(int s, Bitboard occupied) {
    return line_attacks_table.reach[DIAGONAL_LINES][s][line_index(DIAGONAL_LINES, s, occupied)] |
           line_attacks_table.reach[DIAGONAL_LINES + 1][s][line_index(DIAGONAL_LINES + 1, s, occupied)];
}


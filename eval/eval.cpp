// Static evaluation: material, attack control weighted by square tables, and
// in endings a king-placement term scaled by the game phase.
//
// Every call rescans the board: one pass that counts, for every square, how
// strongly each side attacks it, then one dot product per side of those
// counts with the working weights.
#include "eval/eval.h"

#include <cstdlib>

#include "board/board.h"
#include "eval/phase.h"
#include "movegen/geometry.h"

// Weights of squares attacked by White: the centre and Black's half count most.
const int white_attack_weight_base[64] = {
    1, 1, 1, 1, 1, 1, 1, 1,  // rank 1
    1, 1, 1, 1, 1, 1, 1, 1,  // rank 2
    1, 1, 2, 2, 2, 2, 1, 1,  // rank 3
    1, 2, 3, 3, 3, 3, 2, 1,  // rank 4
    1, 2, 4, 5, 5, 4, 2, 1,  // rank 5
    2, 3, 4, 5, 5, 4, 3, 2,  // rank 6
    2, 3, 5, 5, 5, 5, 3, 2,  // rank 7
    3, 4, 5, 5, 5, 5, 4, 3,  // rank 8
};

// Weights of squares attacked by Black: the White table with ranks reflected.
const int black_attack_weight_base[64] = {
    3, 4, 5, 5, 5, 5, 4, 3,  // rank 1
    2, 3, 5, 5, 5, 5, 3, 2,  // rank 2
    2, 3, 4, 5, 5, 4, 3, 2,  // rank 3
    1, 2, 4, 5, 5, 4, 2, 1,  // rank 4
    1, 2, 3, 3, 3, 3, 2, 1,  // rank 5
    1, 1, 2, 2, 2, 2, 1, 1,  // rank 6
    1, 1, 1, 1, 1, 1, 1, 1,  // rank 7
    1, 1, 1, 1, 1, 1, 1, 1,  // rank 8
};

int white_attack_weight[64];
int black_attack_weight[64];

// King placement, centre high. detect_phase tilts its corner triangles.
int king_endgame_table[64] = {
    0, 1, 1, 1, 1, 1, 1, 0,  // rank 1
    1, 2, 3, 3, 3, 3, 2, 1,  // rank 2
    1, 3, 5, 5, 5, 5, 3, 1,  // rank 3
    1, 3, 5, 6, 6, 5, 3, 1,  // rank 4
    1, 3, 5, 6, 6, 5, 3, 1,  // rank 5
    1, 3, 5, 5, 5, 5, 3, 1,  // rank 6
    1, 2, 3, 3, 3, 3, 2, 1,  // rank 7
    0, 1, 1, 1, 1, 1, 1, 0,  // rank 8
};

namespace {

// Attack increment of one attacked square, by piece kind.
constexpr int PAWN_ATTACK = 5;
constexpr int KNIGHT_ATTACK = 3;
constexpr int BISHOP_ATTACK = 3;
constexpr int ROOK_ATTACK = 3;
constexpr int QUEEN_ATTACK = 1;
constexpr int KING_ATTACK = 1;

// Material by piece kind (the piece_value entries; the king is not counted).
constexpr int PAWN_MATERIAL = 100;
constexpr int KNIGHT_MATERIAL = 324;
constexpr int BISHOP_MATERIAL = 325;
constexpr int ROOK_MATERIAL = 480;
constexpr int QUEEN_MATERIAL = 950;

constexpr int FILE_A = 0, FILE_H = 7;

// Adds inc to every square of line d from s up to and including the first
// occupied square (of either colour).
inline void add_line(int counts[64], int s, int d, int inc) {
    const int* line = ray[s][d];
    for (int i = 1; i <= line[0]; i++) {
        int t = line[i];
        counts[t] += inc;
        if (board[t] != EMPTY) break;
    }
}

// Adds inc to every square of a target list (king_targets or knight_targets entry).
inline void add_targets(int counts[64], const int* targets, int inc) {
    for (int i = 1; i <= targets[0]; i++) counts[targets[i]] += inc;
}

// Knights, bishops, rooks, queens and kings attack the same way for both
// colours; adds the attacks of one such piece kind on s, returns its material.
inline int add_piece_attacks(int counts[64], int s, int kind) {
    switch (kind) {
    case KNIGHT:
        add_targets(counts, knight_targets[s], KNIGHT_ATTACK);
        return KNIGHT_MATERIAL;
    case BISHOP:
        for (int d = DIR_NORTHEAST; d <= DIR_SOUTHEAST; d++) add_line(counts, s, d, BISHOP_ATTACK);
        return BISHOP_MATERIAL;
    case ROOK:
        for (int d = DIR_EAST; d <= DIR_SOUTH; d++) add_line(counts, s, d, ROOK_ATTACK);
        return ROOK_MATERIAL;
    case QUEEN:
        for (int d = DIR_EAST; d <= DIR_SOUTHEAST; d++) add_line(counts, s, d, QUEEN_ATTACK);
        return QUEEN_MATERIAL;
    case KING:
        add_targets(counts, king_targets[s], KING_ATTACK);
        return 0;
    default:
        return 0;  // not a piece code; contributes nothing
    }
}

// One white piece code on s: adds its attacks into counts, returns its material.
// A white pawn on rank 8 (only by position editing) has both capture squares
// off the board: it keeps its material and attacks nothing.
inline int add_white_attacks(int counts[64], int s, int piece) {
    constexpr int kind_sign = +1;               // white codes are positive
    constexpr int last_rank = 7;                // rank 8: no square in front
    constexpr int step_toward_h = 9;            // capture step toward the h-file
    constexpr int step_toward_a = 7;            // capture step toward the a-file
    int kind = kind_sign * piece;
    if (kind != PAWN) return add_piece_attacks(counts, s, kind);
    if (rank_of(s) == last_rank) return PAWN_MATERIAL;
    if (file_of(s) != FILE_H) counts[s + step_toward_h] += PAWN_ATTACK;
    if (file_of(s) != FILE_A) counts[s + step_toward_a] += PAWN_ATTACK;
    return PAWN_MATERIAL;
}

// One black piece code on s: the mirror of add_white_attacks.
// A black pawn on rank 1 likewise keeps its material and attacks nothing.
inline int add_black_attacks(int counts[64], int s, int piece) {
    constexpr int kind_sign = -1;               // black codes are negative
    constexpr int last_rank = 0;                // rank 1: no square in front
    constexpr int step_toward_h = -7;           // capture step toward the h-file
    constexpr int step_toward_a = -9;           // capture step toward the a-file
    int kind = kind_sign * piece;
    if (kind != PAWN) return add_piece_attacks(counts, s, kind);
    if (rank_of(s) == last_rank) return PAWN_MATERIAL;
    if (file_of(s) != FILE_H) counts[s + step_toward_h] += PAWN_ATTACK;
    if (file_of(s) != FILE_A) counts[s + step_toward_a] += PAWN_ATTACK;
    return PAWN_MATERIAL;
}

// Plain dot product of 64 ints; exact, so the compiler may vectorise it freely.
inline int dot64(const int* weights, const int* counts) {
    int sum = 0;
    for (int s = 0; s < 64; s++) sum += weights[s] * counts[s];
    return sum;
}

}  // namespace

int count_white_attacks(int counts[64]) {
    int material = 0;
    for (int s = A1; s <= H8; s++)
        if (board[s] > 0) material += add_white_attacks(counts, s, board[s]);
    return material;
}

int count_black_attacks(int counts[64]) {
    int material = 0;
    for (int s = A1; s <= H8; s++)
        if (board[s] < 0) material += add_black_attacks(counts, s, board[s]);
    return material;
}

int evaluate() {
    // One pass over the board fills both count arrays; it adds exactly what
    // count_white_attacks and count_black_attacks add.
    int white_counts[64] = {};
    int black_counts[64] = {};
    int white_material = 0;
    int black_material = 0;
    for (int s = A1; s <= H8; s++) {
        int piece = board[s];
        if (piece > 0) white_material += add_white_attacks(white_counts, s, piece);
        else if (piece < 0) black_material += add_black_attacks(black_counts, s, piece);
    }

    int white_control = dot64(white_attack_weight, white_counts);
    int black_control = dot64(black_attack_weight, black_counts);

    int king_factor = 5 * game_phase * game_phase;
    int white_king = king_factor * king_endgame_table[king_square[WHITE]];
    int black_king = king_factor * king_endgame_table[king_square[BLACK]];

    int score = (white_material - black_material) + (white_control + white_king) -
                (black_control + black_king);
    return side_to_move == WHITE ? score : -score;
}

void init_eval_weights(int n) {
    for (int s = A1; s <= H8; s++) {
        white_attack_weight[s] = white_attack_weight_base[s];
        black_attack_weight[s] = black_attack_weight_base[s];
    }
    // Each bump raises one square for White and the same square seen from
    // Black's side (same file, mirrored rank), so the tables stay reflections.
    // The cap keeps the sums of evaluate inside an int whatever the count: a
    // full board adds up a few thousand increments per side, times the cap.
    for (int i = 0; i < n; i++) {
        int s = std::rand() % 64;
        int mirrored = (7 - rank_of(s)) * 8 + file_of(s);
        if (white_attack_weight[s] < MAX_ATTACK_WEIGHT) white_attack_weight[s]++;
        if (black_attack_weight[mirrored] < MAX_ATTACK_WEIGHT) black_attack_weight[mirrored]++;
    }
}

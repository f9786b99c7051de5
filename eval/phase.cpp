// SPDX-License-Identifier: GPL-3.0-or-later
// Game phase by the pieces on the board, and the mating-corner tilt of the
// king table for king, knight and bishop against a lone king.
#include "eval/phase.h"

#include "board/board.h"
#include "eval/eval.h"


// The six-square corner triangles at a1 and at h8.
const int corner_squares_a[12] = {A1, B1, C1, A2, B2, A3, H6, G7, H7, F8, G8, H8};
// The six-square corner triangles at h1 and at a8.
const int corner_squares_b[12] = {F1, G1, H1, G2, H2, H3, A6, A7, B7, A8, B8, C8};

namespace {

// Piece material of either side above a queen's: middle game, no king term.
constexpr int MIDDLE_GAME_MATERIAL = piece_value[QUEEN];
// One knight plus one bishop; no other set of pieces sums to it.
constexpr int KNIGHT_AND_BISHOP = piece_value[KNIGHT] + piece_value[BISHOP];
// Tilt added to the a1/h8 triangles (and taken from the h1/a8 triangles) when
// the lowered corners are to be the light ones, h1 and a8.
constexpr int TILT = 4;
// Tilts stack with every new entry into phase 3 and are never undone, so a
// long run of new games or edits could push the king term toward mate scores
// and eventually overflow. Every entry stays within this bound: the king term
// is then at most 45 * 2 * KING_TABLE_LIMIT, far below MATE_THRESHOLD, while a
// real game (a few entries at most) never reaches it.
constexpr int KING_TABLE_LIMIT = 100;

int bounded_king_value(int v) { return v > KING_TABLE_LIMIT ? KING_TABLE_LIMIT : v < -KING_TABLE_LIMIT ? -KING_TABLE_LIMIT : v; }

// Light squares: file + rank odd (a1 is dark, h1 and a8 are light).
bool is_light_square(int s) { return (file_of(s) + rank_of(s)) % 2 == 1; }

// Sign of the tilt for a bishop on s. The lone king is driven into the
// lowered triangles, and only a corner of the bishop's own colour can be
// mated in: a light-square bishop lowers the light corners h1 and a8 (+4),
// a dark-square bishop the dark corners a1 and h8 (-4).
int tilt_for_bishop(int s) { return is_light_square(s) ? +TILT : -TILT; }

}  // namespace

// The mating corners count only without a pawn of either colour on the
// board; with any pawn left the position stays in phase 1 (or 0), where the
// pawns rather than the mating corners matter.
int detect_phase() {
    int white_material = 0;
    int black_material = 0;
    int pawns = 0;
    int white_bishop = -1;
    int black_bishop = -1;
    for (int s = A1; s <= H8; s++) {
        int piece = pos.board[s];
        if (piece == PAWN || piece == -PAWN) pawns++;
        if (piece == BISHOP) white_bishop = s;
        if (piece == -BISHOP) black_bishop = s;
        if (piece >= KNIGHT && piece <= QUEEN) white_material += piece_value[piece];
        if (piece <= -KNIGHT && piece >= -QUEEN) black_material -= piece_value[piece];
    }
    const bool pawnless = pawns == 0;

    if (white_material > MIDDLE_GAME_MATERIAL) return PHASE_MIDDLE_GAME;
    if (black_material > MIDDLE_GAME_MATERIAL) return PHASE_MIDDLE_GAME;

    bool white_mates = white_material == KNIGHT_AND_BISHOP && black_material == 0 && pawnless;
    bool black_mates = black_material == KNIGHT_AND_BISHOP && white_material == 0 && pawnless;
    if (!white_mates && !black_mates) return pawnless ? PHASE_PAWNLESS : PHASE_ENDING;

    // Phase 3: tilt the king table once per entry, toward the corners of the
    // mating side's bishop colour (the Black case follows Black's bishop the
    // same way the White case follows White's). The material sum guarantees
    // that side has exactly one bishop, so the square is always found.
    if (evaluation.game_phase == PHASE_MATING) return PHASE_MATING;
    int sign = tilt_for_bishop(white_mates ? white_bishop : black_bishop);
    for (int i = 0; i < 12; i++) {
        int a = corner_squares_a[i], b = corner_squares_b[i];
        evaluation.king_endgame_table[a] = bounded_king_value(evaluation.king_endgame_table[a] + sign);
        evaluation.king_endgame_table[b] = bounded_king_value(evaluation.king_endgame_table[b] - sign);
    }
    return PHASE_MATING;
}

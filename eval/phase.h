// SPDX-License-Identifier: GPL-3.0-or-later
// Game phase (0..3) and the mating-corner tilt of the king table.
#pragma once

#include "eval/eval.h"

// Game phases; the king-placement term grows with 5 * phase^2.
constexpr int PHASE_MIDDLE_GAME = 0;  // either side has more than a queen's worth of pieces
constexpr int PHASE_ENDING = 1;       // an ending with pawns
constexpr int PHASE_PAWNLESS = 2;     // an ending without pawns
constexpr int PHASE_MATING = 3;       // king, knight and bishop against a lone king

extern const int corner_squares_a[12]; // the corner triangles at a1 and h8
extern const int corner_squares_b[12]; // the corner triangles at h1 and a8

// Classifies the current board; on entry into PHASE_MATING tilts evaluation.king_endgame_table.
// Callers store the result in evaluation.game_phase at once.
int detect_phase();

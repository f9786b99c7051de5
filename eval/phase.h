// Game phase (0..3) and the mating-corner tilt of the king table.
#pragma once

extern int game_phase;                 // phase of the last detect_phase call; king-term factor 5 * phase^2
extern const int corner_squares_a[12]; // the corner triangles at a1 and h8
extern const int corner_squares_b[12]; // the corner triangles at h1 and a8

// Classifies the current board; on entry into phase 3 tilts king_endgame_table.
// Callers store the result in game_phase at once.
int detect_phase();

// Is a square attacked by the pieces of one colour on the current board?
#pragma once

// First occupied square along ray[square][direction]: 1 when it holds a or b,
// or k when it is the nearest square of the line.
int scan_ray(int square, int direction, int slider_a, int slider_b, int king);
int attacked_by_white(int square);
int attacked_by_black(int square);
// Attacked by the opponent of side (WHITE asks attacked_by_black).
int is_attacked(int square, int side);

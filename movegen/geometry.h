// SPDX-License-Identifier: GPL-3.0-or-later
// Precomputed board geometry: the lines of movement from every square and the
// king and knight targets. Filled once at start-up, read-only afterwards; the
// order of the entries is the order in which moves are generated.
#pragma once

constexpr int DIR_EAST = 0, DIR_NORTH = 1, DIR_WEST = 2, DIR_SOUTH = 3;
constexpr int DIR_NORTHEAST = 4, DIR_NORTHWEST = 5, DIR_SOUTHWEST = 6, DIR_SOUTHEAST = 7;

extern int ray[64][8][9];           // [square][direction]: slot 0 the count, slots 1.. the squares nearest first
extern int king_targets[64][9];     // slot 0 the count, then the king steps in their fixed order
extern int knight_targets[64][9];   // slot 0 the count, then the knight jumps in their fixed order

void init_knight_targets();
void init_king_targets();
void init_rays();

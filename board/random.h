// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's pseudo-random generator: the additive-feedback generator of
// degree 31 that the GNU C library's rand() uses, reproduced so that the
// position keys (and with them every search) are the same whatever C library
// the engine is linked with. One generator serves the key fill (seeded with
// 0), the book choice and the evaluation noise (seeded from the clock at each
// engine turn).
//
// Seeding: word 0 is the seed (1 for a seed of 0), words 1..30 follow from it
// by x * 16807 mod (2^31 - 1); the first 310 outputs are discarded. Each
// output adds the word three places back to the word 31 places back (wrapping
// 32-bit) and yields the sum without its lowest bit, 0 .. 2^31 - 1.
#pragma once

#include <cstdint>

constexpr int RANDOM_MAX = 0x7FFFFFFF;  // the largest value next_random gives

// Starts the sequence of seed, as srand(seed) does.
void seed_random(unsigned seed);
// The next value of the sequence, 0 .. RANDOM_MAX, as rand() gives it.
int next_random();

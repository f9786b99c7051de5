// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/random.h"

namespace {

constexpr int DEGREE = 31;     // words of state
constexpr int SEPARATION = 3;  // the second tap, this many words after the first
constexpr int DISCARDED = 10 * DEGREE;
constexpr int32_t MODULUS = 2147483647;  // 2^31 - 1, of the seeding sequence
constexpr int32_t MULTIPLIER = 16807;
// Schrage's factorisation of the modulus: MODULUS = MULTIPLIER * QUOTIENT + REMAINDER.
constexpr int32_t QUOTIENT = MODULUS / MULTIPLIER;   // 127773
constexpr int32_t REMAINDER = MODULUS % MULTIPLIER;  // 2836

// The state as a ring of the last 31 sums: front is the one 31 outputs back,
// which the next output replaces, rear the one 3 outputs back. A first draw
// before any seeding seeds with 1, as the C library's initial state is.
struct RandomState {
    uint32_t word[DEGREE];
    int front, rear;
    bool seeded;
};
RandomState state;

}  // namespace

void seed_random(unsigned seed) {
    if (seed == 0) seed = 1;
    state.word[0] = seed;
    // The seed as a signed 32-bit word, as the C library takes it; Schrage's
    // method keeps 16807 * x mod (2^31 - 1) within 32 bits (a negative word
    // from a seed of 2^31 or more gives what the C library gives).
    int32_t x = static_cast<int32_t>(seed);
    for (int i = 1; i < DEGREE; i++) {
        const int32_t hi = x / QUOTIENT;
        const int32_t lo = x % QUOTIENT;
        x = MULTIPLIER * lo - REMAINDER * hi;
        if (x < 0) x += MODULUS;
        state.word[i] = static_cast<uint32_t>(x);
    }
    state.front = SEPARATION;
    state.rear = 0;
    state.seeded = true;
    for (int i = 0; i < DISCARDED; i++) next_random();
}

int next_random() {
    if (!state.seeded) seed_random(1);
    const uint32_t sum = state.word[state.front] + state.word[state.rear];
    state.word[state.front] = sum;
    state.front = state.front + 1 == DEGREE ? 0 : state.front + 1;
    state.rear = state.rear + 1 == DEGREE ? 0 : state.rear + 1;
    return static_cast<int>(sum >> 1);
}

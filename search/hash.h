// SPDX-License-Identifier: GPL-3.0-or-later
// The two transposition tables (one per side to move), and the drawing of
// the position keys (board/board.h keeps them).
#pragma once

#include <cstdint>

#include "board/board.h"

constexpr int HASH_LOWER = 1, HASH_UPPER = 2, HASH_EXACT = 4;

struct HashEntry {
    uint64_t key;        // full key of the position stored
    int16_t score;       // side to move's view; exact mate scores rebased
    int8_t depth;        // remaining depth searched; -127 in a cleared entry
    uint8_t bound;       // HASH_LOWER, HASH_UPPER or HASH_EXACT
    Move move;           // best move found at the node
    uint8_t has_move;    // 1: move may be tried first at the node; 0: it is not to be used
};
static_assert(sizeof(HashEntry) == 24, "a hash entry is 24 bytes");

// The two tables, one per side to move.
struct HashTables {
    HashEntry* hash_table[2];  // [side to move]; allocated once by init_hash
    uint32_t hash_mask;        // entries per table minus one
    uint32_t capacity;         // entries each table can hold as allocated (0 before the first allocation)
};
extern HashTables hash;

uint64_t random64();
// Bytes a request counts for each cell: twice an entry's size, as if the two
// tables held a cell each.
constexpr uint32_t REQUEST_BYTES_PER_CELL = 2 * sizeof(HashEntry);
// Cells of both tables together for a memory request in bytes: the first
// power of two b from 2 up with REQUEST_BYTES_PER_CELL * b >= request
// (unsigned 32-bit arithmetic).
uint32_t hash_cells_for_request(uint32_t request);
// Fills the key tables (seeded with 0), sizes both tables for a memory
// request of request_bytes, allocates and clears them and reports them on
// standard error; 0 when memory is lacking.
int init_hash(int64_t request_bytes);
// HASH_LOWER, HASH_UPPER or HASH_EXACT when the entry for key settles the
// node at depth (narrowing *alpha or *beta to its score), else 0. With
// HASH_EXACT, *has_move and *move get the entry's has_move and move.
int probe_hash(uint64_t key, int depth, int side, int* alpha, int* beta, int* has_move, Move* move);
// Asks the processor to fetch the entry probe_hash(key, ..., side, ...) will
// read, so that the read overlaps the node's work before the probe; changes
// nothing else.
inline void prefetch_hash(uint64_t key, int side) {
    if (const HashEntry* table = hash.hash_table[side]) __builtin_prefetch(table + (key & hash.hash_mask));
}
// Stores the node's result. move_count is the number of moves generated at
// the node; move is marked usable when its low eight bits are not all 0 (a
// node without moves has none; one with 256 keeps none either).
void store_hash(uint64_t key, int depth, int side, int score, int bound, int move_count, Move move);
void age_hash();

// SPDX-License-Identifier: GPL-3.0-or-later
// The two directly mapped transposition tables and the drawing of the
// position keys.
#include "search/hash.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/random.h"
#include "search/search.h"

HashTables hash;

// Candidate sizes tried before giving up on the request.
constexpr int SIZE_TRIES = 999;
constexpr int HASH_ENTRY_BYTES = static_cast<int>(sizeof(HashEntry));
// Every byte of a cleared entry: depth -127 and a bound that matches no type.
constexpr int CLEARED_BYTE = 0x81;
// The start-up line reports the memory of one table in units of 512 bytes,
// labelled kb.
constexpr int REPORTED_UNIT_SHIFT = 9;

namespace {

inline uint32_t rotate_left(uint32_t v) { return (v << 1) | (v >> 31); }

// Mate scores are kept relative to the node that stores them, so that a mate
// found k plies below one node reads back as k plies below another.
inline int rebase_for_store(int score) {
    if (score > MATE_THRESHOLD) return score + (search_ply - 1);
    if (score < -MATE_THRESHOLD) return score - (search_ply - 1);
    return score;
}

inline int rebase_for_probe(int score) {
    if (score > MATE_THRESHOLD) return score - (search_ply - 1);
    if (score < -MATE_THRESHOLD) return score + (search_ply - 1);
    return score;
}

}  // namespace

uint64_t random64() {
    uint64_t v = static_cast<uint64_t>(next_random());
    for (int k = 2; k <= 8; k++) v = v * 256 + static_cast<uint64_t>(next_random());
    return v;
}

uint32_t hash_cells_for_request(uint32_t request) {
    uint32_t b = 2;
    for (int tries = 1; REQUEST_BYTES_PER_CELL * b < request; tries++) {
        if (tries == SIZE_TRIES) break;  // keep the last value tried
        b = rotate_left(b);
    }
    return b;
}

int init_hash(int64_t request_bytes) {
    seed_random(0);
    for (int s = 0; s < 64; s++)
        for (int p = 0; p < ZOBRIST_PIECE_SLOTS; p++) position_keys.zobrist_piece[s][p] = random64();
    for (uint64_t& k : position_keys.zobrist_ep) k = random64();
    // The sixteen words without castled bits first, then the rest.
    for (uint64_t& k : position_keys.zobrist_castle) k = random64();

    const uint32_t cells = hash_cells_for_request(static_cast<uint32_t>(request_bytes));
    const uint32_t per_table = cells / 2;

    // A table is allocated once; only a later, larger request (tools and
    // tests set up the engine more than once) replaces it by a bigger one.
    // The search itself never allocates.
    if (hash.hash_table[WHITE] == nullptr || hash.hash_table[BLACK] == nullptr || per_table > hash.capacity) {
        for (int side = 0; side < 2; side++) {
            if (hash.hash_table[side] != nullptr && per_table <= hash.capacity) continue;
            std::free(hash.hash_table[side]);
            hash.hash_table[side] = static_cast<HashEntry*>(std::malloc(size_t{per_table} * sizeof(HashEntry)));
            if (hash.hash_table[side] == nullptr) {
                std::fputs(" Not enough memory for hash \n", stderr);
                for (HashEntry*& table : hash.hash_table) {
                    std::free(table);
                    table = nullptr;
                }
                hash.capacity = 0;
                hash.hash_mask = 0;
                return 0;
            }
        }
        hash.capacity = per_table;
    }
    hash.hash_mask = per_table - 1;

    const size_t table_bytes = size_t{per_table} * sizeof(HashEntry);
    std::memset(hash.hash_table[WHITE], CLEARED_BYTE, table_bytes);
    std::memset(hash.hash_table[BLACK], CLEARED_BYTE, table_bytes);

    std::fprintf(stderr, " allocated %ld hash cells\n           %ld kb of memory (%ld bytes each cell)\n",
                 static_cast<long>(cells), static_cast<long>(table_bytes >> REPORTED_UNIT_SHIFT),
                 static_cast<long>(HASH_ENTRY_BYTES));
    return 1;
}

int probe_hash(uint64_t key, int depth, int side, int* alpha, int* beta, int* has_move, Move* move) {
    const HashEntry& e = hash.hash_table[side][key & hash.hash_mask];
    if (e.key != key || e.depth < depth) return 0;
    switch (e.bound) {
    case HASH_LOWER:
        if (e.score < *beta) return 0;
        *beta = e.score;
        return HASH_LOWER;
    case HASH_UPPER:
        if (e.score > *alpha) return 0;
        *alpha = e.score;
        return HASH_UPPER;
    case HASH_EXACT:
        if (e.score >= *alpha) *alpha = rebase_for_probe(e.score);
        *has_move = e.has_move;
        *move = e.move;
        return HASH_EXACT;
    default:
        return 0;
    }
}

void store_hash(uint64_t key, int depth, int side, int score, int bound, int move_count, Move move) {
    HashEntry& e = hash.hash_table[side][key & hash.hash_mask];
    if (depth < e.depth) return;
    if (depth == e.depth && bound != HASH_LOWER) return;
    if (bound == HASH_EXACT) score = rebase_for_store(score);
    e.move = move;
    e.has_move = (move_count & 0xFF) != 0;
    e.bound = static_cast<uint8_t>(bound);
    e.key = key;
    e.score = static_cast<int16_t>(score);
    e.depth = static_cast<int8_t>(depth);
}

void age_hash() {
    for (HashEntry* table : hash.hash_table) {
        if (table == nullptr) continue;
        for (uint32_t i = 0; i <= hash.hash_mask; i++)
            if (table[i].depth > 0) table[i].depth--;
    }
}

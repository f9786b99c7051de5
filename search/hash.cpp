// SPDX-License-Identifier: GPL-3.0-or-later
// Position keys and the two directly mapped transposition tables.
#include "search/hash.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/random.h"
#include "driver/options.h"
#include "search/search.h"

uint64_t zobrist_piece[64][ZOBRIST_ROW_KEYS];
uint64_t zobrist_ep[10];
uint64_t zobrist_castle[CASTLE_WORD_KEYS];
HashEntry* hash_table[2];
uint32_t hash_mask;

// Entries each table can hold as allocated (0 before the first allocation).
static uint32_t hash_capacity;

// Candidate sizes tried before giving up on the request.
constexpr int SIZE_TRIES = 999;
constexpr int HASH_ENTRY_BYTES = static_cast<int>(sizeof(HashEntry));
// Every byte of a cleared entry: depth -127 and a bound that matches no type.
constexpr int CLEARED_BYTE = 0x81;
// The start-up line reports the memory of one table in units of 512 bytes,
// labelled kb.
constexpr int REPORTED_UNIT_SHIFT = 9;

namespace {

inline const uint64_t& piece_key(int square, int piece) {
    assert(square >= 0 && square < 64 && piece >= -KING && piece <= KING);
    return zobrist_piece[square][code_index(piece)];
}

// Castle words only ever hold the six castle bits, so the mask changes
// nothing; it keeps the read inside the key table whatever the word holds.
inline uint64_t castle_key(int word) { return zobrist_castle[word & (CASTLE_WORD_KEYS - 1)]; }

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

int init_hash() {
    seed_random(0);
    for (int s = 0; s < 64; s++)
        for (int p = 0; p < ZOBRIST_PIECE_SLOTS; p++) zobrist_piece[s][p] = random64();
    for (uint64_t& k : zobrist_ep) k = random64();
    // The sixteen words without castled bits first, then the rest.
    for (uint64_t& k : zobrist_castle) k = random64();

    const uint32_t cells = hash_cells_for_request(static_cast<uint32_t>(hash_bytes));
    const uint32_t per_table = cells / 2;

    // A table is allocated once; only a later, larger request (tools and
    // tests set up the engine more than once) replaces it by a bigger one.
    // The search itself never allocates.
    if (hash_table[WHITE] == nullptr || hash_table[BLACK] == nullptr || per_table > hash_capacity) {
        for (int side = 0; side < 2; side++) {
            if (hash_table[side] != nullptr && per_table <= hash_capacity) continue;
            std::free(hash_table[side]);
            hash_table[side] = static_cast<HashEntry*>(std::malloc(size_t{per_table} * sizeof(HashEntry)));
            if (hash_table[side] == nullptr) {
                std::fputs(" Not enough memory for hash \n", stderr);
                for (HashEntry*& table : hash_table) {
                    std::free(table);
                    table = nullptr;
                }
                hash_capacity = 0;
                hash_mask = 0;
                return 0;
            }
        }
        hash_capacity = per_table;
    }
    hash_mask = per_table - 1;

    const size_t table_bytes = size_t{per_table} * sizeof(HashEntry);
    std::memset(hash_table[WHITE], CLEARED_BYTE, table_bytes);
    std::memset(hash_table[BLACK], CLEARED_BYTE, table_bytes);

    std::fprintf(stderr, " allocated %ld hash cells\n           %ld kb of memory (%ld bytes each cell)\n",
                 static_cast<long>(cells), static_cast<long>(table_bytes >> REPORTED_UNIT_SHIFT),
                 static_cast<long>(HASH_ENTRY_BYTES));
    return 1;
}

uint64_t compute_position_key() {
    const int n = game_ply;
    uint64_t key;
    if (n == 0) {
        key = 0;
        for (int s = 0; s < 64; s++)
            if (board[s] != EMPTY) key ^= piece_key(s, board[s]);
        const Move& previous = move_history[-1];
        if (previous.flags & MOVE_DOUBLE_PUSH) key ^= zobrist_ep[file_of(previous.to)];
        key ^= castle_key(castle_word[0]);
    } else {
        // Folds the move just made into the previous key: the keys of its two
        // squares as they are now and as they were before the move. Nothing
        // is taken out, so castle and file keys accumulate along the game.
        const Move& m = move_history[n - 1];
        key = key_history[n - 1];
        key ^= piece_key(m.from, board[m.from]);
        key ^= piece_key(m.to, board[m.to]);
        key ^= piece_key(m.from, m.piece);
        key ^= piece_key(m.to, m.captured);
        if (m.flags & MOVE_DOUBLE_PUSH) key ^= zobrist_ep[file_of(m.to)];
        key ^= castle_key(castle_word[n]);
    }
    return key;
}

uint64_t position_key() {
    const uint64_t key = compute_position_key();
    key_history[game_ply] = key;
    return key;
}

void record_position_keys() {
    static Move moves[HISTORY_SIZE];  // the game's moves while they are taken back
    const int n = game_ply;
    for (int i = n - 1; i >= 0; i--) {
        moves[i] = move_history[i];
        unmake_move();
    }
    for (int i = 0; i < n; i++) {
        position_key();
        make_move(moves[i]);
    }
    position_key();
}

void make_move_recorded(Move m) {
    position_key();
    make_move(m);
    position_key();
}

int probe_hash(uint64_t key, int depth, int side, int* alpha, int* beta, int* has_move, Move* move) {
    const HashEntry& e = hash_table[side][key & hash_mask];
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
    HashEntry& e = hash_table[side][key & hash_mask];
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
    for (HashEntry* table : hash_table) {
        if (table == nullptr) continue;
        for (uint32_t i = 0; i <= hash_mask; i++)
            if (table[i].depth > 0) table[i].depth--;
    }
}

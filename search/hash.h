// SPDX-License-Identifier: GPL-3.0-or-later
// Position keys and the two transposition tables (one per side to move).
#pragma once

#include <cstdint>

#include "board/board.h"

constexpr int HASH_LOWER = 1, HASH_UPPER = 2, HASH_EXACT = 4;

// Every castle word value 0..63 has a key of its own.
constexpr int CASTLE_WORD_KEYS = 64;

// Keys drawn per square: one per piece code and one more, never read (the
// order of the draws fixes every key).
constexpr int ZOBRIST_PIECE_SLOTS = PIECE_CODES + 1;
// A row holds its square's draws and is padded to sixteen keys (0, never
// read), so that the key of a square and code is found by a shift.
constexpr int ZOBRIST_ROW_KEYS = 16;
static_assert(ZOBRIST_PIECE_SLOTS <= ZOBRIST_ROW_KEYS, "a row holds the keys drawn for its square");
extern uint64_t zobrist_piece[64][ZOBRIST_ROW_KEYS];   // [square][code_index(code)]
extern uint64_t zobrist_ep[10];          // by file of a double push's destination (0..7 read)
extern uint64_t zobrist_castle[CASTLE_WORD_KEYS];  // by castle word

struct HashEntry {
    uint64_t key;        // full key of the position stored
    int16_t score;       // side to move's view; exact mate scores rebased
    int8_t depth;        // remaining depth searched; -127 in a cleared entry
    uint8_t bound;       // HASH_LOWER, HASH_UPPER or HASH_EXACT
    Move move;           // best move found at the node
    uint8_t has_move;    // 1: move may be tried first at the node; 0: it is not to be used
};
static_assert(sizeof(HashEntry) == 24, "a hash entry is 24 bytes");

extern HashEntry* hash_table[2];  // [side to move]; allocated once by init_hash
extern uint32_t hash_mask;        // entries per table minus one

uint64_t random64();
// Bytes a request counts for each cell: twice an entry's size, as if the two
// tables held a cell each.
constexpr uint32_t REQUEST_BYTES_PER_CELL = 2 * sizeof(HashEntry);
// Cells of both tables together for a memory request in bytes: the first
// power of two b from 2 up with REQUEST_BYTES_PER_CELL * b >= request
// (unsigned 32-bit arithmetic).
uint32_t hash_cells_for_request(uint32_t request);
// Fills the key tables (seeded with 0), sizes, allocates and clears both
// tables and reports them on standard error; 0 when memory is lacking.
int init_hash();
// The key of the current position, built from the key recorded for the ply
// before and the move made since (from the board alone at ply 0). Writes
// nothing.
uint64_t compute_position_key();
// compute_position_key(), recorded in key_history[game_ply].
uint64_t position_key();
// Records the key of every position of the game since its set-up
// (key_history[0 .. game_ply]) by taking the moves back and making them
// again: for a history made with make_move alone, such as the double push a
// loaded FEN's en-passant square becomes.
void record_position_keys();
// Records the key of the current position, makes m and records the key of
// the position it leads to: a game move made this way keeps the chain of
// recorded keys whole.
void make_move_recorded(Move m);
// HASH_LOWER, HASH_UPPER or HASH_EXACT when the entry for key settles the
// node at depth (narrowing *alpha or *beta to its score), else 0. With
// HASH_EXACT, *has_move and *move get the entry's has_move and move.
int probe_hash(uint64_t key, int depth, int side, int* alpha, int* beta, int* has_move, Move* move);
// Asks the processor to fetch the entry probe_hash(key, ..., side, ...) will
// read, so that the read overlaps the node's work before the probe; changes
// nothing else.
inline void prefetch_hash(uint64_t key, int side) {
    if (const HashEntry* table = hash_table[side]) __builtin_prefetch(table + (key & hash_mask));
}
// Stores the node's result. move_count is the number of moves generated at
// the node; move is marked usable when its low eight bits are not all 0 (a
// node without moves has none; one with 256 keeps none either).
void store_hash(uint64_t key, int depth, int side, int score, int bound, int move_count, Move move);
void age_hash();

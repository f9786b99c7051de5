// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "search/hash.h"
uint64_t zobrist_piece[64][14]; uint64_t zobrist_ep[10]; uint64_t zobrist_castle[CASTLE_WORD_KEYS]; HashEntry* hash_table[2]; uint32_t hash_mask;
uint64_t random64() { return 0; } int init_hash() { return 1; } uint64_t position_key() { return 0; }
int probe_hash(uint64_t, int, int, int*, int*, int*) { return 0; } void store_hash(uint64_t, int, int, int, int, int, Move) {} void age_hash() {}

// SPDX-License-Identifier: GPL-3.0-or-later
// Position keys and the transposition table: sizing, start-up lines, key
// equality along move sequences, probe and store rules, mate rebasing, ageing.
#include <cstring>
#include <string>

#include "search_test_util.h"

using namespace search_test;

namespace {

// Runs init_hash for a request and returns its standard-error text.
std::string init_hash_for(int64_t request, int* ok) {
    settings.hash_bytes = request;
    testing::internal::CaptureStderr();
    *ok = init_hash(settings.hash_bytes);
    return testing::internal::GetCapturedStderr();
}

class HashTableTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        int ok = 0;
        init_hash_for(TEST_HASH_BYTES, &ok);
        ASSERT_EQ(ok, 1);
        search_ply = 0;
        pv_length[search_ply + 1] = search_ply + 1;
    }
    void TearDown() override {
        int ok = 0;
        init_hash_for(TEST_HASH_BYTES, &ok);
        EngineFixture::TearDown();
    }
};

const Move SOME_MOVE{G1, F3, KNIGHT, 0, 0, 0, 0};
const Move OTHER_MOVE{B1, C3, KNIGHT, 0, 0, 0, 0};

struct ProbeResult {
    int hit, alpha, beta, has_move;
    Move move;
};

ProbeResult probe(uint64_t key, int depth, int alpha, int beta, int side = WHITE) {
    ProbeResult r{0, alpha, beta, -1, Move{}};
    r.hit = probe_hash(key, depth, side, &r.alpha, &r.beta, &r.has_move, &r.move);
    return r;
}

}  // namespace

TEST(HashSizing, CellsForRequests) {
    struct Case {
        uint32_t request, cells;
    };
    const Case cases[] = {
        {4194304, 131072},      // the default: 65536 entries per table
        {1, 2},                 // the smallest request: one entry per table
        {96, 2},                // 48 * 2: still one entry per table
        {97, 4},
        {48 * 1024, 1024},      // exactly 48 * b gives b, not 2b
        {48 * 1024 + 1, 2048},
        {1073741824, 33554432}, // the largest request the options allow
        {0xFFFFFFFFu, 128},     // nothing qualifies: the last size tried
    };
    for (const Case& c : cases) EXPECT_EQ(hash_cells_for_request(c.request), c.cells) << c.request;
}

TEST_F(HashTableTest, DefaultRequestReportsAndClearsTables) {
    int ok = 0;
    const std::string err = init_hash_for(4194304, &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(err, " allocated 131072 hash cells\n           3072 kb of memory (24 bytes each cell)\n");
    EXPECT_EQ(hash.hash_mask, 65535u);
    for (int side : {WHITE, BLACK}) {
        for (uint32_t i : {0u, 1u, 40000u, 65535u}) {
            const HashEntry& e = hash.hash_table[side][i];
            EXPECT_EQ(e.depth, -127);
            EXPECT_NE(e.bound, HASH_LOWER);
            EXPECT_NE(e.bound, HASH_UPPER);
            EXPECT_NE(e.bound, HASH_EXACT);
            EXPECT_EQ(e.key, 0x8181818181818181ULL);
        }
    }
}

TEST_F(HashTableTest, SmallAndGrowingRequests) {
    int ok = 0;
    EXPECT_EQ(init_hash_for(96, &ok), " allocated 2 hash cells\n           0 kb of memory (24 bytes each cell)\n");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(hash.hash_mask, 0u);
    // Every key shares the one entry.
    store_hash(0x1234, 3, WHITE, 10, HASH_EXACT, 1, SOME_MOVE);
    EXPECT_EQ(hash.hash_table[WHITE][0].key, 0x1234u);

    // A larger request after a smaller one gets tables of the larger size:
    // the last entry of each is writable (checked under the address sanitizer).
    EXPECT_EQ(init_hash_for(48 * 4096, &ok),
              " allocated 4096 hash cells\n           96 kb of memory (24 bytes each cell)\n");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(hash.hash_mask, 2047u);
    store_hash(2047, 3, BLACK, 10, HASH_EXACT, 1, SOME_MOVE);
    EXPECT_EQ(hash.hash_table[BLACK][2047].key, 2047u);
    EXPECT_EQ(hash.hash_table[BLACK][2046].depth, -127);
}

TEST_F(HashTableTest, KeysAreTheSameOnEveryInitialisation) {
    const uint64_t piece = position_keys.zobrist_piece[E4][KING + 6];
    const uint64_t castle = position_keys.zobrist_castle[63];
    const uint64_t ep = position_keys.zobrist_ep[7];
    int ok = 0;
    init_hash_for(TEST_HASH_BYTES, &ok);
    EXPECT_EQ(position_keys.zobrist_piece[E4][KING + 6], piece);
    EXPECT_EQ(position_keys.zobrist_castle[63], castle);
    EXPECT_EQ(position_keys.zobrist_ep[7], ep);
    // Every castle word has a key of its own.
    for (int a = 0; a < CASTLE_WORD_KEYS; a++)
        for (int b = a + 1; b < CASTLE_WORD_KEYS; b++) EXPECT_NE(position_keys.zobrist_castle[a], position_keys.zobrist_castle[b]);
}

TEST_F(HashTableTest, ProbeMissesOnOtherKeyDeeperRequestOrClearedEntry) {
    EXPECT_EQ(probe(0x500, 0, -30000, 30000).hit, 0);  // cleared entry
    store_hash(0x500, 4, WHITE, 50, HASH_EXACT, 3, SOME_MOVE);
    EXPECT_EQ(probe(0x500, 4, -100, 100).hit, HASH_EXACT);
    EXPECT_EQ(probe(0x500, 5, -100, 100).hit, 0);           // deeper request
    EXPECT_EQ(probe(0x500 + 65536, 1, -100, 100).hit, 0);   // same slot, other key
    EXPECT_EQ(probe(0x500, 4, -100, 100, BLACK).hit, 0);    // other side's table
}

TEST_F(HashTableTest, BoundsNarrowTheWindow) {
    // Lower bound: a hit only at or above beta, which becomes the stored score.
    store_hash(0x10, 6, WHITE, 120, HASH_LOWER, 5, SOME_MOVE);
    ProbeResult r = probe(0x10, 6, 0, 100);
    EXPECT_EQ(r.hit, HASH_LOWER);
    EXPECT_EQ(r.beta, 120);
    EXPECT_EQ(r.alpha, 0);
    r = probe(0x10, 6, 0, 121);
    EXPECT_EQ(r.hit, 0);
    EXPECT_EQ(r.beta, 121);

    // Upper bound: a hit only at or below alpha, which becomes the stored score.
    store_hash(0x11, 6, WHITE, -120, HASH_UPPER, 5, SOME_MOVE);
    r = probe(0x11, 6, -100, 100);
    EXPECT_EQ(r.hit, HASH_UPPER);
    EXPECT_EQ(r.alpha, -120);
    r = probe(0x11, 6, -121, 100);
    EXPECT_EQ(r.hit, 0);
    EXPECT_EQ(r.alpha, -121);

    // Exact: alpha takes the score when it is not below alpha; the move's
    // mark and the hit are given either way.
    store_hash(0x12, 6, WHITE, 40, HASH_EXACT, 7, SOME_MOVE);
    r = probe(0x12, 6, 0, 100);
    EXPECT_EQ(r.hit, HASH_EXACT);
    EXPECT_EQ(r.alpha, 40);
    EXPECT_EQ(r.has_move, 1);
    r = probe(0x12, 6, 50, 100);
    EXPECT_EQ(r.hit, HASH_EXACT);
    EXPECT_EQ(r.alpha, 50);
    r = probe(0x12, 6, -100, 30);  // above beta: alpha ends above beta
    EXPECT_EQ(r.alpha, 40);
    EXPECT_EQ(r.beta, 30);
}

// An exact hit hands back the entry's move and its mark and leaves the
// principal variation to the search.
TEST_F(HashTableTest, ExactHitHandsBackItsMoveAndItsMark) {
    search_ply = 3;
    pv_length[4] = 4;
    pv[3][3] = OTHER_MOVE;
    store_hash(0x20, 2, BLACK, 10, HASH_EXACT, 0, SOME_MOVE);
    ProbeResult r = probe(0x20, 2, -50, 50, BLACK);
    EXPECT_EQ(r.hit, HASH_EXACT);
    EXPECT_EQ(r.has_move, 0);

    store_hash(0x21, 2, BLACK, 10, HASH_EXACT, 12, SOME_MOVE);
    r = probe(0x21, 2, -50, 50, BLACK);
    EXPECT_EQ(r.has_move, 1);
    EXPECT_TRUE(same_move(r.move, SOME_MOVE));
    EXPECT_TRUE(same_move(pv[3][3], OTHER_MOVE));
}

TEST_F(HashTableTest, ReplacementByDepthAndBound) {
    const uint64_t key = 0x30;
    const HashEntry& e = hash.hash_table[WHITE][key & hash.hash_mask];
    store_hash(key, 5, WHITE, 10, HASH_UPPER, 1, SOME_MOVE);
    store_hash(key, 5, WHITE, 20, HASH_UPPER, 1, SOME_MOVE);  // same depth, not a lower bound: dropped
    EXPECT_EQ(e.score, 10);
    store_hash(key, 5, WHITE, 30, HASH_EXACT, 1, SOME_MOVE);  // likewise
    EXPECT_EQ(e.score, 10);
    store_hash(key, 4, WHITE, 40, HASH_LOWER, 1, SOME_MOVE);  // shallower: dropped
    EXPECT_EQ(e.score, 10);
    store_hash(key, 5, WHITE, 50, HASH_LOWER, 1, SOME_MOVE);  // same depth lower bound: replaces
    EXPECT_EQ(e.score, 50);
    EXPECT_EQ(e.bound, HASH_LOWER);
    store_hash(key + 65536, 6, WHITE, 60, HASH_UPPER, 300, OTHER_MOVE);  // deeper, other position
    EXPECT_EQ(e.key, key + 65536);
    EXPECT_EQ(e.score, 60);
    EXPECT_EQ(e.depth, 6);
    EXPECT_EQ(e.has_move, 1);  // 300 moves: the low eight bits are not 0
    store_hash(key + 65536, 7, WHITE, 60, HASH_UPPER, 256, OTHER_MOVE);
    EXPECT_EQ(e.has_move, 0);  // 256 moves: they are
    EXPECT_TRUE(same_move(e.move, OTHER_MOVE));
}

TEST_F(HashTableTest, MateScoresAreRebasedByPly) {
    // 30000 - 10 stored at ply 3 is kept as 30000 - 8 and read at ply 5 as 30000 - 12.
    search_ply = 3;
    store_hash(0x40, 2, WHITE, 30000 - 10, HASH_EXACT, 1, SOME_MOVE);
    EXPECT_EQ(hash.hash_table[WHITE][0x40].score, 30000 - 8);
    search_ply = 5;
    pv_length[6] = 6;
    EXPECT_EQ(probe(0x40, 2, -30000, 30000).alpha, 30000 - 12);

    search_ply = 3;
    store_hash(0x41, 2, WHITE, -30000 + 10, HASH_EXACT, 1, SOME_MOVE);
    EXPECT_EQ(hash.hash_table[WHITE][0x41].score, -30000 + 8);
    search_ply = 5;
    EXPECT_EQ(probe(0x41, 2, -30000, 30000).alpha, -30000 + 12);

    // At the threshold nothing is rebased, and bounds never are.
    search_ply = 3;
    store_hash(0x42, 2, WHITE, 29000, HASH_EXACT, 1, SOME_MOVE);
    store_hash(0x43, 2, WHITE, 29990, HASH_LOWER, 1, SOME_MOVE);
    EXPECT_EQ(hash.hash_table[WHITE][0x42].score, 29000);
    EXPECT_EQ(hash.hash_table[WHITE][0x43].score, 29990);
    search_ply = 5;
    EXPECT_EQ(probe(0x42, 2, -30000, 30000).alpha, 29000);
    EXPECT_EQ(probe(0x43, 2, -30000, 29000).beta, 29990);
}

TEST_F(HashTableTest, AgeingLowersOnlyPositiveDepths) {
    store_hash(0x50, 3, WHITE, 0, HASH_EXACT, 1, SOME_MOVE);
    store_hash(0x51, 0, BLACK, 0, HASH_EXACT, 1, SOME_MOVE);
    store_hash(0x52, -2, WHITE, 0, HASH_EXACT, 1, SOME_MOVE);
    age_hash();
    EXPECT_EQ(hash.hash_table[WHITE][0x50].depth, 2);
    EXPECT_EQ(hash.hash_table[BLACK][0x51].depth, 0);
    EXPECT_EQ(hash.hash_table[WHITE][0x52].depth, -2);
    EXPECT_EQ(hash.hash_table[WHITE][0x53].depth, -127);
    EXPECT_EQ(hash.hash_table[BLACK][hash.hash_mask].depth, -127);
}

// Keys along real move sequences.
class PositionKeyTest : public SearchTest {};

TEST_F(PositionKeyTest, KnightsOutAndBackGiveTheStartKey) {
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const uint64_t start = position_key();
    play(G1, F3);
    play(G8, F6);
    play(F3, G1);
    play(F6, G8);
    EXPECT_EQ(position_key(), start);
    EXPECT_EQ(pos.key_history[4], start);
    EXPECT_NE(pos.key_history[1], start);
    EXPECT_NE(pos.key_history[2], start);
}

TEST_F(PositionKeyTest, TheTwoPathsToE4D5DifferInTheirFileKeys) {
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    load(start);
    play(E2, E4);
    play(D7, D5);
    const uint64_t direct = position_key();
    int direct_board[64];
    std::memcpy(direct_board, pos.board, sizeof pos.board);

    load(start);
    play(E2, E3);
    play(D7, D6);
    play(E3, E4);
    play(D6, D5);
    const uint64_t roundabout = position_key();

    EXPECT_EQ(std::memcmp(direct_board, pos.board, sizeof pos.board), 0);
    EXPECT_NE(direct, roundabout);
    // The direct path folds in exactly the e- and d-file keys on top.
    EXPECT_EQ(direct ^ roundabout, position_keys.zobrist_ep[4] ^ position_keys.zobrist_ep[3]);
}

TEST_F(PositionKeyTest, FullKeyFoldsTheCastleWordOfPlyZero) {
    load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const uint64_t with_rights = position_key();
    const int word = pos.castle_word[0];
    pos.castle_word[0] = NO_CASTLE_WHITE_SHORT | NO_CASTLE_WHITE_LONG | CASTLED_WHITE | NO_CASTLE_BLACK_SHORT |
                     NO_CASTLE_BLACK_LONG | CASTLED_BLACK;
    const uint64_t castled = board_key();
    EXPECT_EQ(with_rights ^ castled, position_keys.zobrist_castle[word] ^ position_keys.zobrist_castle[63]);
    pos.castle_word[0] = word;
}

// make_move folds the move into the key before it and records the result;
// the take-back returns to the key of the ply before.
TEST_F(PositionKeyTest, MakeMoveFoldsTheMoveIntoTheKeyBeforeIt) {
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const uint64_t start = position_key();
    EXPECT_EQ(start, board_key());

    play(E2, E4);
    EXPECT_EQ(pos.game_ply, 1);
    EXPECT_EQ(pos.side_to_move, BLACK);
    EXPECT_EQ(pos.key_history[0], start);
    const uint64_t folded = start ^ position_keys.zobrist_piece[E2][code_index(EMPTY)] ^ position_keys.zobrist_piece[E4][code_index(PAWN)] ^
                            position_keys.zobrist_piece[E2][code_index(PAWN)] ^ position_keys.zobrist_piece[E4][code_index(EMPTY)] ^
                            position_keys.zobrist_ep[file_of(E4)] ^ position_keys.zobrist_castle[0];
    EXPECT_EQ(position_key(), folded);

    unmake_move();
    EXPECT_EQ(pos.game_ply, 0);
    EXPECT_EQ(pos.side_to_move, WHITE);
    EXPECT_EQ(position_key(), start);
}

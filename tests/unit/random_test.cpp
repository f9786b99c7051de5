// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's generator against values recorded from the GNU C library's
// srand()/rand() (glibc 2.36, x86-64 and i386 alike), and the key table it
// fills against the table glibc's rand() filled.
#include <gtest/gtest.h>

#include <cstdint>

#include "board/random.h"
#include "search/hash.h"
#include "engine_fixture.h"

namespace {

struct RecordedSequence {
    unsigned seed;
    int first[6];  // the first six values after srand(seed)
    int value_1001;  // the 1001st
};

// Seeds 0 and 1 give the same sequence; seeds of 2^31 and more are taken as
// negative words by the seeding.
const RecordedSequence RECORDED[] = {
    {0, {1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335}, 981914693},
    {1, {1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335}, 981914693},
    {12345, {383100999, 858300821, 357768173, 455528251, 133005921, 116285904}, 1842355799},
    {0x7FFFFFFFu, {1065668062, 2142264300, 1066566375, 1064012770, 2141034222, 1065509725}, 1446597600},
    {0x80000000u, {1336741213, 1210407648, 1447044896, 337392383, 82502902, 538660432}, 1917559864},
    {0xDEADBEEFu, {352217057, 918588210, 499345174, 513054021, 248820349, 2113718833}, 1945308114},
    {0xFFFFFFFFu, {254925627, 1205188300, 366127624, 1401405153, 76053476, 1604170158}, 1216673817},
};

// FNV-1a over the keys in the order they are drawn, each as 8 bytes from the
// lowest, recorded from the key fill done with glibc's rand().
constexpr uint64_t RECORDED_KEY_TABLE_HASH = 0x78e8478d84ceeb61ull;
constexpr uint64_t RECORDED_FIRST_KEY = 0x2e067bc3f8e8a2ecull;

uint64_t fnv1a(uint64_t h, uint64_t key) {
    for (int b = 0; b < 8; b++) {
        h ^= (key >> (8 * b)) & 0xFF;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

TEST(Random, SequencesAsTheCLibraryGivesThem) {
    for (const RecordedSequence& r : RECORDED) {
        seed_random(r.seed);
        for (int i = 0; i < 6; i++) EXPECT_EQ(next_random(), r.first[i]) << "seed " << r.seed << " value " << i;
        for (int i = 6; i < 1000; i++) {
            const int v = next_random();
            ASSERT_TRUE(v >= 0 && v <= RANDOM_MAX) << "seed " << r.seed << " value " << i;
        }
        EXPECT_EQ(next_random(), r.value_1001) << "seed " << r.seed;
    }
}

TEST(Random, ReseedingRestartsTheSequence) {
    seed_random(12345);
    for (int i = 0; i < 50; i++) next_random();
    seed_random(12345);
    EXPECT_EQ(next_random(), 383100999);
}

class RandomKeysTest : public EngineFixture {};

TEST_F(RandomKeysTest, KeyTableAsFilledWithTheCLibrary) {
    testing::internal::CaptureStderr();
    ASSERT_EQ(init_hash(settings.hash_bytes), 1);
    testing::internal::GetCapturedStderr();
    // The keys are drawn squares first (each square's draws in order), then
    // the en-passant files, then the castle words.
    uint64_t h = 14695981039346656037ull;
    for (int s = 0; s < 64; s++)
        for (int p = 0; p < ZOBRIST_PIECE_SLOTS; p++) h = fnv1a(h, position_keys.zobrist_piece[s][p]);
    for (uint64_t k : position_keys.zobrist_ep) h = fnv1a(h, k);
    for (uint64_t k : position_keys.zobrist_castle) h = fnv1a(h, k);
    EXPECT_EQ(position_keys.zobrist_piece[0][0], RECORDED_FIRST_KEY);
    EXPECT_EQ(h, RECORDED_KEY_TABLE_HASH);
}

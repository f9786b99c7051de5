// SPDX-License-Identifier: GPL-3.0-or-later
// Perft against published counts, the colour-flipped twins of the same
// positions, and divide.
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "tools/perft.h"

namespace {

class PerftTest : public BoardFixture {};

struct PerftRow {
    int depth;
    uint64_t count;
    std::string fen;
};

constexpr size_t EXPECTED_ROWS = 22;

// The build passes the data directory's absolute path: __FILE__ may be
// rewritten to a relative path by -ffile-prefix-map (as package builds do).
std::string data_path() { return std::string(VELMARCH_TEST_DATA_DIR) + "/perft.txt"; }

std::vector<PerftRow> read_rows() {
    std::vector<PerftRow> rows;
    std::ifstream in(data_path());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        PerftRow row;
        if (!(fields >> row.depth >> row.count)) continue;
        std::getline(fields >> std::ws, row.fen);
        rows.push_back(row);
    }
    return rows;
}

TEST_F(PerftTest, StartPositionShallowDepths) {
    const uint64_t expected[] = {1, 20, 400, 8902, 197281};
    load(START_POSITION_FEN);
    for (int d = 0; d <= 4; d++) EXPECT_EQ(perft_count(d), expected[d]) << d;
}

TEST_F(PerftTest, PublishedCounts) {
    const std::vector<PerftRow> rows = read_rows();
    ASSERT_EQ(rows.size(), EXPECTED_ROWS) << data_path();
    for (const PerftRow& row : rows) {
        load(row.fen.c_str());
        const PositionSnapshot before = PositionSnapshot::take();
        const int side = pos.side_to_move;
        EXPECT_EQ(perft_count(row.depth), row.count) << row.fen;
        EXPECT_TRUE(PositionSnapshot::take() == before) << row.fen;
        EXPECT_EQ(pos.side_to_move, side);
    }
}

// The twin of each position (ranks mirrored, colours swapped) has the same
// count: a difference between the White and Black halves shows here.
TEST_F(PerftTest, ColourFlippedTwinsAgree) {
    const std::vector<PerftRow> rows = read_rows();
    ASSERT_EQ(rows.size(), EXPECTED_ROWS);
    for (const PerftRow& row : rows) {
        char twin[128];
        ASSERT_EQ(mirror_fen(row.fen.c_str(), twin, sizeof twin), 1) << row.fen;
        load(twin);
        // One ply less than the table keeps the sanitizer run short; the
        // original is counted at the same depth.
        const int depth = row.depth > 1 ? row.depth - 1 : row.depth;
        const uint64_t twin_count = perft_count(depth);
        load(row.fen.c_str());
        EXPECT_EQ(twin_count, perft_count(depth)) << twin;
    }
}

TEST_F(PerftTest, DivideSumsToPerft) {
    load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    Move moves[MAX_MOVES];
    uint64_t counts[MAX_MOVES];
    const int n = perft_divide(3, moves, counts, MAX_MOVES);
    ASSERT_EQ(n, 48);
    uint64_t total = 0;
    for (int i = 0; i < n; i++) total += counts[i];
    EXPECT_EQ(total, 97862u);
    // Root moves come in generation order: the legal list.
    const std::vector<Move> legal = legal_moves(WHITE);
    ASSERT_EQ(legal.size(), 48u);
    for (int i = 0; i < n; i++) EXPECT_TRUE(same_move(moves[i], legal[i])) << i;
    EXPECT_EQ(perft_divide(0, moves, counts, MAX_MOVES), 0);
    EXPECT_EQ(perft_count(MAX_PERFT_DEPTH + 1), 0u);
    EXPECT_EQ(perft_count(-1), 0u);
}

}  // namespace

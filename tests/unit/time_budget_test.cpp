// The time budget of "time": a share of the clock plus the increment, never
// more than the clock minus a reserve, in 64-bit arithmetic saturated to int.
#include <gtest/gtest.h>

#include <climits>

#include "board/board.h"
#include "driver/command.h"
#include "engine_fixture.h"

namespace {

class TimeBudgetTest : public EngineFixture {};

TEST_F(TimeBudgetTest, Table) {
    const struct {
        int my_time, increment, ply, budget;
    } cases[] = {
        {30000, 0, 0, 750},       // 30000 / 40
        {30000, 0, 19, 1428},     // 30000 / 21
        {30000, 0, 20, 1500},     // from ply 20 on: / 20
        {30000, 0, 400, 1500},
        {30000, 3, 0, 1020},      // 750 + 3 * 90
        {1000, 10, 0, 925},       // 25 + 900, under 1000 - 50
        {1000, 20, 0, 950},       // 25 + 1800, capped at 1000 - 50
        {40, 0, 0, -10},          // 1, capped at -10: time is up at the first check
        {0, 0, 0, -50},
        {-100, 0, 0, -150},
        // Values whose int arithmetic would overflow.
        {INT_MAX, INT_MAX, 0, INT_MAX - 50},
        {30000, INT_MAX, 0, 29950},
        {INT_MAX, INT_MIN, 0, INT_MIN},
        {INT_MIN, 0, 0, INT_MIN},
        {INT_MIN, INT_MAX, 25, INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.my_time << " " << c.increment << " " << c.ply);
        my_time = c.my_time;
        level_increment = c.increment;
        game_ply = c.ply;
        EXPECT_EQ(compute_time_budget(), c.budget);
    }
}

}  // namespace

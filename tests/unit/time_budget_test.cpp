// SPDX-License-Identifier: GPL-3.0-or-later
// The time budget of "time": a share of the clock plus the increment, never
// more than the clock minus a reserve, in 64-bit arithmetic saturated to int.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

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
        pos.game_ply = c.ply;
        EXPECT_EQ(compute_time_budget(), c.budget);
    }
}

// A scaled budget (a re-search's five budgets) is held to the clock less the
// reserve once "time" has told the clock, and left alone before.
TEST_F(TimeBudgetTest, ScaledBudgetsHeldToTheKnownClock) {
    const struct {
        int known, my_time, budget, capped;
    } cases[] = {
        {0, 300, 1250, 1250},          // no "time" yet (or "-x"): unchanged
        {0, 300, INT_MAX, INT_MAX},
        {1, 300, 1250, 250},           // the reproduction: 3 s on the clock
        {1, 300, 200, 200},            // below the ceiling: unchanged
        {1, 2400, 6000, 2350},
        {1, 30, 100, -20},             // the clock already below its reserve
        {1, INT_MIN, 100, INT_MIN},    // no overflow
        {1, INT_MAX, INT_MAX, INT_MAX - 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.known << " " << c.my_time << " " << c.budget);
        clock_known = c.known;
        my_time = c.my_time;
        EXPECT_EQ(clock_capped_budget(c.budget), c.capped);
    }
}

// The formula for a clock given in centiseconds with its increment in
// centiseconds, as the UCI clock is read: the increment counts 0.9 times, and
// movestogo replaces a larger divisor.
TEST_F(TimeBudgetTest, AnyClockWithIncrementAndMovesToGo) {
    const struct {
        int64_t clock, increment;
        int ply, moves_to_go, budget;
    } cases[] = {
        {30000, 0, 0, 0, 750},      // as "time 30000" at ply 0
        {30000, 300, 0, 0, 1020},   // 3 s increment: as "level 0 5 3"
        {30000, 1, 0, 0, 750},      // 0.01 s adds nothing after truncation
        {30000, 0, 30, 0, 1500},    // from ply 20 on: a twentieth
        {30000, 0, 30, 10, 3000},   // ten moves to the control
        {30000, 0, 0, 60, 750},     // a larger movestogo does not lower the share
        {30000, 0, 0, 1, 29950},    // the last move before the control: the clock less the reserve
        {100, 1, 0, 0, 2},          // 1 s + 0.01 s
        {10, 0, 0, 0, -40},         // 100 ms left: time up at the first poll
    };
    for (const auto& c : cases)
        EXPECT_EQ(time_budget_for(c.clock, c.increment, c.ply, c.moves_to_go), c.budget)
            << c.clock << " " << c.increment << " " << c.ply << " " << c.moves_to_go;
    // The version-1 command keeps its numbers through the same formula.
    my_time = 30000;
    level_increment = 3;
    pos.game_ply = 0;
    EXPECT_EQ(compute_time_budget(), time_budget_for(30000, 300, 0, 0));
}

TEST_F(TimeBudgetTest, HardLimitOfAMoveOnTheClock) {
    EXPECT_EQ(clock_time_limit(30000, 750), 10000);    // a third of the clock
    EXPECT_EQ(clock_time_limit(30000, 20000), 20000);  // a larger budget stands
    EXPECT_EQ(clock_time_limit(30000, 29950), 29950);
    EXPECT_EQ(clock_time_limit(100, 2), 33);           // 1 s: a third
    EXPECT_EQ(clock_time_limit(60, 10), 10);           // never within the reserve of the end
    EXPECT_EQ(clock_time_limit(10, -40), -40);         // 100 ms: at once
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Command-line options: the fixed test order, the prefix and value rules,
// and the clamps (the hash request among them, which must never overflow).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/options.h"
#include "engine_fixture.h"
#include "settings_snapshot.h"

namespace {

// Runs parse_options on a command line made from args and returns a copy of the global settings.
// args is taken by value because argv needs writable characters, and those strings must stay alive
// and unresized while argv points into them.
Settings parse(std::vector<std::string> args) {
    std::vector<char*> argv;
    std::string name = "velmarch";
    argv.push_back(name.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The count leaves out the closing null pointer: for {"-n"} argv holds three entries and 2 is
    // passed.
    EXPECT_EQ(parse_options(static_cast<int>(argv.size()) - 1, argv.data()), 1);
    return settings;
}

// Filled by position, so reordering the fields of Settings would silently move these values to
// other members.
const Settings DEFAULTS = {0, 1, 0, 1, 1, 200, 4194304, 64, 0, 60};

class OptionsTest : public EngineFixture {};

// Fields are spoiled first, so a value that parse_options failed to reset would show up instead of
// its default.
TEST_F(OptionsTest, DefaultsAreAssignedOnEveryCall) {
    settings.show_board = 7;
    settings.hash_bytes = -1;
    settings.max_depth = 3;
    const Settings s = parse({});
    EXPECT_EQ(s.show_board, DEFAULTS.show_board);
    EXPECT_EQ(s.book_enabled, DEFAULTS.book_enabled);
    EXPECT_EQ(s.post_thinking, DEFAULTS.post_thinking);
    EXPECT_EQ(s.kibitz_enabled, DEFAULTS.kibitz_enabled);
    EXPECT_EQ(s.whisper_enabled, DEFAULTS.whisper_enabled);
    EXPECT_EQ(s.move_time_budget, DEFAULTS.move_time_budget);
    EXPECT_EQ(s.hash_bytes, DEFAULTS.hash_bytes);
    EXPECT_EQ(s.max_depth, DEFAULTS.max_depth);
    EXPECT_EQ(s.eval_noise, DEFAULTS.eval_noise);
    EXPECT_EQ(s.aspiration_window, DEFAULTS.aspiration_window);
}

// Every parse starts again from the defaults, which is why post_thinking is back to 0 for "-dp"
// although the first call set it. Arguments that match no option are skipped and the call still
// returns 1.
TEST_F(OptionsTest, FlagsMatchByTheirFirstCharacters) {
    Settings s = parse({"-n", "-p", "-k", "-w", "-x"});
    EXPECT_EQ(s.book_enabled, 0);
    EXPECT_EQ(s.post_thinking, 1);
    EXPECT_EQ(s.kibitz_enabled, 0);
    EXPECT_EQ(s.whisper_enabled, 1);
    EXPECT_EQ(s.move_time_budget, NO_TIME_LIMIT);

    s = parse({"-debug"});
    EXPECT_EQ(s.show_board, 1);
    s = parse({"-dp"});  // only "-d": the first two characters
    EXPECT_EQ(s.show_board, 1);
    EXPECT_EQ(s.post_thinking, 0);
    s = parse({"-D", "d", "--d", "-"});
    EXPECT_EQ(s.show_board, 0);
}

// Each row lists all five results, so an option that disturbs a field other than its own is
// caught.
struct ValueCase {
    std::vector<std::string> args;
    int64_t hash_bytes;
    int max_depth, eval_noise, aspiration_window, show_board;
};

// "-H" counts in units of 1048576 bytes, so 16 gives 16777216, and 0 is raised to one unit, where
// "-h" raises it to one byte. Options are tested in a fixed order and a consumed value is not
// tested against earlier ones: in "-r -d -d" the first "-d" is swallowed by "-r" and the second
// sets show_board, while in "-s -r 5" the "-r" fails as a depth but is still recognised afterwards
// and reads 5.
TEST_F(OptionsTest, ValueOptions) {
    const ValueCase cases[] = {
        {{"-H", "16"}, 16777216, 64, 0, 60, 0},
        {{"-H", "0"}, 1048576, 64, 0, 60, 0},
        {{"-h", "0"}, 1, 64, 0, 60, 0},
        {{"-h", "123456"}, 123456, 64, 0, 60, 0},
        {{"-h"}, 4194304, 64, 0, 60, 0},
        {{"-s", "100"}, 4194304, 64, 0, 60, 0},
        {{"-s", "0"}, 4194304, 0, 0, 60, 0},
        {{"-s", "-3"}, 4194304, -3, 0, 60, 0},
        {{"-s", "12abc"}, 4194304, 12, 0, 60, 0},
        {{"-s", "x"}, 4194304, 64, 0, 60, 0},
        {{"-s"}, 4194304, 64, 0, 60, 0},
        {{"-r", "-5"}, 4194304, 64, 0, 60, 0},
        {{"-r", "7"}, 4194304, 64, 7, 60, 0},
        {{"-r", "100000"}, 4194304, 64, 100000, 60, 0},  // the upper bound
        {{"-r", "100001"}, 4194304, 64, 100000, 60, 0},
        {{"-r", "2147483647"}, 4194304, 64, 100000, 60, 0},
        {{"-ab", "-1"}, 4194304, 64, 0, 0, 0},
        {{"-abc", "30"}, 4194304, 64, 0, 30, 0},
        {{"-a", "30"}, 4194304, 64, 0, 60, 0},
        // A value is tested against the later options only.
        {{"-s", "-r", "5"}, 4194304, 64, 5, 60, 0},
        {{"-s", "-d"}, 4194304, 64, 0, 60, 0},
        {{"-h", "-s", "9"}, 4194304, 9, 0, 60, 0},
        {{"-r", "-d", "-d"}, 4194304, 64, 0, 60, 1},
        {{"-s", "5", "-s", "6"}, 4194304, 6, 0, 60, 0},
        {{"-ab"}, 4194304, 64, 0, 60, 0},
    };
    for (const ValueCase& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const Settings s = parse(c.args);
        EXPECT_EQ(s.hash_bytes, c.hash_bytes);
        EXPECT_EQ(s.max_depth, c.max_depth);
        EXPECT_EQ(s.eval_noise, c.eval_noise);
        EXPECT_EQ(s.aspiration_window, c.aspiration_window);
        EXPECT_EQ(s.show_board, c.show_board);
    }
}

// Requests that do not fit are clamped into 1 byte .. 1 GiB; a "-H" without
// a number keeps the previous request instead of scaling it again.
TEST_F(OptionsTest, HashRequestsThatCannotBeRepresented) {
    // 1023 is the largest "-H" count below the cap, as 1024 units are exactly 1 GiB. 4294967296 is
    // 2 to the power 32, which would turn into 0 if cut to 32 bits. In "-H -h 0" the "-h" is used
    // up as a value and "-h" is tested before "-H", so the 0 is never read and the default stays.
    const int64_t GIB = int64_t{1} << 30;
    const struct {
        std::vector<std::string> args;
        int64_t hash_bytes;
    } cases[] = {
        {{"-H", "2048"}, GIB},
        {{"-H", "1024"}, GIB},
        {{"-H", "1023"}, int64_t{1023} << 20},
        {{"-H", "99999999999999999999"}, GIB},
        {{"-H", "-3"}, int64_t{1} << 20},
        {{"-h", "-5"}, 1},
        {{"-h", "4294967296"}, GIB},
        {{"-h", "99999999999999999999999"}, GIB},
        {{"-h", "-99999999999999999999999"}, 1},
        {{"-h", "5000", "-H"}, 5000},
        {{"-h", "5000", "-H", "x"}, 5000},
        {{"-H", "-h", "0"}, 4194304},
        {{"-H", "3", "-H"}, 3 << 20},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(parse(c.args).hash_bytes, c.hash_bytes);
    }
}

// Numbers too large for an int stop at its limits before the option's own clamp applies. Depth has
// an upper bound of 64 but no lower one, so a huge negative request comes through as INT_MIN; code
// using max_depth has to expect negative values.
TEST_F(OptionsTest, IntValuesSaturate) {
    Settings s = parse({"-s", "99999999999", "-r", "99999999999", "-ab", "-99999999999"});
    EXPECT_EQ(s.max_depth, 64);
    EXPECT_EQ(s.eval_noise, MAX_EVAL_NOISE);
    EXPECT_EQ(s.aspiration_window, 0);
    // A window wider than twice the score bound spans the score range from
    // any score: larger values give that width.
    EXPECT_EQ(parse({"-ab", "2147483647"}).aspiration_window, MAX_ASPIRATION_WINDOW);
    EXPECT_EQ(parse({"-ab", "99999999999"}).aspiration_window, MAX_ASPIRATION_WINDOW);
    EXPECT_EQ(parse({"-ab", "60001"}).aspiration_window, MAX_ASPIRATION_WINDOW);
    EXPECT_EQ(parse({"-ab", "59999"}).aspiration_window, 59999);
    s = parse({"-s", "-99999999999"});
    EXPECT_EQ(s.max_depth, INT_MIN);
}

// scan_int returns the position just after the number, or null when no digits are found. It skips
// leading blanks and accepts a sign, and stopping at the first non-digit is what lets "12abc"
// count as 12 in an option value.
TEST(ScanInt, ReadsLikePercentD) {
    int v = 42;
    EXPECT_EQ(scan_int("", &v), nullptr);
    EXPECT_EQ(scan_int("   ", &v), nullptr);
    EXPECT_EQ(scan_int("-", &v), nullptr);
    EXPECT_EQ(scan_int(":30", &v), nullptr);
    // Four failed scans must leave the old value alone; the options rely on this kind of result to
    // keep their previous setting.
    EXPECT_EQ(v, 42);
    const char* text = "  -17 5";
    const char* rest = scan_int(text, &v);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(v, -17);
    EXPECT_STREQ(rest, " 5");
    EXPECT_NE(scan_int("+8\n", &v), nullptr);
    EXPECT_EQ(v, 8);
    // A number out of range still counts as read: the result is the nearest int limit, not a
    // failure.
    EXPECT_NE(scan_int("3000000000", &v), nullptr);
    EXPECT_EQ(v, INT_MAX);
}

}  // namespace

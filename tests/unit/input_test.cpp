// SPDX-License-Identifier: GPL-3.0-or-later
// The bounded line reader, the non-blocking poll on pipes, files and
// terminals, and the wrapping centisecond clock.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/input.h"
#include "engine_fixture.h"
#include "driver/options.h"
#include "search/search.h"

namespace {

class InputTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_EQ(pipe(fds_), 0);
        reset_input(fds_[0]);
    }
    void TearDown() override {
        reset_input(STDIN_FILENO);
        for (int fd : fds_)
            if (fd >= 0) close(fd);
        EngineFixture::TearDown();
    }
    void put(const std::string& text) {
        ASSERT_EQ(write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void end_input() {
        close(fds_[1]);
        fds_[1] = -1;
    }
    std::string line(int size = 255) {
        char buffer[512];
        std::memset(buffer, '#', sizeof buffer);
        const int n = read_input_line(buffer, size);
        if (n < 0) return "<end>";
        EXPECT_EQ(buffer[n], '\0');
        return std::string(buffer, static_cast<size_t>(n));
    }
    int fds_[2] = {-1, -1};
};

TEST_F(InputTest, LinesAreBoundedAndSplit) {
    put("abc\n" + std::string(300, 'x') + "\n" + std::string(254, 'y') + "\n\nlast");
    end_input();
    EXPECT_EQ(line(), "abc\n");
    EXPECT_EQ(line(), std::string(254, 'x'));
    EXPECT_EQ(line(), std::string(46, 'x') + "\n");
    EXPECT_EQ(line(), std::string(254, 'y'));
    EXPECT_EQ(line(), "\n");
    EXPECT_EQ(line(), "\n");
    EXPECT_EQ(line(), "last");
    EXPECT_EQ(line(), "<end>");
    EXPECT_EQ(line(), "<end>") << "the end of input stays";
}

TEST_F(InputTest, BytesAreKeptAsTheyAre) {
    const std::string text = std::string("a\0b\xff\r\n", 6) + std::string(5000, '\0') + "\n";
    put(text);
    end_input();
    EXPECT_EQ(line(), std::string("a\0b\xff\r\n", 6));
    std::string rest;
    for (std::string piece; (piece = line()) != "<end>";) rest += piece;
    EXPECT_EQ(rest, std::string(5000, '\0') + "\n");
}

TEST_F(InputTest, SmallBuffersStillTerminate) {
    put("hello\n");
    EXPECT_EQ(line(2), "h");
    EXPECT_EQ(line(4), "ell");
    EXPECT_EQ(line(8), "o\n");
}

TEST_F(InputTest, PollOnAPipe) {
    EXPECT_EQ(input_waiting(), 0u);
    EXPECT_EQ(input_is_pipe, 1);
    put("go\nxboard\n");
    EXPECT_EQ(input_waiting(), 10u);
    EXPECT_EQ(input_waiting(), 10u) << "the poll reads nothing";
    EXPECT_EQ(line(), "go\n");
    // The rest is in the reader's own buffer now, not in the pipe.
    EXPECT_GT(input_waiting(), 0u);
    EXPECT_EQ(line(), "xboard\n");
    EXPECT_EQ(input_waiting(), 0u);
    end_input();
    EXPECT_GT(input_waiting(), 0u) << "the end of input counts as waiting";
    EXPECT_EQ(line(), "<end>");
    EXPECT_GT(input_waiting(), 0u);
}

TEST_F(InputTest, PollOnARegularFile) {
    char path[] = "/tmp/velmarch_input_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    ASSERT_EQ(write(fd, "quit\n", 5), 5);
    lseek(fd, 0, SEEK_SET);
    reset_input(fd);
    EXPECT_GT(input_waiting(), 0u);
    EXPECT_EQ(input_is_pipe, 1);
    EXPECT_EQ(line(), "quit\n");
    EXPECT_GT(input_waiting(), 0u) << "a file at its end: end of input";
    EXPECT_EQ(line(), "<end>");
    reset_input(fds_[0]);
    close(fd);
}

TEST_F(InputTest, PollOnATerminal) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) GTEST_SKIP() << "no pseudo-terminal";
    reset_input(slave);
    EXPECT_EQ(input_waiting(), 0u);
    EXPECT_EQ(input_is_pipe, 0);
    // The terminal hands over whole lines: a typed line counts, a part does not.
    ASSERT_EQ(write(master, "g", 1), 1);
    usleep(20000);
    EXPECT_EQ(input_waiting(), 0u);
    ASSERT_EQ(write(master, "o\n", 2), 2);
    usleep(20000);
    EXPECT_GT(input_waiting(), 0u);
    EXPECT_EQ(line(), "go\n");
    reset_input(fds_[0]);
    close(master);
    close(slave);
}

TEST_F(InputTest, ClockWrapsInUnsignedArithmetic) {
    EXPECT_EQ(centis_from_time(0, 0), 0);
    EXPECT_EQ(centis_from_time(12, 345678901), 1234);
    EXPECT_EQ(centis_from_time(42949672, 950000000), -1);   // 2^32 - 1
    EXPECT_EQ(centis_from_time(42949672, 960000000), 0);    // 2^32 wraps to 0
    EXPECT_EQ(centis_from_time(21474836, 480000000), INT_MIN);  // 2^31
    EXPECT_EQ(centis_from_time(INT64_MAX / 2, 0), static_cast<int>(static_cast<uint32_t>(INT64_MAX / 2) * 100u));

    EXPECT_EQ(elapsed_centis(5, 2), 3);
    EXPECT_EQ(elapsed_centis(0, -1), 1);
    EXPECT_EQ(elapsed_centis(INT_MIN + 5, INT_MAX - 4), 10);
    EXPECT_EQ(elapsed_centis(2, 5), -3);

    const int a = now_centis();
    const int b = now_centis();
    EXPECT_GE(elapsed_centis(b, a), 0);
}

TEST_F(InputTest, TimeUpAndInputAreReportedApart) {
    move_time_budget = 750;
    stop_search = 0;
    search_start_cs = static_cast<int>(static_cast<uint32_t>(now_centis()) - 750u);
    EXPECT_EQ(check_input_and_time(), 1);
    EXPECT_EQ(stop_search, 0);

    search_start_cs = static_cast<int>(static_cast<uint32_t>(now_centis()) - 700u);
    EXPECT_EQ(check_input_and_time(), 0);
    EXPECT_EQ(stop_search, 0);

    put("x\n");
    search_start_cs = now_centis();
    EXPECT_EQ(check_input_and_time(), 0);
    EXPECT_EQ(stop_search, 1);
    EXPECT_EQ(line(), "x\n") << "the waiting line is left for the interpreter";

    move_time_budget = 0;
    stop_search = 0;
    EXPECT_EQ(check_input_and_time(), 1);
    move_time_budget = -10;
    EXPECT_EQ(check_input_and_time(), 1);
    move_time_budget = NO_TIME_LIMIT;
    EXPECT_EQ(check_input_and_time(), 0);
}

// A classifier as a front end would install one: "stop..." stops, "ping..."
// is answered (and counted), everything else waits.
std::string classified;  // every line the classifier saw, in order
int answered;
InputVerdict test_classifier(const char* line) {
    classified += line;
    if (std::strncmp(line, "stop", 4) == 0) return INPUT_STOP;
    if (std::strncmp(line, "ping", 4) == 0) {
        answered++;
        return INPUT_ANSWERED;
    }
    return INPUT_DEFER;
}

class SearchInputTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        search_input_classifier = test_classifier;
        classified.clear();
        answered = 0;
        move_time_budget = NO_TIME_LIMIT;
        search_start_cs = now_centis();
        stop_search = 0;
    }
    // One poll: did it stop the search?
    bool poll_stops() {
        stop_search = 0;
        check_input_and_time();
        return stop_search != 0;
    }
};

TEST_F(SearchInputTest, LinesAreAnsweredDeferredOrStopTheSearch) {
    put("ping 1\nposition a\nping 2\ngo\n");
    EXPECT_FALSE(poll_stops());
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(classified, "ping 1\nposition a\nping 2\ngo\n");
    // A partial line is left alone until its end arrives.
    put("pi");
    EXPECT_FALSE(poll_stops());
    EXPECT_EQ(answered, 2);
    put("ng 3\nstop\nafter\n");
    EXPECT_TRUE(poll_stops());
    EXPECT_EQ(answered, 3);
    // The stopping line is the last one classified, and polls keep stopping.
    EXPECT_EQ(classified, "ping 1\nposition a\nping 2\ngo\nping 3\nstop\n");
    EXPECT_TRUE(poll_stops());
    // The kept lines come out first, in order, then the rest.
    EXPECT_EQ(line(), "position a\n");
    EXPECT_EQ(line(), "go\n");
    EXPECT_EQ(line(), "stop\n");
    EXPECT_FALSE(poll_stops()) << "once read, the stopping line stops nothing";
    EXPECT_EQ(line(), "after\n");
}

TEST_F(SearchInputTest, TheQueueIsBoundedAndEndOfInputStops) {
    // Far more deferred lines than the reader's buffer holds: the search is
    // stopped so they get read, and none is lost or reordered.
    std::string all;
    for (int i = 0; i < 9000; i++) all += "line " + std::to_string(i) + "\n";
    ASSERT_GT(all.size(), 65536u);
    // The writer would block on a full pipe: write in a child process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const ssize_t n = write(fds_[1], all.data(), all.size());
        _exit(n == static_cast<ssize_t>(all.size()) ? 0 : 1);
    }
    bool stopped = false;
    for (int polls = 0; polls < 100000 && !stopped; polls++) stopped = poll_stops();
    EXPECT_TRUE(stopped);
    std::string read_back;
    for (int i = 0; i < 9000; i++) read_back += line();
    EXPECT_EQ(read_back, all);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);

    put("partial");
    end_input();
    EXPECT_TRUE(poll_stops()) << "the end of input stops the search";
    EXPECT_EQ(line(), "partial");
    EXPECT_EQ(line(), "<end>");
}

TEST_F(SearchInputTest, HardTimeAndNodeLimits) {
    search_time_limit = 50;
    search_start_cs = static_cast<int>(static_cast<uint32_t>(now_centis()) - 60u);
    EXPECT_EQ(check_input_and_time(), 1) << "past the hard limit whatever the budget";
    search_start_cs = now_centis();
    EXPECT_EQ(check_input_and_time(), 0);
    search_node_limit = 5000;
    const long long saved_nodes = node_count;
    node_count = 4999;
    EXPECT_EQ(check_input_and_time(), 0);
    node_count = 5000;
    EXPECT_EQ(check_input_and_time(), 1);
    node_count = saved_nodes;
    EXPECT_EQ(stop_search, 0) << "limits are reported as time up, not as input";
}

TEST_F(SearchInputTest, WaitingEndsOnAStoppingLine) {
    put("ping 1\nother\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        usleep(100000);
        _exit(write(fds_[1], "stop\n", 5) == 5 ? 0 : 1);
    }
    wait_for_stopping_input();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(line(), "other\n");
    EXPECT_EQ(line(), "stop\n");
    int status = 0;
    waitpid(child, &status, 0);
}

TEST_F(SearchInputTest, ALinePutBackIsReadFirst) {
    put("second\n");
    EXPECT_EQ(line(), "second\n");
    put("third\n");
    ASSERT_EQ(unread_input_line("first\n"), 1);
    EXPECT_EQ(line(), "first\n");
    EXPECT_EQ(line(), "third\n");
    EXPECT_EQ(unread_input_line(std::string(300, 'x').c_str()), 0);
}

}  // namespace

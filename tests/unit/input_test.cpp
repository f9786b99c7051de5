// The bounded line reader, the non-blocking poll on pipes, files and
// terminals, and the wrapping centisecond clock.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/input.h"
#include "engine_fixture.h"
#include "driver/options.h"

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

}  // namespace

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

// Feeds the line reader through a pipe, a file or a pseudo-terminal and checks what it returns,
// what its poll reports and how a running search reacts to input and limits. Each test gets a
// fresh pipe: put() writes to one end, the reader is pointed at the other by reset_input(), and
// line() takes the text back out. The reader and the search limits are global state, so set-up
// must aim the reader before anything is read. Later tests add a classifier that decides whether a
// line is answered, kept or stops the search.
class InputTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_EQ(pipe(fds_), 0);
        reset_input(fds_[0]);
    }
    void TearDown() override {
        // The reader is moved off the pipe before its descriptor is closed, so it is not left
        // holding a number that a later open could reuse.
        reset_input(STDIN_FILENO);
        for (int fd : fds_)
            if (fd >= 0) close(fd);
        EngineFixture::TearDown();
    }
    // Writes in one call from the test's own thread, so the text must fit in the pipe; a larger
    // one would block with nobody reading.
    void put(const std::string& text) {
        ASSERT_EQ(write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void end_input() {
        close(fds_[1]);
        // The -1 tells TearDown that this end is already closed.
        fds_[1] = -1;
    }
    std::string line(int size = 255) {
        char buffer[512];
        // The filler makes a missing terminator visible: without it, a zero already on the stack
        // could pass the check on buffer[n].
        std::memset(buffer, '#', sizeof buffer);
        const int n = read_input_line(buffer, size);
        if (n < 0) return "<end>";
        EXPECT_EQ(buffer[n], '\0');
        // Building the string from the returned length keeps zero bytes inside the line. The text
        // "<end>" stands for a negative result, so no test may send it as input.
        return std::string(buffer, static_cast<size_t>(n));
    }
    int fds_[2] = {-1, -1};
};

TEST_F(InputTest, LinesAreBoundedAndSplit) {
    // A size of 255 leaves room for 254 bytes and the terminator. The 300 x's therefore come out
    // as 254 and then 46 with the newline, while the 254 y's fill a buffer exactly and their
    // newline follows as a line of its own.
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

// Whole lines: a line too long for the buffer (its newline counted) is read
// to its end and discarded, and nothing of it is read as another line.
TEST_F(InputTest, WholeLinesAreDiscardedWhenTooLong) {
    put("abc\n" + std::string(300, 'x') + "quit\n" + std::string(253, 'y') + "\n" + std::string(254, 'z') +
        "\n\r\n" + std::string(30000, 'w') + "\nlast");
    end_input();
    struct Expected {
        int result;
        std::string text;
    };
    const Expected expected[] = {
        {4, "abc\n"},
        {INPUT_LINE_TOO_LONG, std::string(254, 'x')},
        {254, std::string(253, 'y') + "\n"},
        {INPUT_LINE_TOO_LONG, std::string(254, 'z')},
        {2, "\r\n"},
        {INPUT_LINE_TOO_LONG, std::string(254, 'w')},
        {4, "last"},
        {INPUT_END, ""},
        {INPUT_END, ""},
    };
    for (const Expected& e : expected) {
        char buffer[255];
        std::memset(buffer, '#', sizeof buffer);
        const int n = read_whole_line(buffer, sizeof buffer);
        EXPECT_EQ(n, e.result) << e.text.substr(0, 8);
        if (n != INPUT_END) {
            EXPECT_EQ(std::string(buffer), e.text);
        }
    }
}

TEST_F(InputTest, BytesAreKeptAsTheyAre) {
    // The explicit length of 6 is needed because the text contains a zero byte, where a plain
    // conversion would stop after "a".
    const std::string text = std::string("a\0b\xff\r\n", 6) + std::string(5000, '\0') + "\n";
    put(text);
    end_input();
    EXPECT_EQ(line(), std::string("a\0b\xff\r\n", 6));
    std::string rest;
    // The 5000 zeros and their newline exceed one buffer, so the pieces are joined until the end
    // of input.
    for (std::string piece; (piece = line()) != "<end>";) rest += piece;
    EXPECT_EQ(rest, std::string(5000, '\0') + "\n");
}

TEST_F(InputTest, SmallBuffersStillTerminate) {
    put("hello\n");
    // One byte is always kept for the terminator: size 2 yields one character, size 4 yields
    // three, and the remainder waits for the next call.
    EXPECT_EQ(line(2), "h");
    EXPECT_EQ(line(4), "ell");
    EXPECT_EQ(line(8), "o\n");
}

TEST_F(InputTest, PollOnAPipe) {
    EXPECT_EQ(input_waiting(), 0u);
    EXPECT_EQ(input_is_pipe, 1);
    put("go\nxboard\n");
    // On a pipe the poll gives the byte count: 3 for "go" and 7 for "xboard", newlines included.
    EXPECT_EQ(input_waiting(), 10u);
    EXPECT_EQ(input_waiting(), 10u) << "the poll reads nothing";
    EXPECT_EQ(line(), "go\n");
    // The rest is in the reader's own buffer now, not in the pipe.
    EXPECT_GT(input_waiting(), 0u);
    EXPECT_EQ(line(), "xboard\n");
    EXPECT_EQ(input_waiting(), 0u);
    end_input();
    // A caller that polls before reading would otherwise never go on to discover that the input
    // has ended.
    EXPECT_GT(input_waiting(), 0u) << "the end of input counts as waiting";
    EXPECT_EQ(line(), "<end>");
    EXPECT_GT(input_waiting(), 0u);
}

TEST_F(InputTest, PollOnARegularFile) {
    char path[] = "/tmp/velmarch_input_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The open descriptor keeps the file usable after its name is gone, and nothing is left behind
    // when it is closed.
    unlink(path);
    ASSERT_EQ(write(fd, "quit\n", 5), 5);
    // Writing moved the shared file offset to the end, so it is set back for the reader to find
    // the text.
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
    // Gives the terminal time to pass the byte on, so that a result of 0 means an incomplete line
    // and not one still on its way.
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
    // Seconds count 100 each and nanoseconds are cut down to whole hundredths: 12 * 100 + 34 =
    // 1234.
    EXPECT_EQ(centis_from_time(12, 345678901), 1234);
    EXPECT_EQ(centis_from_time(42949672, 950000000), -1);   // 2^32 - 1
    EXPECT_EQ(centis_from_time(42949672, 960000000), 0);    // 2^32 wraps to 0
    EXPECT_EQ(centis_from_time(21474836, 480000000), INT_MIN);  // 2^31
    EXPECT_EQ(centis_from_time(INT64_MAX / 2, 0), static_cast<int>(static_cast<uint32_t>(INT64_MAX / 2) * 100u));

    EXPECT_EQ(elapsed_centis(5, 2), 3);
    EXPECT_EQ(elapsed_centis(0, -1), 1);
    // The start lies just before the wrap and the end just after it; subtracting as unsigned gives
    // 2147483653 - 2147483643 = 10.
    EXPECT_EQ(elapsed_centis(INT_MIN + 5, INT_MAX - 4), 10);
    EXPECT_EQ(elapsed_centis(2, 5), -3);

    const int a = now_centis();
    const int b = now_centis();
    EXPECT_GE(elapsed_centis(b, a), 0);
}

TEST_F(InputTest, TimeUpAndInputAreReportedApart) {
    SearchContext ctx = quiet_search_context(64);
    const auto started_ago = [](unsigned centis) { return static_cast<int>(static_cast<uint32_t>(now_centis()) - centis); };
    ctx.start_cs = started_ago(750);
    EXPECT_TRUE(poll_input_and_time(ctx, 750));
    EXPECT_EQ(ctx.stop_search, STOP_NONE);

    ctx.start_cs = started_ago(700);
    EXPECT_FALSE(poll_input_and_time(ctx, 750));
    EXPECT_EQ(ctx.stop_search, STOP_NONE);

    put("x\n");
    ctx.start_cs = now_centis();
    EXPECT_FALSE(poll_input_and_time(ctx, 750));
    EXPECT_EQ(ctx.stop_search, STOP_NOW);
    EXPECT_EQ(line(), "x\n") << "the waiting line is left for the interpreter";

    ctx.stop_search = STOP_NONE;
    EXPECT_TRUE(poll_input_and_time(ctx, 0));
    EXPECT_TRUE(poll_input_and_time(ctx, -10));
    EXPECT_FALSE(poll_input_and_time(ctx, NO_TIME_LIMIT));
}

// A classifier as a front end would install one: "stop..." stops, "ping..."
// is answered (and counted), everything else waits.
std::string classified;  // every line the classifier saw, in order
int answered;
// Only the first four characters decide, so "ping 1" and "ping 2" count alike. Recording the line
// before the verdict lets the tests see which lines were looked at, and how often.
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
        ctx_ = quiet_search_context(64);
        ctx_.start_cs = now_centis();
    }
    // One poll: did it stop the search?
    bool poll_stops() {
        ctx_.stop_search = STOP_NONE;
        poll_input_and_time(ctx_, NO_TIME_LIMIT);
        return ctx_.stop_search != STOP_NONE;
    }
    SearchContext ctx_{};
};

TEST_F(SearchInputTest, LinesAreAnsweredDeferredOrStopTheSearch) {
    put("ping 1\nposition a\nping 2\ngo\n");
    EXPECT_FALSE(poll_stops());
    EXPECT_EQ(answered, 2);
    // Deferred lines do not end the poll: it carries on past "position a" to answer the second
    // ping.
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
    // This poll does look at "after", but that line is deferred and so is still there to read.
    EXPECT_FALSE(poll_stops()) << "once read, the stopping line stops nothing";
    EXPECT_EQ(line(), "after\n");
}

// Writes text to fd in a child process (the writer blocks once the pipe is
// full); returns its id.
pid_t write_in_child(int fd, const std::string& text) {
    const pid_t child = fork();
    if (child == 0) {
        const ssize_t n = write(fd, text.data(), text.size());
        _exit(n == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    return child;
}

TEST_F(SearchInputTest, AFullQueueStopsTheReadingNotTheSearch) {
    // Far more deferred lines than the queue holds.
    std::string all;
    for (int i = 0; i < 40000; i++) all += "line " + std::to_string(i) + "\n";
    ASSERT_GT(all.size(), 262144u);
    const pid_t child = write_in_child(fds_[1], all);
    ASSERT_GE(child, 0);
    // A search with limits goes on while the queue fills.
    for (int polls = 0; polls < 200; polls++) {
        ASSERT_FALSE(poll_stops()) << "poll " << polls;
        usleep(1000);
    }
    // One that no limit ends is stopped once the queue is full (nothing else
    // can stop it here), so that the lines get read.
    search_unbounded = 1;
    bool stopped = false;
    for (int polls = 0; polls < 5000 && !stopped; polls++) {
        stopped = poll_stops();
        if (!stopped) usleep(1000);
    }
    search_unbounded = 0;
    ASSERT_TRUE(stopped);
    // Full, with limits: the search goes on, the rest waits in the pipe.
    EXPECT_FALSE(poll_stops());
    EXPECT_FALSE(wait_for_stopping_input()) << "no stopping line can be seen: the wait says so at once";
    // None is lost or reordered.
    std::string read_back;
    for (int i = 0; i < 40000; i++) read_back += line();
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

// A line longer than the front end takes is kept in the queue only as its
// start, shown to the classifier as an empty line (its first word is no
// command), and read as one discarded line; the lines after it are
// classified as usual.
TEST_F(SearchInputTest, AnOverlongLineNeitherFillsTheQueueNorIsClassified) {
    input_line_limit = 254;
    const std::string overlong = "stop " + std::string(200000, 'A') + "quit";
    const pid_t child = write_in_child(fds_[1], overlong);
    ASSERT_GE(child, 0);
    int status = 0;
    for (int polls = 0; polls < 5000 && waitpid(child, &status, WNOHANG) == 0; polls++) {
        ASSERT_FALSE(poll_stops()) << "poll " << polls;
        usleep(1000);
    }
    EXPECT_EQ(status, 0) << "the whole line was taken in";
    EXPECT_FALSE(poll_stops());
    put("\nping 1\nstop\n");
    EXPECT_TRUE(poll_stops());
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(classified, "\nping 1\nstop\n") << "the overlong line is shown as an empty one";
    char buffer[255];
    EXPECT_EQ(read_whole_line(buffer, sizeof buffer), INPUT_LINE_TOO_LONG);
    EXPECT_EQ(std::string(buffer), overlong.substr(0, 254));
    EXPECT_EQ(read_whole_line(buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer), "stop\n");
    input_line_limit = 0;
}

TEST_F(SearchInputTest, HardTimeAndNodeLimits) {
    SearchContext ctx = quiet_search_context(64);
    ctx.time_limit = 50;
    ctx.start_cs = static_cast<int>(static_cast<uint32_t>(now_centis()) - 60u);
    EXPECT_TRUE(poll_input_and_time(ctx, NO_TIME_LIMIT)) << "past the hard limit whatever the budget";
    ctx.start_cs = now_centis();
    EXPECT_FALSE(poll_input_and_time(ctx, NO_TIME_LIMIT));
    ctx.node_limit = 5000;
    ctx.node_count = 4999;
    EXPECT_FALSE(poll_input_and_time(ctx, NO_TIME_LIMIT));
    ctx.node_count = 5000;
    EXPECT_TRUE(poll_input_and_time(ctx, NO_TIME_LIMIT));
    EXPECT_EQ(ctx.stop_search, STOP_NONE) << "limits are reported as time up, not as input";
}

TEST_F(SearchInputTest, WaitingEndsOnAStoppingLine) {
    put("ping 1\nother\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The delay lets the parent start waiting with only the ping and a deferred line
        // available, so the stop has to arrive during the wait.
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
    // The new line is already in the pipe at this point, so the order below shows that a line put
    // back goes ahead of unread input.
    ASSERT_EQ(unread_input_line("first\n"), 1);
    EXPECT_EQ(line(), "first\n");
    EXPECT_EQ(line(), "third\n");
    // A line of 300 characters is refused with 0 instead of being accepted in part.
    EXPECT_EQ(unread_input_line(std::string(300, 'x').c_str()), 0);
}

}  // namespace

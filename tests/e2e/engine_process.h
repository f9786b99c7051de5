// SPDX-License-Identifier: GPL-3.0-or-later
// The real engine binary as a child process, driven through its standard
// streams: lines are written one at a time, output is awaited with a bounded
// timeout, and the child is killed (with what it printed so far reported)
// when an expectation times out. Each process runs in a fresh temporary
// working directory, where a test may write book files before the start.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "velmarch_version.h"

namespace e2e {

enum class Stream { Out, Err };

constexpr int DEFAULT_TIMEOUT_MS = 5000;
constexpr const char* BANNER = "Chess - Velmarch";
constexpr const char* FEATURE_LINE = "feature myname=\"Velmarch " VELMARCH_VERSION "\" done=1";

// The engine the tests start: the program named by the environment variable
// VELMARCH_E2E_ENGINE when it is set (a cross-built engine behind its runner,
// such as a script that runs it under wine, qemu or node), else the engine
// of this build.
std::string engine_binary();

class EngineProcess {
public:
    // Creates the working directory; the engine is not started yet.
    explicit EngineProcess(std::string binary = engine_binary());
    // Kills a child still running and removes the working directory.
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    const std::string& work_dir() const { return dir_; }
    // Writes a file (a book, for instance) into the working directory.
    ::testing::AssertionResult write_file(const std::string& name, const std::string& bytes);

    // Starts the binary with the arguments in the working directory.
    ::testing::AssertionResult start(const std::vector<std::string>& args = {});

    // Starts the binary, waits until it answers a line, and moves both read
    // positions past the start-up output (banner, board, hash lines).
    ::testing::AssertionResult start_ready(const std::vector<std::string>& args = {});

    // Writes line and a newline to the engine's standard input.
    ::testing::AssertionResult send(const std::string& line);
    // Writes the bytes as they are.
    ::testing::AssertionResult send_raw(const std::string& bytes);
    // Closes the engine's standard input (its end of input).
    void close_stdin();

    // Waits until text appears on the stream after the read position. On
    // success the read position moves past it and *skipped (if given) gets
    // the output between the old read position and the match.
    ::testing::AssertionResult expect(Stream s, const std::string& text, std::string* skipped = nullptr,
                                      int timeout_ms = DEFAULT_TIMEOUT_MS);
    // Waits for a whole line equal to line (without its newline) that starts
    // at or after the read position; the read position moves past its newline.
    ::testing::AssertionResult expect_line(Stream s, const std::string& line, std::string* skipped = nullptr,
                                           int timeout_ms = DEFAULT_TIMEOUT_MS);
    // Waits for the next complete line after the read position and returns it
    // without its newline in *line.
    ::testing::AssertionResult next_line(Stream s, std::string* line, int timeout_ms = DEFAULT_TIMEOUT_MS);

    ::testing::AssertionResult expect_out(const std::string& text, std::string* skipped = nullptr,
                                          int timeout_ms = DEFAULT_TIMEOUT_MS) {
        return expect(Stream::Out, text, skipped, timeout_ms);
    }
    ::testing::AssertionResult expect_err(const std::string& text, std::string* skipped = nullptr,
                                          int timeout_ms = DEFAULT_TIMEOUT_MS) {
        return expect(Stream::Err, text, skipped, timeout_ms);
    }

    // Waits for the child to end and stores its exit code; a child killed by
    // a signal or still running at the timeout (then killed) is a failure.
    ::testing::AssertionResult wait_exit(int* exit_code, int timeout_ms = DEFAULT_TIMEOUT_MS);
    // The child has not ended (yet).
    bool running();
    // Collects output for the given time (to see that something stays away).
    void collect_for(int ms);

    // Sends "xboard" and waits for its feature line: everything the engine
    // wrote for the earlier lines has then arrived. *out_before gets the
    // standard output between the read position and the feature line.
    ::testing::AssertionResult sync(std::string* out_before = nullptr);
    // What lies after the read position; the read position moves to the end.
    std::string take_unread(Stream s);

    // Everything read so far, and what lies after the read position.
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }
    std::string unread(Stream s) const;

private:
    // Reads what the child has written, waiting at most wait_ms for something
    // to arrive. False when both output streams are closed.
    bool pump(int wait_ms);
    // Kills the child and reaps it.
    void kill_child();
    // Waits until found() holds, pumping output meanwhile.
    ::testing::AssertionResult wait_for(const std::function<bool()>& found, const std::string& what, int timeout_ms);
    ::testing::AssertionResult failure(const std::string& what);
    std::string& buffer(Stream s) { return s == Stream::Out ? out_ : err_; }
    size_t& position(Stream s) { return s == Stream::Out ? out_pos_ : err_pos_; }

    std::string binary_;
    std::string dir_;
    pid_t pid_ = -1;
    int status_ = 0;       // wait status once reaped
    bool reaped_ = false;
    int in_fd_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::string out_;
    std::string err_;
    size_t out_pos_ = 0;
    size_t err_pos_ = 0;
};

// Text of a list of lines, each closed by a newline.
std::string lines(const std::vector<std::string>& items);

// The engine's board print ("-d") of eight ranks given from rank 8 down, one
// character per square: upper case White, lower case Black, "." empty.
std::string board_text(const std::vector<std::string>& ranks);

// Square number (a1 = 0, h8 = 63) of a text such as "e2".
int square_of(const std::string& text);

// Book file bytes of one line: the (from, to) pairs of the coordinate moves,
// then the terminator byte (none when terminator is negative).
std::string book_line(const std::vector<std::string>& moves, int terminator = 0x40);

}  // namespace e2e

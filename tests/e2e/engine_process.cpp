// SPDX-License-Identifier: GPL-3.0-or-later
// The engine as a child process with pipes on its three standard streams.
#include "engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds left, clamped at zero because poll takes a negative timeout as "wait for
// ever". A remainder under one millisecond already counts as expired.
int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

const char* stream_name(Stream s) { return s == Stream::Out ? "stdout" : "stderr"; }

// Keeps newlines and printable ASCII and turns other bytes into hex, so a tab reads \x09. The loop
// variable is unsigned: a signed byte above 127 would be widened with leading f digits.
std::string shown(const std::string& text) {
    std::string s;
    for (unsigned char c : text) {
        if (c == '\n' || (c >= 32 && c < 127)) {
            s += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            s += hex;
        }
    }
    return s;
}

// A write end of a pipe that the harness may write to without a SIGPIPE
// killing the test when the engine has ended.
struct IgnoreSigpipe {
    IgnoreSigpipe() { signal(SIGPIPE, SIG_IGN); }
};
// Constructed during static initialization, before the tests run. A write to an ended engine then
// fails with EPIPE, which send_raw reports. An ignored signal stays ignored across exec, hence the
// reset in the child in start().
const IgnoreSigpipe ignore_sigpipe;

}  // namespace

std::string lines(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += item + "\n";
    return text;
}

// Three characters a square: a blank, '*' for an upper-case letter or a blank otherwise, then the
// character itself. The rank "P." becomes " *P  .".
std::string board_text(const std::vector<std::string>& ranks) {
    std::string text;
    for (const std::string& rank : ranks) {
        for (char c : rank) {
            text += ' ';
            text += (c >= 'A' && c <= 'Z') ? '*' : ' ';
            text += c;
        }
        text += '\n';
    }
    return text;
}

// Numbers squares from a1 = 0 to h8 = 63: "e4" gives 3 * 8 + 4 = 28. The text must hold at least a
// file letter and a rank digit; neither is checked.
int square_of(const std::string& text) { return (text[1] - '1') * 8 + (text[0] - 'a'); }

// Two bytes a move, from-square then to-square: "e2e4" becomes 12, 28. Characters after the fourth
// are ignored. A negative terminator adds no byte, while 0 is written as a real one.
std::string book_line(const std::vector<std::string>& moves, int terminator) {
    std::string bytes;
    for (const std::string& m : moves) {
        bytes += static_cast<char>(square_of(m.substr(0, 2)));
        bytes += static_cast<char>(square_of(m.substr(2, 2)));
    }
    if (terminator >= 0) bytes += static_cast<char>(terminator);
    return bytes;
}

std::string engine_binary() {
    // A variable that is set but empty counts as unset.
    const char* other = std::getenv("VELMARCH_E2E_ENGINE");
    return other != nullptr && *other != '\0' ? other : VELMARCH_BINARY;
}

EngineProcess::EngineProcess(std::string binary) : binary_(std::move(binary)) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/velmarch_e2e_XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, terminated copy. If it fails,
    // dir_ stays empty and write_file() and start() report that, since a constructor has no result
    // to return.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) != nullptr) dir_ = name.data();
}

EngineProcess::~EngineProcess() {
    // The child is killed and reaped first, so that it cannot still be writing in the directory
    // when that is removed.
    kill_child();
    for (int* fd : {&in_fd_, &out_fd_, &err_fd_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    if (!dir_.empty()) {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(dir_, ec);
    }
}

::testing::AssertionResult EngineProcess::write_file(const std::string& name, const std::string& bytes) {
    if (dir_.empty()) return ::testing::AssertionFailure() << "no working directory";
    const std::string path = dir_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return ::testing::AssertionFailure() << "cannot create " << path;
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
    // The result of fclose counts too: buffered bytes may reach the disk only here, so a write
    // error can first show at this point.
    const bool closed = std::fclose(f) == 0;
    if (written != bytes.size() || !closed) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EngineProcess::start(const std::vector<std::string>& args) {
    if (dir_.empty()) return ::testing::AssertionFailure() << "no working directory";
    // pid_ keeps its value after the child has ended, so one object runs one process; another run
    // needs a new object.
    if (pid_ > 0) return ::testing::AssertionFailure() << "already started";
    int in[2], out[2], err[2];
    // Close-on-exec matters for the parent's ends: if the engine inherited the write end of its
    // own input, close_stdin() would never give it an end of file.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return ::testing::AssertionFailure() << "pipe: " << std::strerror(errno);

    std::vector<std::string> argv_text{binary_};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer into argv_text, which must not change from here until the exec.
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) return ::testing::AssertionFailure() << "fork: " << std::strerror(errno);
    if (pid == 0) {
        // The child: the pipes become its standard streams (dup2 copies are
        // kept across exec, the originals close there).
        signal(SIGPIPE, SIG_DFL);
        // The directory changes before the exec, so a relative binary_ would be looked up from
        // dir_, not from where the tests were started.
        if (chdir(dir_.c_str()) != 0) _exit(126);
        if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) _exit(126);
        execv(binary_.c_str(), argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and stdio buffers copied
        // from the test process, which would otherwise run or be flushed twice.
        _exit(127);
    }
    pid_ = pid;
    close(in[0]);
    // While the parent held this write end, reading the engine's output would never reach end of
    // file and pump() could not notice that it ended.
    close(out[1]);
    close(err[1]);
    in_fd_ = in[1];
    out_fd_ = out[0];
    err_fd_ = err[0];
    // pump() reads until EAGAIN and send_raw() counts on a full pipe returning at once; blocking
    // descriptors would hang both.
    for (int fd : {in_fd_, out_fd_, err_fd_}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EngineProcess::start_ready(const std::vector<std::string>& args) {
    ::testing::AssertionResult started = start(args);
    if (!started) return started;
    ::testing::AssertionResult answered = sync();
    if (!answered) return answered;
    take_unread(Stream::Out);
    take_unread(Stream::Err);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EngineProcess::send(const std::string& line) { return send_raw(line + "\n"); }

::testing::AssertionResult EngineProcess::send_raw(const std::string& bytes) {
    if (in_fd_ < 0) return failure("write to a closed standard input");
    // Output is read while writing, so that a child blocked on a full output
    // pipe cannot block the harness on a full input pipe.
    size_t done = 0;
    // One deadline for the whole text, however many partial writes it takes.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(DEFAULT_TIMEOUT_MS);
    while (done < bytes.size()) {
        const ssize_t n = write(in_fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return failure(std::string("write: ") + std::strerror(errno));
        if (remaining_ms(deadline) == 0) return failure("timed out writing to standard input");
        pollfd p{in_fd_, POLLOUT, 0};
        // Waits briefly for room; the short limit brings pump() round soon even if the engine
        // reads nothing because its own output pipe is full.
        poll(&p, 1, 5);
        pump(0);
    }
    return ::testing::AssertionSuccess();
}

void EngineProcess::close_stdin() {
    if (in_fd_ >= 0) close(in_fd_);
    // The mark makes a later send_raw() fail cleanly and a second close do nothing.
    in_fd_ = -1;
}

// Moves available output into out_ and err_. False means both streams have ended; true says only
// that one is still open, also after a timeout with nothing read.
bool EngineProcess::pump(int wait_ms) {
    pollfd fds[2];
    int count = 0;
    if (out_fd_ >= 0) fds[count++] = {out_fd_, POLLIN, 0};
    if (err_fd_ >= 0) fds[count++] = {err_fd_, POLLIN, 0};
    if (count == 0) return false;
    if (poll(fds, static_cast<nfds_t>(count), wait_ms) <= 0) return true;
    for (int k = 0; k < count; k++) {
        // Any event leads to a read, not just POLLIN: a closed pipe may report only a hang-up, and
        // it is the read returning 0 that closes our end.
        if (fds[k].revents == 0) continue;
        int& fd = fds[k].fd == out_fd_ ? out_fd_ : err_fd_;
        std::string& text = &fd == &out_fd_ ? out_ : err_;
        char chunk[4096];
        for (;;) {
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n > 0) {
                text.append(chunk, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // The zero case is tested first because read does not set errno at end of file.
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                close(fd);
                fd = -1;
            }
            break;
        }
    }
    return out_fd_ >= 0 || err_fd_ >= 0;
}

::testing::AssertionResult EngineProcess::wait_for(const std::function<bool()>& found, const std::string& what,
                                                   int timeout_ms) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    bool ended = false;
    for (;;) {
        if (found()) return ::testing::AssertionSuccess();
        // Checked after found(), so output that arrived with the last pump() is still searched
        // before the wait fails.
        if (ended) return failure("output ended while waiting for " + what);
        const int left = remaining_ms(deadline);
        if (left == 0) return failure("timed out after " + std::to_string(timeout_ms) + " ms waiting for " + what);
        ended = !pump(std::min(left, 50));
    }
}

::testing::AssertionResult EngineProcess::expect(Stream s, const std::string& text, std::string* skipped,
                                                 int timeout_ms) {
    // The buffer is never trimmed; only the read position advances, and only on a match. With
    // "x\n1. ... e7e5 \n" unread, expecting "1. ... " yields skipped "x\n" and leaves "e7e5 \n"
    // for next_line().
    auto found = [&] {
        const std::string& b = buffer(s);
        size_t& pos = position(s);
        const size_t at = b.find(text, pos);
        if (at == std::string::npos) return false;
        if (skipped != nullptr) *skipped = b.substr(pos, at - pos);
        pos = at + text.size();
        return true;
    };
    // Built by appending: g++ 12 warns falsely (-Wrestrict) on a literal + temporary string.
    std::string what = "\"";
    what += shown(text);
    what += "\" on ";
    what += stream_name(s);
    return wait_for(found, what, timeout_ms);
}

::testing::AssertionResult EngineProcess::expect_line(Stream s, const std::string& line, std::string* skipped,
                                                      int timeout_ms) {
    auto found = [&] {
        const std::string& b = buffer(s);
        size_t& pos = position(s);
        // Only lines that start at or after the read position count.
        size_t start = pos;
        // The position may stand inside a line after expect(); the rest of that line cannot match,
        // but it does go into skipped.
        if (start > 0 && b[start - 1] != '\n') {
            const size_t nl = b.find('\n', start);
            if (nl == std::string::npos) return false;
            start = nl + 1;
        }
        for (;;) {
            const size_t nl = b.find('\n', start);
            if (nl == std::string::npos) return false;
            // The lengths must agree as well, so a longer line with the same beginning does not
            // match.
            if (nl - start == line.size() && b.compare(start, line.size(), line) == 0) {
                if (skipped != nullptr) *skipped = b.substr(pos, start - pos);
                pos = nl + 1;
                return true;
            }
            start = nl + 1;
        }
    };
    return wait_for(found, "the line \"" + shown(line) + "\" on " + stream_name(s), timeout_ms);
}

::testing::AssertionResult EngineProcess::next_line(Stream s, std::string* line, int timeout_ms) {
    // From the middle of a line this returns just the remainder, without the newline.
    auto found = [&] {
        const std::string& b = buffer(s);
        size_t& pos = position(s);
        const size_t nl = b.find('\n', pos);
        if (nl == std::string::npos) return false;
        *line = b.substr(pos, nl - pos);
        pos = nl + 1;
        return true;
    };
    return wait_for(found, std::string("a line on ") + stream_name(s), timeout_ms);
}

bool EngineProcess::running() {
    if (pid_ <= 0 || reaped_) return false;
    const pid_t r = waitpid(pid_, &status_, WNOHANG);
    // Reaped once only: the status is kept in status_, and afterwards the pid may belong to
    // another process.
    if (r == pid_) reaped_ = true;
    return !reaped_;
}

::testing::AssertionResult EngineProcess::wait_exit(int* exit_code, int timeout_ms) {
    if (pid_ <= 0) return ::testing::AssertionFailure() << "not started";
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (running()) {
        if (remaining_ms(deadline) == 0) return failure("timed out waiting for the engine to exit");
        // With both streams closed pump() returns at once, so the sleep keeps this loop from
        // spinning.
        if (!pump(10)) usleep(10000);  // keep its output pipes drained
    }
    while (pump(0)) {
    }
    // Tested first because WEXITSTATUS has meaning only after a normal exit.
    if (WIFSIGNALED(status_)) {
        return failure("the engine was killed by signal " + std::to_string(WTERMSIG(status_)));
    }
    *exit_code = WEXITSTATUS(status_);
    return ::testing::AssertionSuccess();
}

void EngineProcess::collect_for(int ms) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    int left;
    while ((left = remaining_ms(deadline)) > 0)
        if (!pump(left)) break;
}

std::string EngineProcess::unread(Stream s) const {
    const std::string& b = s == Stream::Out ? out_ : err_;
    const size_t pos = s == Stream::Out ? out_pos_ : err_pos_;
    // The read position stays where it is; take_unread() is the variant that consumes the text.
    return b.substr(std::min(pos, b.size()));
}

::testing::AssertionResult EngineProcess::sync(std::string* out_before) {
    ::testing::AssertionResult sent = send("xboard");
    if (!sent) return sent;
    ::testing::AssertionResult seen = expect_line(Stream::Out, FEATURE_LINE, out_before);
    if (!seen) return seen;
    pump(0);  // standard error was written before the feature line
    return ::testing::AssertionSuccess();
}

std::string EngineProcess::take_unread(Stream s) {
    std::string text = unread(s);
    position(s) = buffer(s).size();
    return text;
}

void EngineProcess::kill_child() {
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        if (waitpid(pid_, &status_, 0) == pid_) reaped_ = true;
    }
}

::testing::AssertionResult EngineProcess::failure(const std::string& what) {
    // Must be asked before kill_child(), or the message would always say the engine had ended. The
    // drain after the kill picks up its last output, and the report shows both streams from the
    // start, including text already matched.
    const bool was_running = running();
    kill_child();
    while (pump(0)) {
    }
    ::testing::AssertionResult r = ::testing::AssertionFailure();
    r << what << (was_running ? " (engine killed)" : " (engine had ended)") << "\n--- stdout so far ---\n"
      << shown(out_) << "\n--- stderr so far ---\n"
      << shown(err_);
    return r;
}

}  // namespace e2e

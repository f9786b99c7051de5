// Input on one descriptor: a bounded line reader with its own buffer, a poll
// that tells without reading or waiting whether input has arrived, and the
// centisecond clock the time budget is measured with.
#include "driver/input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "driver/options.h"

int input_fd = STDIN_FILENO;
int input_initialized;
int input_is_pipe;
int search_start_cs;
int stop_search;
int first_iteration;

namespace {

// Also the look-ahead for a "quit" while the first iteration runs
// (session_end_waiting): more than any interface has waiting at once.
constexpr int READ_CHUNK = 65536;
constexpr int64_t CENTIS_PER_SECOND = 100;
constexpr int64_t NANOS_PER_CENTI = 10000000;

char pending[READ_CHUNK];  // bytes read from input_fd and not yet handed out as lines
int pending_start;         // first byte of pending not yet handed out
int pending_end;           // one past the last byte read into pending
int input_ended;           // read() reported the end of the input (or an error)

// Makes pending hold at least one byte, reading (and blocking) when it is
// empty. False at the end of the input.
bool fill_pending() {
    if (pending_start < pending_end) return true;
    if (input_ended) return false;
    for (;;) {
        const ssize_t n = read(input_fd, pending, sizeof pending);
        if (n > 0) {
            pending_start = 0;
            pending_end = static_cast<int>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking descriptor: wait for it instead of spinning.
            pollfd p{input_fd, POLLIN, 0};
            poll(&p, 1, -1);
            continue;
        }
        input_ended = 1;  // end of input; a read error ends it too
        return false;
    }
}

}  // namespace

int read_input_line(char* out, int size) {
    assert(size >= 2);
    if (size < 2) {
        if (size == 1) out[0] = '\0';
        return input_ended ? -1 : 0;
    }
    int count = 0;
    while (count < size - 1 && fill_pending()) {
        const char c = pending[pending_start++];
        out[count++] = c;
        if (c == '\n') break;
    }
    out[count] = '\0';
    return count == 0 ? -1 : count;
}

void reset_input(int fd) {
    input_fd = fd;
    input_initialized = 0;
    pending_start = 0;
    pending_end = 0;
    input_ended = 0;
}

int centis_from_time(int64_t seconds, int64_t nanoseconds) {
    // Unsigned arithmetic wraps where the clock is meant to wrap.
    const uint32_t s = static_cast<uint32_t>(seconds);
    const uint32_t c = static_cast<uint32_t>(nanoseconds / NANOS_PER_CENTI);
    return static_cast<int>(s * static_cast<uint32_t>(CENTIS_PER_SECOND) + c);
}

int elapsed_centis(int later, int earlier) {
    return static_cast<int>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

int now_centis() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return centis_from_time(t.tv_sec, t.tv_nsec);
}

unsigned input_waiting() {
    // A terminal is handled like a pipe: bytes waiting (a typed line, since
    // the terminal hands over whole lines) count as input. Nothing typed is
    // discarded at the probe.
    if (!input_initialized) {
        input_initialized = 1;
        input_is_pipe = isatty(input_fd) ? 0 : 1;
    }
    if (pending_start < pending_end) return static_cast<unsigned>(pending_end - pending_start);
    if (input_ended) return 1;

    pollfd p{input_fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&p, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return 1;  // a failing query counts as input waiting
    if (ready == 0) return 0;

    // A read would not block: bytes wait, or the input has ended (a hung-up
    // pipe, a file at its end), which counts as waiting too.
    int bytes = 0;
    if (ioctl(input_fd, FIONREAD, &bytes) == 0 && bytes > 0) return static_cast<unsigned>(bytes);
    return 1;
}

bool session_end_waiting() {
    if (!input_ended) {
        // Move the pending bytes to the front and read behind them what has
        // arrived; a read is made only when poll says it will not block.
        if (pending_start > 0) {
            std::memmove(pending, pending + pending_start, static_cast<size_t>(pending_end - pending_start));
            pending_end -= pending_start;
            pending_start = 0;
        }
        pollfd p{input_fd, POLLIN, 0};
        if (pending_end < READ_CHUNK && poll(&p, 1, 0) > 0) {
            const ssize_t n = read(input_fd, pending + pending_end, static_cast<size_t>(READ_CHUNK - pending_end));
            if (n > 0) pending_end += static_cast<int>(n);
            else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) input_ended = 1;
        }
    }
    if (input_ended) return true;  // the lines still pending are the last ones
    // The lines as the reader will hand them out begin at pending_start and
    // after each newline; the interpreter quits on "quit" or "exit" at the start.
    for (int i = pending_start; i < pending_end;) {
        const int left = pending_end - i;
        if (left >= 4 && (std::memcmp(pending + i, "quit", 4) == 0 || std::memcmp(pending + i, "exit", 4) == 0))
            return true;
        const void* newline = std::memchr(pending + i, '\n', static_cast<size_t>(left));
        if (newline == nullptr) break;
        i = static_cast<int>(static_cast<const char*>(newline) - pending) + 1;
    }
    return false;
}

int check_input_and_time() {
    if (first_iteration) {
        if (input_waiting() && session_end_waiting()) stop_search = 1;
        return 0;
    }
    if (input_waiting()) stop_search = 1;
    return elapsed_centis(now_centis(), search_start_cs) >= move_time_budget ? 1 : 0;
}

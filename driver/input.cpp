// Input on one descriptor: a bounded line reader with its own buffer, a poll
// that tells without reading or waiting whether input has arrived, and the
// centisecond clock the time budget is measured with.
#include "driver/input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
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
int hard_time_limit = NO_HARD_LIMIT;
int (*search_line_hook)(const char* line);

namespace {

constexpr int READ_CHUNK = 4096;
constexpr int64_t CENTIS_PER_SECOND = 100;
constexpr int64_t NANOS_PER_CENTI = 10000000;

char pending[READ_CHUNK];  // bytes read from input_fd and not yet handed out as lines
int pending_start;         // first byte of pending not yet handed out
int pending_end;           // one past the last byte read into pending
int input_ended;           // read() reported the end of the input (or an error)

// Lines read during a search, waiting to be handed out by read_input_line.
constexpr int QUEUE_LINES = 32;
constexpr int QUEUED_LINE_SIZE = 256;
char queued[QUEUE_LINES][QUEUED_LINE_SIZE];
int queued_first;  // index of the oldest queued line
int queued_count;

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

// The reader itself: bytes of pending first, then read() (blocking).
int read_raw_line(char* out, int size) {
    int count = 0;
    while (count < size - 1 && fill_pending()) {
        const char c = pending[pending_start++];
        out[count++] = c;
        if (c == '\n') break;
    }
    out[count] = '\0';
    return count == 0 ? -1 : count;
}

// True when read_raw_line(out, QUEUED_LINE_SIZE) would not block: pending
// holds a newline or a full line's worth of bytes, or the input has ended.
// Reads what the descriptor offers without waiting.
bool line_ready_without_blocking() {
    for (;;) {
        const int held = pending_end - pending_start;
        if (std::memchr(pending + pending_start, '\n', static_cast<size_t>(held)) != nullptr) return true;
        if (held >= QUEUED_LINE_SIZE - 1 || input_ended) return true;
        pollfd p{input_fd, POLLIN, 0};
        int ready;
        do {
            ready = poll(&p, 1, 0);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) return false;
        if (ready < 0) {
            input_ended = 1;
            return true;
        }
        // Room at the end of pending: move what is held to the front.
        if (pending_start > 0) {
            std::memmove(pending, pending + pending_start, static_cast<size_t>(held));
            pending_start = 0;
            pending_end = held;
        }
        ssize_t n;
        do {
            n = read(input_fd, pending + pending_end, sizeof pending - static_cast<size_t>(pending_end));
        } while (n < 0 && errno == EINTR);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        if (n <= 0) input_ended = 1;
        else pending_end += static_cast<int>(n);
    }
}

// The search's poll with a hook: every complete waiting line is read and
// sorted; a line that stops the search ends the reading (what follows it is
// read after the search), and so do a full queue and the end of the input.
void sort_waiting_lines() {
    char line[QUEUED_LINE_SIZE];
    while (line_ready_without_blocking()) {
        if (queued_count == QUEUE_LINES || read_raw_line(line, QUEUED_LINE_SIZE) < 0) {
            stop_search = 1;
            return;
        }
        const int action = search_line_hook(line);
        if (action == LINE_ANSWERED) continue;
        std::memcpy(queued[(queued_first + queued_count) % QUEUE_LINES], line, sizeof line);
        queued_count++;
        if (action == LINE_STOPS_SEARCH) {
            stop_search = 1;
            return;
        }
    }
}

}  // namespace

int queued_line_count() { return queued_count; }

int read_input_line(char* out, int size) {
    assert(size >= 2);
    if (size < 2) {
        if (size == 1) out[0] = '\0';
        return input_ended ? -1 : 0;
    }
    if (queued_count > 0) {
        // A queued line longer than out is cut; its rest is dropped.
        const char* line = queued[queued_first];
        const int count = static_cast<int>(std::min(std::strlen(line), static_cast<size_t>(size - 1)));
        std::memcpy(out, line, static_cast<size_t>(count));
        out[count] = '\0';
        queued_first = (queued_first + 1) % QUEUE_LINES;
        queued_count--;
        return count;
    }
    return read_raw_line(out, size);
}

void reset_input(int fd) {
    input_fd = fd;
    input_initialized = 0;
    pending_start = 0;
    pending_end = 0;
    input_ended = 0;
    queued_first = 0;
    queued_count = 0;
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

int check_input_and_time() {
    if (search_line_hook == nullptr) {
        if (input_waiting()) stop_search = 1;
    } else {
        sort_waiting_lines();
    }
    const int elapsed = elapsed_centis(now_centis(), search_start_cs);
    return elapsed >= move_time_budget || elapsed >= hard_time_limit ? 1 : 0;
}

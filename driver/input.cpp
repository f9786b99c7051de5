// SPDX-License-Identifier: GPL-3.0-or-later
// Input on one descriptor: a bounded line reader with its own buffer, a poll
// that tells without reading or waiting whether input has arrived (and, for
// the front ends that install a classifier, takes the complete lines waiting
// during a search), and the centisecond clock the time budget is measured
// with.
#include "driver/input.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "driver/options.h"
#include "platform/platform.h"
#include "search/search.h"

int input_fd = STANDARD_INPUT;
int input_initialized;
int input_is_pipe;
int search_start_cs;
int stop_search;
int first_iteration;
InputClassifier search_input_classifier;
int search_time_limit = NO_TIME_LIMIT;
long long search_node_limit = NO_NODE_LIMIT;

namespace {

// The reader's buffer is also the queue of the lines a search has
// classified: they stay in it, in order, until read_input_line hands them
// out, and the look-ahead for a "quit" while the first iteration runs
// (session_end_waiting). A read never fills the last INPUT_LINE_QUEUE_SIZE
// bytes, so a line can always be put back in front.
constexpr int PENDING_SIZE = 65536;
constexpr int READ_CHUNK = PENDING_SIZE - INPUT_LINE_QUEUE_SIZE;
constexpr int64_t CENTIS_PER_SECOND = 100;
constexpr int64_t NANOS_PER_CENTI = 10000000;

char pending[PENDING_SIZE];  // bytes read from input_fd and not yet handed out as lines
int pending_start;         // first byte of pending not yet handed out
int pending_end;           // one past the last byte read into pending
int input_ended;           // read() reported the end of the input (or an error)
int classified_end;        // pending_start..classified_end: lines a search has classified and kept
int stop_line_queued;      // a line among those stops the search

// Makes pending hold at least one byte, reading (and blocking) when it is
// empty. False at the end of the input.
bool fill_pending() {
    if (pending_start < pending_end) return true;
    if (input_ended) return false;
    for (;;) {
        const int n = platform_read(input_fd, pending, READ_CHUNK);
        if (n > 0) {
            pending_start = 0;
            pending_end = static_cast<int>(n);
            classified_end = 0;
            stop_line_queued = 0;
            return true;
        }
        if (n == READ_WOULD_BLOCK) {
            // A non-blocking descriptor: wait for it instead of spinning.
            platform_wait_readable(input_fd, -1);
            continue;
        }
        input_ended = 1;  // end of input; a read error ends it too
        return false;
    }
}

// Is a read possible without blocking? timeout_ms -1 waits for one.
bool input_readable(int timeout_ms) {
    return platform_wait_readable(input_fd, timeout_ms);  // a failing wait counts as readable: the read then tells
}

// Reads what is waiting into the free end of pending, without blocking,
// until nothing more waits or the buffer is full. Moves the unread bytes to
// the front first.
void read_waiting_input() {
    if (input_ended || !input_readable(0)) return;
    if (pending_start > 0) {
        const int kept = pending_end - pending_start;
        std::memmove(pending, pending + pending_start, static_cast<size_t>(kept));
        classified_end -= pending_start;
        pending_start = 0;
        pending_end = kept;
    }
    do {
        const int room = READ_CHUNK - pending_end;
        if (room <= 0) return;
        const int n = platform_read(input_fd, pending + pending_end, room);
        if (n > 0) {
            pending_end += n;
        } else {
            if (n != READ_WOULD_BLOCK) input_ended = 1;
            return;
        }
    } while (input_readable(0));
}

// Classifies the complete lines waiting, in order, with the installed
// classifier. True when the search must stop: a stopping line is queued, the
// buffer is full, or the input has ended.
bool take_search_input() {
    classified_end = std::max(classified_end, pending_start);
    if (stop_line_queued) return true;
    read_waiting_input();
    for (;;) {
        const char* start = pending + classified_end;
        const int available = pending_end - classified_end;
        const char* newline = static_cast<const char*>(std::memchr(start, '\n', static_cast<size_t>(available)));
        if (newline == nullptr) {
            // Only a partial line, or nothing: wait for the rest, unless no
            // more can come or fit.
            return input_ended || pending_end - pending_start >= READ_CHUNK;
        }
        const int length = static_cast<int>(newline - start) + 1;
        char line[CLASSIFIED_LINE_SIZE];
        const int shown = std::min(length, CLASSIFIED_LINE_SIZE - 1);
        std::memcpy(line, start, static_cast<size_t>(shown));
        line[shown] = '\0';

        switch (search_input_classifier(line)) {
            case INPUT_STOP:
                stop_line_queued = 1;
                classified_end += length;
                return true;
            case INPUT_ANSWERED:
                // Consumed: the lines behind it close up.
                std::memmove(pending + classified_end, pending + classified_end + length,
                             static_cast<size_t>(pending_end - classified_end - length));
                pending_end -= length;
                break;
            case INPUT_DEFER:
                classified_end += length;
                break;
        }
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
    // Lines handed out leave the queue a search kept.
    if (pending_start >= classified_end) stop_line_queued = 0;
    return count == 0 ? -1 : count;
}

int unread_input_line(const char* line) {
    const int length = static_cast<int>(std::strlen(line));
    if (length >= INPUT_LINE_QUEUE_SIZE || pending_end - pending_start + length > PENDING_SIZE) return 0;
    if (pending_start < length) {
        const int kept = pending_end - pending_start;
        std::memmove(pending + length, pending + pending_start, static_cast<size_t>(kept));
        pending_start = length;
        pending_end = length + kept;
    }
    pending_start -= length;
    std::memcpy(pending + pending_start, line, static_cast<size_t>(length));
    classified_end = pending_start;
    stop_line_queued = 0;
    return 1;
}

void reset_input(int fd) {
    input_fd = fd;
    input_initialized = 0;
    pending_start = 0;
    pending_end = 0;
    input_ended = 0;
    classified_end = 0;
    stop_line_queued = 0;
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
    int64_t seconds = 0, nanoseconds = 0;
    platform_monotonic_time(&seconds, &nanoseconds);
    return centis_from_time(seconds, nanoseconds);
}

unsigned input_waiting() {
    // A terminal is handled like a pipe: bytes waiting (a typed line, since
    // the terminal hands over whole lines) count as input. Nothing typed is
    // discarded at the probe.
    if (!input_initialized) {
        input_initialized = 1;
        input_is_pipe = platform_is_terminal(input_fd) ? 0 : 1;
    }
    if (pending_start < pending_end) return static_cast<unsigned>(pending_end - pending_start);
    if (input_ended) return 1;

    // Bytes waiting, or an input that has ended (a hung-up pipe, a file at
    // its end), or a failing query: each counts as input waiting.
    return platform_bytes_waiting(input_fd);
}

bool session_end_waiting() {
    read_waiting_input();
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
    // Without a classifier (version 1) waiting input stops the search unread;
    // with one, only a line it classifies as stopping does.
    const bool input_stops = search_input_classifier == nullptr ? input_waiting() != 0 : take_search_input();
    if (first_iteration) {
        if (input_stops && session_end_waiting()) stop_search = STOP_NOW;
        return 0;
    }
    if (input_stops) stop_search = STOP_NOW;
    const int elapsed = elapsed_centis(now_centis(), search_start_cs);
    if (elapsed >= move_time_budget) return 1;
    if (elapsed >= search_time_limit) return 1;
    if (search_node_limit != NO_NODE_LIMIT && node_count >= search_node_limit) return 1;
    return 0;
}

void wait_for_stopping_input() {
    if (search_input_classifier == nullptr) {
        while (!input_waiting()) input_readable(-1);
        return;
    }
    while (!take_search_input()) input_readable(-1);
}

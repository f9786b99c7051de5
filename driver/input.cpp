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
InputClassifier search_input_classifier;
int search_held;
int input_line_limit;
int search_unbounded;
int search_time_limit = NO_TIME_LIMIT;
int search_deadline = NO_TIME_LIMIT;

namespace {

// The reader's buffer is also the queue of the lines a search has
// classified: they stay in it, in order, until read_input_line hands them
// out, and the look-ahead for a "quit" while the first iteration runs
// (session_end_waiting). A read never fills the last INPUT_LINE_QUEUE_SIZE
// bytes, so a line can always be put back in front. It holds a line of the
// longest length a front end takes, with room to spare for the lines
// queued before it.
constexpr int PENDING_SIZE = 262144;
constexpr int READ_CHUNK = PENDING_SIZE - INPUT_LINE_QUEUE_SIZE;
constexpr int64_t CENTIS_PER_SECOND = 100;
constexpr int64_t NANOS_PER_CENTI = 10000000;
constexpr int64_t MILLIS_PER_SECOND = 1000;
constexpr int64_t NANOS_PER_MILLI = 1000000;

char pending[PENDING_SIZE];  // bytes read from input_fd and not yet handed out as lines
int pending_start;         // first byte of pending not yet handed out
int pending_end;           // one past the last byte read into pending
int input_ended;           // read() reported the end of the input (or an error)
int classified_end;        // pending_start..classified_end: lines a search has classified and kept
int stop_line_queued;      // a line among those stops the search
int pending_at_search_start;  // bytes of pending not handed out when the search began
int dropping_overlong;     // the last line in pending is longer than input_line_limit: the rest of it is dropped as it is read

static_assert(PENDING_SIZE - INPUT_LINE_QUEUE_SIZE > MAX_INPUT_LINE_LIMIT + 1,
              "the queue holds a line of the longest length a front end takes, and more");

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
            // The reader itself takes the rest of a line cut while queued.
            dropping_overlong = 0;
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

// The bytes from first to pending_end have just been read. A line longer
// than input_line_limit keeps only its first input_line_limit characters
// and its newline: the reader discards it whole all the same, and it can
// never fill the queue.
void drop_overlong_tail(int first) {
    if (input_line_limit <= 0) return;
    if (dropping_overlong) {
        const void* newline = std::memchr(pending + first, '\n', static_cast<size_t>(pending_end - first));
        if (newline == nullptr) {
            pending_end = first;
            return;
        }
        const int kept = static_cast<int>(static_cast<const char*>(newline) - pending);
        std::memmove(pending + first, pending + kept, static_cast<size_t>(pending_end - kept));
        pending_end -= kept - first;
        dropping_overlong = 0;
    }
    // The start of the last line, which has no newline yet.
    int tail = pending_end;
    while (tail > pending_start && pending[tail - 1] != '\n') tail--;
    if (pending_end - tail > input_line_limit) {
        pending_end = tail + input_line_limit;
        dropping_overlong = 1;
    }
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
            const int first = pending_end;
            pending_end += n;
            drop_overlong_tail(first);
        } else {
            if (n != READ_WOULD_BLOCK) input_ended = 1;
            return;
        }
    } while (input_readable(0));
}

// No more input fits in the queue.
bool queue_full() { return pending_end - pending_start >= READ_CHUNK; }

// What the lines waiting mean to a search.
enum class SearchInput {
    GOES_ON,  // no line stops it
    STOPS,    // a stopping line is queued, or the input has ended
    BLOCKED,  // the queue is full of lines that do not stop it: the input behind them is not read
};

// Classifies the complete lines waiting, in order, with the installed
// classifier. A line longer than input_line_limit is no command (the reader
// discards it): the classifier is shown an empty line in its place.
SearchInput scan_search_input() {
    classified_end = std::max(classified_end, pending_start);
    if (stop_line_queued) return SearchInput::STOPS;
    read_waiting_input();
    for (;;) {
        const char* start = pending + classified_end;
        const int available = pending_end - classified_end;
        const char* newline = static_cast<const char*>(std::memchr(start, '\n', static_cast<size_t>(available)));
        if (newline == nullptr) {
            // Only a partial line, or nothing: wait for the rest, unless no
            // more can come or fit. A held search waits here for it.
            if (input_ended) return SearchInput::STOPS;
            if (queue_full()) return SearchInput::BLOCKED;
            if (!search_held) return SearchInput::GOES_ON;
            input_readable(-1);
            read_waiting_input();
            continue;
        }
        const int length = static_cast<int>(newline - start) + 1;
        const bool overlong = input_line_limit > 0 && length > input_line_limit;
        const char* text = overlong ? "\n" : start;
        const int shown = overlong ? 1 : std::min(length, CLASSIFIED_LINE_SIZE - 1);
        char line[CLASSIFIED_LINE_SIZE];
        std::memcpy(line, text, static_cast<size_t>(shown));
        line[shown] = '\0';

        switch (search_input_classifier(line)) {
            case INPUT_STOP:
                stop_line_queued = 1;
                classified_end += length;
                return SearchInput::STOPS;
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

// The poll's view: a full queue stops only a search that no limit ends, so
// that its lines get read; any other search goes on, and the input waits in
// the system's pipe until the search is over.
bool take_search_input() {
    const SearchInput input = scan_search_input();
    return input == SearchInput::STOPS || (input == SearchInput::BLOCKED && search_unbounded);
}

// After the reader handed out a line: lines handed out leave the queue a
// search kept.
void line_handed_out() {
    if (pending_start >= classified_end) stop_line_queued = 0;
}

}  // namespace

int read_input_line(char* out, int size) {
    assert(size >= 2);
    if (size < 2) {
        if (size == 1) out[0] = '\0';
        return input_ended ? INPUT_END : 0;
    }
    int count = 0;
    while (count < size - 1 && fill_pending()) {
        const char c = pending[pending_start++];
        out[count++] = c;
        if (c == '\n') break;
    }
    out[count] = '\0';
    line_handed_out();
    return count == 0 ? INPUT_END : count;
}

int read_whole_line(char* out, int size) {
    assert(size >= 2);
    if (size < 2) {
        if (size == 1) out[0] = '\0';
        return input_ended ? INPUT_END : 0;
    }
    int count = 0;
    bool any = false;
    bool too_long = false;
    while (fill_pending()) {
        const char c = pending[pending_start++];
        any = true;
        if (count < size - 1) out[count++] = c;
        else too_long = true;
        if (c == '\n') break;
    }
    out[count] = '\0';
    line_handed_out();
    if (!any) return INPUT_END;
    return too_long ? INPUT_LINE_TOO_LONG : count;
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
    dropping_overlong = 0;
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

int64_t now_millis() {
    int64_t seconds = 0, nanoseconds = 0;
    platform_monotonic_time(&seconds, &nanoseconds);
    return seconds * MILLIS_PER_SECOND + nanoseconds / NANOS_PER_MILLI;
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

void note_input_at_search_start() {
    read_waiting_input();
    pending_at_search_start = pending_end - pending_start;
}

bool poll_input_and_time(SearchContext& ctx, int budget) {
    // Without a classifier (version 1) waiting input stops the search unread;
    // with one, only a line it classifies as stopping does.
    const bool input_stops = search_input_classifier == nullptr ? input_waiting() != 0 : take_search_input();
    const int elapsed = elapsed_centis(now_centis(), ctx.start_cs);
    if (ctx.first_iteration) {
        // In version 1 a line that was waiting when the search began came
        // with the move and waits for it; session_end_waiting has read in,
        // unread, what has arrived since.
        const bool stops_first = search_input_classifier != nullptr || session_end_waiting() ||
                                 pending_end - pending_start > pending_at_search_start;
        if ((input_stops && stops_first) || elapsed >= ctx.deadline) ctx.stop_search = STOP_NOW;
        return false;
    }
    if (input_stops) ctx.stop_search = STOP_NOW;
    if (elapsed >= budget) return true;
    if (elapsed >= ctx.time_limit) return true;
    if (elapsed >= ctx.deadline) return true;
    if (ctx.node_limit != NO_NODE_LIMIT && ctx.node_count >= ctx.node_limit) return true;
    return false;
}

bool wait_for_stopping_input() {
    if (search_input_classifier == nullptr) {
        while (!input_waiting()) input_readable(-1);
        return true;
    }
    for (;;) {
        switch (scan_search_input()) {
            case SearchInput::STOPS: return true;
            case SearchInput::BLOCKED: return false;
            case SearchInput::GOES_ON: input_readable(-1); break;
        }
    }
}


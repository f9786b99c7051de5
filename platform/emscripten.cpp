// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer under Emscripten. Standard input comes from the host
// through two functions of a JavaScript library (platform/node_input.js for
// node; a page supplies its own): one that reads what has arrived without
// waiting, and one that sleeps. Reads ahead are kept here, so that a poll
// can tell whether input is waiting. Other descriptors (the bench's pipe) are
// Emscripten's own and are read and polled as on POSIX. There are no worker
// processes. Pipes, the clock and files are in posix_files.cpp.
#include "platform/platform.h"
#include "platform/posix_files.h"

#include <poll.h>

// Reads up to size bytes of what has arrived on standard input into buffer
// without waiting: the count (> 0), 0 at the end of the input, -1 on an
// error, -2 when nothing has arrived yet.
extern "C" int velmarch_input_read(char* buffer, int size);
// Sleeps (blocks the program) for ms milliseconds.
extern "C" void velmarch_sleep(int ms);

namespace {

constexpr int HOST_NOTHING_YET = -2;
constexpr int SLEEP_MS = 1;

// Standard input read from the host and not yet handed out.
struct HostInput {
    char ahead[1 << 16];
    int start = 0, end = 0;  // ahead[start .. end) waits
    int result = 1;          // 1 until the host reports the end (READ_ENDED) or an error (READ_FAILED)
};
HostInput host;

// Takes what has arrived into the buffer when it is empty; true when bytes
// wait or the input has ended.
bool host_input_ready() {
    if (host.start < host.end || host.result <= 0) return true;
    const int n = velmarch_input_read(host.ahead, static_cast<int>(sizeof host.ahead));
    if (n == HOST_NOTHING_YET) return false;
    if (n > 0) {
        host.start = 0;
        host.end = n;
    } else {
        host.result = n < 0 ? READ_FAILED : READ_ENDED;
    }
    return true;
}

// Waits for standard input: true when it is ready, false at the timeout.
bool wait_for_host(int timeout_ms) {
    int waited = 0;
    while (!host_input_ready()) {
        if (timeout_ms >= 0 && waited >= timeout_ms) return false;
        velmarch_sleep(SLEEP_MS);
        waited += SLEEP_MS;
    }
    return true;
}

}  // namespace

void platform_set_up_standard_streams() { std::setvbuf(stdout, nullptr, _IOLBF, 0); }

int platform_read(int fd, char* buffer, int size) {
    if (fd == STANDARD_INPUT) {
        wait_for_host(-1);
        if (host.start == host.end) return host.result;
        const int n = host.end - host.start < size ? host.end - host.start : size;
        for (int i = 0; i < n; i++) buffer[i] = host.ahead[host.start + i];
        host.start += n;
        return n;
    }
    return posix_read(fd, buffer, size);
}

bool platform_wait_readable(int fd, int timeout_ms) {
    if (fd == STANDARD_INPUT) return wait_for_host(timeout_ms);
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeout_ms) != 0;
}

unsigned platform_bytes_waiting(int fd) {
    if (fd == STANDARD_INPUT) {
        if (!host_input_ready()) return 0;
        return host.start < host.end ? static_cast<unsigned>(host.end - host.start) : 1;
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, 0);
    return ready == 0 ? 0 : 1;
}

bool platform_is_terminal(int) { return false; }

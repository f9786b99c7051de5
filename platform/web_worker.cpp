// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer in a browser's Web Worker (WebAssembly, built with
// Emscripten; web/worker.cmake). The page's lines arrive as messages and wait
// in a queue kept by the Worker script (web/worker/pre.js); standard input
// reads that queue. Output lines go back as messages through the C library's
// standard output. Book files are the bytes the script fetched from beside
// itself before the engine started.
//
// A search polls the input every so many nodes, but messages are delivered
// only while the Worker's event loop runs. So a poll hands control back to
// the event loop (an asynchronous call: Asyncify unwinds and rewinds the
// stack, or the browser's promise integration suspends it) once
// YIELD_SLICE_MS has passed since the last time, and otherwise only looks at
// the queue. A read with nothing queued waits for the next message
// the same way.
#include "platform/platform.h"

#include <emscripten.h>

#include <cstring>

namespace {

// Longest time a search runs without letting messages in. Each turn of the
// event loop costs a little; at this spacing the turns cost about one per
// cent of the search, and a stop is seen within this time.
// (VELMARCH_WORKER_YIELD_SLICE_MS sets another, for measuring.)
#ifndef VELMARCH_WORKER_YIELD_SLICE_MS
#define VELMARCH_WORKER_YIELD_SLICE_MS 10.0
#endif
constexpr double YIELD_SLICE_MS = VELMARCH_WORKER_YIELD_SLICE_MS;

double last_yield_ms;

// The bytes of the books, fetched once; a book is read many times.
struct BookBytes {
    const char* name;
    char* bytes;  // nullptr until loaded
    int size;
};
BookBytes books[] = {{"white.bin", nullptr, 0}, {"black.bin", nullptr, 0}};

}  // namespace

// The queue of input bytes and the books live in the Worker script.
EM_JS(int, worker_queued_bytes, (), { return velmarchWorker.queuedBytes(); });
EM_JS(int, worker_take_bytes, (char* buffer, int size), { return velmarchWorker.takeBytes(buffer, size); });
EM_JS(int, worker_book_size, (const char* name), { return velmarchWorker.bookSize(UTF8ToString(name)); });
EM_JS(void, worker_copy_book, (const char* name, char* buffer), {
    velmarchWorker.copyBook(UTF8ToString(name), buffer);
});
#ifndef VELMARCH_WORKER_YIELD
#define VELMARCH_WORKER_YIELD 1
#endif
#if VELMARCH_WORKER_YIELD && VELMARCH_WORKER_JSPI
// The same wait through the browser's promise integration: the Worker script
// makes this import a suspending one, so the returned promise suspends the
// engine's stack as it is, without any instrumentation.
EM_JS(void, worker_wait_for_message, (int timeout_ms), { return velmarchWorker.waitForMessage(timeout_ms); });
#elif VELMARCH_WORKER_YIELD
// Lets the event loop run: at once when timeout_ms is 0, until a message
// arrives or timeout_ms passes otherwise (-1: no limit).
EM_ASYNC_JS(void, worker_wait_for_message, (int timeout_ms), { await velmarchWorker.waitForMessage(timeout_ms); });
#else
void worker_wait_for_message(int) {}
#endif

namespace {

// Lets queued messages in when the time slice is over.
void yield_when_slice_is_over() {
    const double now = emscripten_get_now();
    if (now - last_yield_ms < YIELD_SLICE_MS) return;
    worker_wait_for_message(0);
    last_yield_ms = emscripten_get_now();
}

}  // namespace

void platform_set_up_standard_streams() {
    // Each line is one message: the C library hands the line over at its end.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

int platform_read(int fd, char* buffer, int size) {
    if (fd != STANDARD_INPUT || size < 1) return READ_FAILED;
    const int n = worker_take_bytes(buffer, size);
    return n > 0 ? n : READ_WOULD_BLOCK;  // the page may always send more: the input never ends
}

bool platform_wait_readable(int fd, int timeout_ms) {
    if (fd != STANDARD_INPUT) return true;
    if (timeout_ms == 0) {
        yield_when_slice_is_over();
        return worker_queued_bytes() > 0;
    }
    if (worker_queued_bytes() == 0) {
        worker_wait_for_message(timeout_ms);
        last_yield_ms = emscripten_get_now();
    }
    return worker_queued_bytes() > 0;
}

unsigned platform_bytes_waiting(int fd) {
    if (fd != STANDARD_INPUT) return 1;
    yield_when_slice_is_over();
    return static_cast<unsigned>(worker_queued_bytes());
}

bool platform_is_terminal(int) { return false; }

bool platform_pipe(int*) { return false; }

bool platform_write_all(int fd, const char* data, size_t size) {
    std::FILE* stream = fd == 1 ? stdout : fd == 2 ? stderr : nullptr;
    return stream != nullptr && std::fwrite(data, 1, size, stream) == size && std::fflush(stream) == 0;
}

void platform_close(int) {}

void platform_monotonic_time(int64_t* seconds, int64_t* nanoseconds) {
    const double ms = emscripten_get_now();
    const int64_t whole_ms = static_cast<int64_t>(ms);
    *seconds = whole_ms / 1000;
    *nanoseconds = (whole_ms % 1000) * 1000000 + static_cast<int64_t>((ms - static_cast<double>(whole_ms)) * 1e6);
}

std::FILE* platform_open_regular_file(const char* path) {
    for (BookBytes& book : books) {
        if (std::strcmp(path, book.name) != 0) continue;
        if (book.bytes == nullptr) {
            const int size = worker_book_size(book.name);
            if (size <= 0) return nullptr;
            book.bytes = new char[static_cast<size_t>(size)];
            book.size = size;
            worker_copy_book(book.name, book.bytes);
        }
        return fmemopen(book.bytes, static_cast<size_t>(book.size), "rb");
    }
    return nullptr;  // no other file is there
}

std::FILE* platform_temporary_file() { return nullptr; }

// A Worker has no files to write: the book builder does not run here.
bool platform_write_temporary_beside(const std::string& path, const std::string&, std::string&, std::string& error) {
    error = "cannot write beside " + path + ": a Web Worker has no files";
    return false;
}

bool platform_rename_over(const std::string&, const std::string& to, std::string& error) {
    error = "cannot write " + to + ": a Web Worker has no files";
    return false;
}

bool platform_link_file(const std::string&, const std::string&) { return false; }

void platform_remove_file(const std::string&) {}

bool platform_file_exists(const std::string&) { return false; }

bool platform_is_directory(const std::string&) { return false; }

bool platform_make_directories(const std::string& path, std::string& error) {
    error = "cannot create the directory " + path + ": a Web Worker has no files";
    return false;
}

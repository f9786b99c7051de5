// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer on Windows: the C runtime's descriptors over Win32
// handles. Input waiting on a pipe is found with PeekNamedPipe, on a console
// by its pending key events; the clock is the performance counter. There are
// no worker processes: velmarch-book replays its games in its own process.
//
// A pipe that cannot be peeked (Wine's standard input from a Unix pipe
// answers PeekNamedPipe with ERROR_NOT_SUPPORTED) is read by a thread of its
// own into a queue, which the reads and polls of that descriptor then use.
#include "platform/platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The reading thread of a pipe that cannot be peeked, and the bytes it has
// read that no read has taken yet.
struct QueuedInput {
    int fd = -1;  // the descriptor it reads; -1 while there is none
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::mutex lock;
    std::condition_variable changed;
    std::string bytes;   // read, not yet taken
    bool ended = false;  // the pipe has reached its end or failed
    bool failed = false;
};
QueuedInput queued;

// At most this much is read ahead: a writer that floods the pipe waits.
constexpr size_t QUEUE_LIMIT = 1 << 20;

void read_into_queue() {
    char chunk[1 << 16];
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(queued.lock);
            queued.changed.wait(hold, [] { return queued.bytes.size() < QUEUE_LIMIT; });
        }
        DWORD got = 0;
        const BOOL ok = ReadFile(queued.handle, chunk, sizeof chunk, &got, nullptr);
        const DWORD error = ok ? 0 : GetLastError();
        std::lock_guard<std::mutex> hold(queued.lock);
        if (ok && got > 0) {
            queued.bytes.append(chunk, got);
            queued.changed.notify_all();
            continue;
        }
        // The end of a byte pipe reads as nothing, or as a broken pipe.
        queued.ended = true;
        queued.failed = !ok && error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF;
        queued.changed.notify_all();
        return;
    }
}

// Starts the thread for fd, unless it runs already; false when fd is not
// the descriptor it reads (only one pipe gets one).
bool queue_input(int fd, HANDLE h) {
    if (queued.fd == fd) return true;
    if (queued.fd >= 0) return false;
    queued.fd = fd;
    queued.handle = h;
    std::thread(read_into_queue).detach();
    return true;
}

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

enum class InputKind { PIPE, CONSOLE, OTHER };

InputKind find_kind(HANDLE h) {
    switch (GetFileType(h)) {
        case FILE_TYPE_PIPE:
            return InputKind::PIPE;
        case FILE_TYPE_CHAR: {
            DWORD mode = 0;
            return GetConsoleMode(h, &mode) ? InputKind::CONSOLE : InputKind::OTHER;
        }
        default:
            return InputKind::OTHER;  // a file or a device: reads do not wait
    }
}

// The kind of the handle last asked about, found once: the search's polls
// ask about the same input every time, and each query is a system call.
InputKind kind_of(HANDLE h) {
    static HANDLE known = INVALID_HANDLE_VALUE;
    static InputKind kind = InputKind::OTHER;
    if (h != known) {
        kind = find_kind(h);
        known = h;
    }
    return kind;
}

// Key presses with a character among the console's pending events; the
// events stay where they are.
unsigned console_keys_waiting(HANDLE h) {
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(h, &count)) return 1;
    if (count == 0) return 0;
    INPUT_RECORD records[128];
    DWORD got = 0;
    if (!PeekConsoleInputA(h, records, count < 128 ? count : 128, &got)) return 1;
    unsigned keys = 0;
    for (DWORD i = 0; i < got; i++)
        if (records[i].EventType == KEY_EVENT && records[i].Event.KeyEvent.bKeyDown &&
            records[i].Event.KeyEvent.uChar.AsciiChar != 0)
            keys++;
    return keys;
}

// Bytes in the queue of the reading thread; 1 once its pipe has ended.
unsigned queued_bytes_waiting() {
    std::lock_guard<std::mutex> hold(queued.lock);
    if (!queued.bytes.empty()) return static_cast<unsigned>(queued.bytes.size());
    return queued.ended ? 1 : 0;
}

// Bytes in the pipe; 1 when it is broken (the writer has gone: a read ends
// the input) or the query fails. A pipe that cannot be peeked gets its
// reading thread.
unsigned pipe_bytes_waiting(int fd, HANDLE h) {
    if (queued.fd == fd) return queued_bytes_waiting();
    DWORD available = 0;
    if (PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr)) return available;
    if (GetLastError() == ERROR_NOT_SUPPORTED && queue_input(fd, h)) return queued_bytes_waiting();
    return 1;
}

std::string system_error_text(DWORD code) {
    char text[256] = "";
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                       sizeof text, nullptr) == 0)
        std::snprintf(text, sizeof text, "error %lu", static_cast<unsigned long>(code));
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == '.')) text[--n] = '\0';
    return text;
}

}  // namespace

void platform_set_up_standard_streams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The C runtime has no line buffering (it takes _IOLBF for full
    // buffering): both output streams are unbuffered, and every character
    // printed goes out at once, in the order printed.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

int platform_read(int fd, char* buffer, int size) {
    if (queued.fd == fd) {
        std::unique_lock<std::mutex> hold(queued.lock);
        queued.changed.wait(hold, [] { return !queued.bytes.empty() || queued.ended; });
        if (queued.bytes.empty()) return queued.failed ? READ_FAILED : READ_ENDED;
        const size_t n = queued.bytes.size() < static_cast<size_t>(size) ? queued.bytes.size() : static_cast<size_t>(size);
        std::memcpy(buffer, queued.bytes.data(), n);
        queued.bytes.erase(0, n);
        queued.changed.notify_all();
        return static_cast<int>(n);
    }
    const int n = _read(fd, buffer, static_cast<unsigned>(size));
    if (n >= 0) return n;
    return errno == EAGAIN ? READ_WOULD_BLOCK : READ_FAILED;
}

bool platform_wait_readable(int fd, int timeout_ms) {
    const HANDLE h = handle_of(fd);
    const InputKind kind = kind_of(h);
    if (kind == InputKind::OTHER) return true;
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (kind == InputKind::PIPE) {
            if (pipe_bytes_waiting(fd, h) > 0) return true;
            if (queued.fd == fd) {
                // The thread tells when bytes come.
                std::unique_lock<std::mutex> hold(queued.lock);
                const auto ready = [] { return !queued.bytes.empty() || queued.ended; };
                if (timeout_ms < 0) queued.changed.wait(hold, ready);
                else queued.changed.wait_for(hold, std::chrono::milliseconds(timeout_ms), ready);
                return ready();
            }
        } else {
            if (console_keys_waiting(h) > 0) return true;
        }
        if (timeout_ms == 0) return false;
        if (timeout_ms > 0 && GetTickCount64() - start >= static_cast<ULONGLONG>(timeout_ms)) return false;
        // A pipe cannot be waited on without reading it; a console is
        // signalled by any event, a key or not.
        if (kind == InputKind::CONSOLE) WaitForSingleObject(h, timeout_ms < 0 ? 10 : 1);
        else Sleep(1);
    }
}

unsigned platform_bytes_waiting(int fd) {
    const HANDLE h = handle_of(fd);
    switch (kind_of(h)) {
        case InputKind::PIPE:
            return pipe_bytes_waiting(fd, h);
        case InputKind::CONSOLE:
            return console_keys_waiting(h);
        default:
            return 1;
    }
}

bool platform_is_terminal(int fd) { return kind_of(handle_of(fd)) == InputKind::CONSOLE; }

bool platform_pipe(int fds[2]) { return _pipe(fds, 1 << 16, _O_BINARY) == 0; }

bool platform_write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
        const int n = _write(fd, data, chunk);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void platform_close(int fd) { _close(fd); }

void platform_monotonic_time(int64_t* seconds, int64_t* nanoseconds) {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    const int64_t f = frequency.QuadPart, c = counter.QuadPart;
    *seconds = c / f;
    *nanoseconds = (c % f) * 1000000000 / f;
}

std::FILE* platform_open_regular_file(const char* path) {
    // Opening a pipe or a device by name does not wait either; only a disk
    // file is kept.
    const HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(h);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "rb");
    if (file == nullptr) _close(fd);
    return file;
}

std::FILE* platform_temporary_file() {
    // The C runtime's tmpfile() writes to the root of the drive; this one
    // uses the user's temporary directory.
    char directory[MAX_PATH + 1];
    char name[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof directory, directory);
    if (n == 0 || n > MAX_PATH || GetTempFileNameA(directory, "vmb", 0, name) == 0) return nullptr;
    const HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DeleteFileA(name);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "w+b");
    if (file == nullptr) _close(fd);
    return file;
}

bool platform_write_temporary_beside(const std::string& path, const std::string& bytes, std::string& temp,
                                     std::string& error) {
    std::string directory = ".";
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos) directory = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
    char name[MAX_PATH + 1];
    if (GetTempFileNameA(directory.c_str(), "vmb", 0, name) == 0) {
        error = "cannot create a temporary file in " + directory + ": " + system_error_text(GetLastError());
        return false;
    }
    const HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = h != INVALID_HANDLE_VALUE;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const size_t left = bytes.size() - done;
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0) ok = false;
        done += written;
    }
    if (ok && !FlushFileBuffers(h)) ok = false;
    DWORD code = ok ? 0 : GetLastError();
    if (h != INVALID_HANDLE_VALUE && !CloseHandle(h) && ok) {
        ok = false;
        code = GetLastError();
    }
    if (!ok) {
        error = "cannot write " + std::string(name) + ": " + system_error_text(code);
        DeleteFileA(name);
        return false;
    }
    temp = name;
    return true;
}

bool platform_rename_over(const std::string& from, const std::string& to, std::string& error) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    error = "cannot write " + to + ": " + system_error_text(GetLastError());
    return false;
}

bool platform_link_file(const std::string& existing, const std::string& second_name) {
    return CreateHardLinkA(second_name.c_str(), existing.c_str(), nullptr) != 0;
}

void platform_remove_file(const std::string& path) { DeleteFileA(path.c_str()); }

bool platform_file_exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool platform_is_directory(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool platform_make_directories(const std::string& path, std::string& error) {
    // Each prefix that ends before a separator, then the whole path; a drive
    // ("C:") and doubled or trailing separators make no parts of their own.
    auto separator = [](char c) { return c == '/' || c == '\\'; };
    for (size_t end = 1; end <= path.size(); end++) {
        if (end < path.size() && !separator(path[end])) continue;
        if (separator(path[end - 1]) || path[end - 1] == ':') continue;
        const std::string part = path.substr(0, end);
        if (CreateDirectoryA(part.c_str(), nullptr)) continue;
        const DWORD code = GetLastError();
        if (platform_is_directory(part)) continue;
        error = "cannot create the directory " + part + ": " + system_error_text(code);
        return false;
    }
    return true;
}

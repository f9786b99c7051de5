// SPDX-License-Identifier: GPL-3.0-or-later
// What the operating system provides, behind one interface: the standard
// streams, reading and polling the input, the clock, opening a file without
// blocking, temporary and replaced files, pipes, and worker processes. It is
// the lowest layer: every module may use it, it uses none of them, and no
// other file includes a system header. The build chooses one implementation
// per platform: platform/posix.cpp, platform/windows.cpp or
// platform/emscripten.cpp (the first and the last with posix_files.cpp).
//
// Descriptors are the C library's small integers (0 is standard input);
// where the system has handles of its own, the implementation maps them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// --- Standard streams ------------------------------------------------------

// Sets up the standard streams for the protocols: bytes pass unchanged
// both ways (no newline translation), and what is printed reaches the reader
// at the end of each line at the latest. Called once, before any output.
void platform_set_up_standard_streams();

// --- Input -------------------------------------------------------------------

constexpr int STANDARD_INPUT = 0;

// Results of platform_read other than a count of bytes.
constexpr int READ_ENDED = 0;         // end of the input
constexpr int READ_FAILED = -1;       // a read error
constexpr int READ_WOULD_BLOCK = -2;  // nothing has arrived on a descriptor that does not block

// Reads up to size bytes (size >= 1) of what has arrived on fd, waiting for
// the first one on a descriptor that blocks. The count read (> 0), or one of
// the results above. An interrupted read is retried.
int platform_read(int fd, char* buffer, int size);
// Waits until a read on fd would not block: true then, false when
// timeout_ms (-1: no limit, 0: do not wait) passes first. A failing wait
// counts as readable (the read then tells).
bool platform_wait_readable(int fd, int timeout_ms);
// Never reads or waits: 0 when nothing has arrived on fd; otherwise the
// bytes waiting, or 1 when their number is unknown, the input has ended or
// the query fails (a read would then not block).
unsigned platform_bytes_waiting(int fd);
// fd is a terminal (a console), not a pipe or a file.
bool platform_is_terminal(int fd);

// A pipe: fds[0] the end to read, fds[1] the end to write. False when none
// can be made.
bool platform_pipe(int fds[2]);
// Writes all of size bytes to fd; false on an error.
bool platform_write_all(int fd, const char* data, size_t size);
void platform_close(int fd);

// --- Clock -------------------------------------------------------------------

// A monotonic clock: whole seconds and the nanoseconds within the second,
// since some fixed moment.
void platform_monotonic_time(int64_t* seconds, int64_t* nanoseconds);

// --- Files -------------------------------------------------------------------

// Opens path for reading in binary mode when it is a regular file. The open
// never blocks (a FIFO without a writer would); nullptr for anything else (a
// FIFO, a device, a directory, a missing file). Close it with std::fclose.
std::FILE* platform_open_regular_file(const char* path);
// A new temporary file, open for update in binary mode, that goes away when
// it is closed or the program ends; nullptr when none can be made.
std::FILE* platform_temporary_file();
// Writes bytes to a new file beside path (in the same directory, so that it
// can be renamed over path), created with the ordinary mode and flushed to
// the disk; its name goes into temp. On failure nothing is left behind, and
// error says why.
bool platform_write_temporary_beside(const std::string& path, const std::string& bytes, std::string& temp,
                                     std::string& error);
// Renames from over to, replacing a file there at once: a reader sees the
// old file or the new one, never part of one. False with error otherwise.
bool platform_rename_over(const std::string& from, const std::string& to, std::string& error);
// A second name for an existing file (a hard link); false when none can be made.
bool platform_link_file(const std::string& existing, const std::string& second_name);
void platform_remove_file(const std::string& path);
bool platform_file_exists(const std::string& path);  // anything by that name, a directory included
bool platform_is_directory(const std::string& path);
// Makes the directory path and every missing parent, as "mkdir -p" does; a
// directory that exists already is fine. False with error (naming the part
// that could not be made, or that is not a directory) otherwise.
bool platform_make_directories(const std::string& path, std::string& error);

// --- Worker processes --------------------------------------------------------

// Processors online (at least 1); 1 where workers cannot be started.
int platform_processor_count();

// A job for a worker: fills out with its result bytes; false when it fails.
using WorkerJob = bool (*)(void* context, std::string& out);

struct PlatformWorker {
    long long process = -1;   // the process while it runs; -1 when none was started or it has ended
    int fd = -1;              // the read end of its pipe while it is open
    std::string bytes;        // what it has sent so far
    bool ended_well = false;  // set by platform_finish_workers: exit status 0, all bytes read
};

// Starts job(context) in a worker process working on a copy of the caller's
// memory as it is now. False when no worker can be started (nothing is left
// open); the caller then does the job itself.
bool platform_start_worker(PlatformWorker* worker, WorkerJob job, void* context);
// Collects the output of every started worker of workers[0 .. count - 1],
// reading the pipes as data comes so that no worker waits on a full pipe,
// then waits for each to end and sets its ended_well. Workers never started
// are skipped. False when the pipes could not be read.
bool platform_finish_workers(PlatformWorker* workers, int count);
// Closes a worker's pipe and waits for it to end, if still running.
void platform_abandon_worker(PlatformWorker* worker);

// SPDX-License-Identifier: GPL-3.0-or-later
// The part of the platform layer that POSIX systems and Emscripten share:
// reads, pipes and writes, the clock, and files.
#include "platform/platform.h"
#include "platform/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

int posix_read(int fd, char* buffer, int size) {
    for (;;) {
        const ssize_t n = read(fd, buffer, static_cast<size_t>(size));
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? READ_WOULD_BLOCK : READ_FAILED;
    }
}

bool platform_pipe(int fds[2]) { return pipe(fds) == 0; }

bool platform_write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void platform_close(int fd) { close(fd); }

void platform_monotonic_time(int64_t* seconds, int64_t* nanoseconds) {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    *seconds = t.tv_sec;
    *nanoseconds = t.tv_nsec;
}

std::FILE* platform_open_regular_file(const char* path) {
    // Reads from a regular file never block once it is open. The type is
    // looked up by name first as well: node's file system under Emscripten
    // drops O_NONBLOCK, and its open of a FIFO would wait for a writer.
    struct stat named {};
    if (stat(path, &named) != 0 || !S_ISREG(named.st_mode)) return nullptr;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
    return file;
}

std::FILE* platform_temporary_file() { return std::tmpfile(); }

bool platform_write_temporary_beside(const std::string& path, const std::string& bytes, std::string& temp,
                                     std::string& error) {
    std::string directory = ".";
    std::string base = path;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        directory = slash == 0 ? "/" : path.substr(0, slash);
        base = path.substr(slash + 1);
    }
    // A name of its own beside the file, created exclusively with the
    // ordinary mode (the umask applies, as to any new file).
    static unsigned serial;
    std::string name;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
        int64_t seconds = 0, nanoseconds = 0;
        platform_monotonic_time(&seconds, &nanoseconds);
        name = directory + "/." + base + "." + std::to_string(getpid()) + "." + std::to_string(nanoseconds) + "." +
               std::to_string(serial++);
        fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot create a temporary file in " + directory + ": " + std::strerror(errno);
        return false;
    }
    bool ok = platform_write_all(fd, bytes.data(), bytes.size());
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (!ok) {
        error = "cannot write " + name + ": " + std::strerror(errno);
        unlink(name.c_str());
        return false;
    }
    temp = name;
    return true;
}

bool platform_rename_over(const std::string& from, const std::string& to, std::string& error) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    error = "cannot write " + to + ": " + std::strerror(errno);
    return false;
}

bool platform_link_file(const std::string& existing, const std::string& second_name) {
    return link(existing.c_str(), second_name.c_str()) == 0;
}

void platform_remove_file(const std::string& path) { unlink(path.c_str()); }

bool platform_file_exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool platform_is_directory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool platform_make_directories(const std::string& path, std::string& error) {
    // Each prefix that ends before a slash, then the whole path; "a//b" and a
    // trailing slash make no empty parts.
    for (size_t end = 1; end <= path.size(); end++) {
        if (end < path.size() && path[end] != '/') continue;
        if (path[end - 1] == '/') continue;
        const std::string part = path.substr(0, end);
        if (mkdir(part.c_str(), 0777) == 0) continue;
        const int made_error = errno;
        if (platform_is_directory(part)) continue;
        error = "cannot create the directory " + part + ": " + std::strerror(made_error == EEXIST ? ENOTDIR : made_error);
        return false;
    }
    return true;
}

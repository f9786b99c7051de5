// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer on POSIX systems (Linux and the like): the standard
// streams, input read and polled with read and poll, and worker processes
// made with fork. Pipes, the clock and files are in posix_files.cpp.
#include "platform/platform.h"
#include "platform/posix_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

void platform_set_up_standard_streams() { std::setvbuf(stdout, nullptr, _IOLBF, 0); }

int platform_read(int fd, char* buffer, int size) { return posix_read(fd, buffer, size); }

bool platform_wait_readable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&p, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    return ready != 0;
}

unsigned platform_bytes_waiting(int fd) {
    pollfd p{fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&p, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return 1;
    if (ready == 0) return 0;
    // A read would not block: bytes wait, or the input has ended (a hung-up
    // pipe, a file at its end), which counts as waiting too.
    int bytes = 0;
    if (ioctl(fd, FIONREAD, &bytes) == 0 && bytes > 0) return static_cast<unsigned>(bytes);
    return 1;
}

bool platform_is_terminal(int fd) { return isatty(fd) != 0; }

int platform_processor_count() {
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n < 1 ? 1 : n > 1024 ? 1024 : static_cast<int>(n);
}

bool platform_start_worker(PlatformWorker* worker, WorkerJob job, void* context) {
    int fds[2];
    if (pipe(fds) != 0) return false;
#ifdef F_SETPIPE_SZ
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // room for the results while the caller reads on
#endif
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The worker: the job, its bytes down the pipe, and an exit that
        // runs none of the caller's clean-up.
        close(fds[0]);
        std::string out;
        const bool ok = job(context, out);
        _exit(ok && platform_write_all(fds[1], out.data(), out.size()) ? 0 : 1);
    }
    close(fds[1]);
    worker->process = pid;
    worker->fd = fds[0];
    worker->bytes.clear();
    return true;
}

bool platform_finish_workers(PlatformWorker* workers, int count) {
    bool read_ok = true;
    for (;;) {
        std::vector<pollfd> open;
        for (int i = 0; i < count; i++)
            if (workers[i].fd >= 0) open.push_back({workers[i].fd, POLLIN, 0});
        if (open.empty()) break;
        if (poll(open.data(), open.size(), -1) < 0) {
            if (errno == EINTR) continue;
            read_ok = false;
            break;
        }
        for (const pollfd& p : open) {
            if (p.revents == 0) continue;
            for (int i = 0; i < count; i++) {
                PlatformWorker& k = workers[i];
                if (k.fd != p.fd) continue;
                char buffer[1 << 16];
                const ssize_t got = read(k.fd, buffer, sizeof buffer);
                if (got > 0) {
                    k.bytes.append(buffer, static_cast<size_t>(got));
                } else if (got == 0 || errno != EINTR) {
                    if (got < 0) read_ok = false;
                    close(k.fd);
                    k.fd = -1;
                }
            }
        }
    }
    for (int i = 0; i < count; i++) {
        PlatformWorker& k = workers[i];
        k.ended_well = false;
        if (k.fd >= 0) {
            close(k.fd);
            k.fd = -1;
        }
        if (k.process < 0) continue;
        int status = 0;
        while (waitpid(static_cast<pid_t>(k.process), &status, 0) < 0 && errno == EINTR) {
        }
        k.process = -1;
        k.ended_well = read_ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return read_ok;
}

void platform_abandon_worker(PlatformWorker* worker) {
    if (worker->fd >= 0) close(worker->fd);
    worker->fd = -1;
    if (worker->process > 0) {
        int status = 0;
        while (waitpid(static_cast<pid_t>(worker->process), &status, 0) < 0 && errno == EINTR) {
        }
    }
    worker->process = -1;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a command-line tool (velmarch-dev, velmarch-book) to its end with
// standard input closed, and collects its exit code and both output streams.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Each call to run sends the child's two output streams to temporary files, waits for the child to
// end, then reads the files back by name into a Result and deletes them. Because files take the
// output, a tool that prints a lot cannot block on a full pipe while the parent sits in waitpid.
extern char** environ;

namespace tool_run {

struct Result {
    int exit_code = -1;  // -1 when the tool did not end normally
    std::string out;
    std::string err;
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs binary with args; in work_dir when it is not empty.
inline Result run(const std::string& binary, const std::vector<std::string>& args,
                  const std::string& work_dir = "") {
    Result result;
    char out_path[] = "/tmp/tool_run_out_XXXXXX";
    char err_path[] = "/tmp/tool_run_err_XXXXXX";
    // mkstemp replaces the X's in the array itself, so out_path then holds the real name that
    // read_file and unlink need.
    int out_fd = mkstemp(out_path);
    int err_fd = mkstemp(err_path);
    EXPECT_GE(out_fd, 0);
    EXPECT_GE(err_fd, 0);
    if (out_fd < 0 || err_fd < 0) return result;

    // argv needs writable char pointers; these strings own that storage and must stay unchanged
    // until the spawn.
    std::vector<std::string> copies = args;
    std::string program = binary;
    std::vector<char*> argv;
    argv.push_back(program.data());
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    // The child changes directory before the exec, so a relative binary path is resolved from
    // work_dir.
    if (!work_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, work_dir.c_str());
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << "cannot start " << program;
    if (rc == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A tool killed by a signal keeps -1, whereas exit(3) gives 3.
        if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    }
    close(out_fd);
    close(err_fd);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    unlink(out_path);
    unlink(err_path);
    return result;
}

}  // namespace tool_run

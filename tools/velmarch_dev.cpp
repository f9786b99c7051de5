// SPDX-License-Identifier: GPL-3.0-or-later
// velmarch-dev: developer commands (perft, divide, eval, bench).
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "tools/dev.h"

namespace {

struct DevCommand {
    const char* name;
    // Receives only the arguments after the command name; its return value becomes the exit code.
    int (*run)(int argc, char** argv);
    const char* usage;
};

// Serves both the lookup in main and the usage text, so a new command needs only a row here.
const DevCommand commands[] = {
    {"perft", dev_perft, "perft FEN DEPTH    leaf nodes of the legal-move tree"},
    {"divide", dev_divide, "divide FEN DEPTH   leaf nodes per root move"},
    {"eval", dev_eval, "eval FEN           static score and game phase"},
    {"bench", dev_bench, "bench              fixed-depth search of fixed positions; node signature"},
};

int usage() {
    std::fprintf(stderr, "usage: velmarch-dev COMMAND [ARGS]\n");
    for (const DevCommand& c : commands) std::fprintf(stderr, "  %s\n", c.usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    platform_set_up_standard_streams();
    // Guards the read of argv[1] below.
    if (argc < 2) return usage();
    // Names must match exactly. For "perft FEN 5" run gets argc 2, with the FEN as argv[0].
    for (const DevCommand& c : commands)
        if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 2, argv + 2);
    return usage();
}

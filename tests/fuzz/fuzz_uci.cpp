// SPDX-License-Identifier: GPL-3.0-or-later
// The UCI front end fed an arbitrary byte stream as its standard input.
//
// Each input is written to a memory file that becomes the reader's
// descriptor; the engine is set up as at start-up (default settings, a small
// hash table, a new game) and uci_loop() runs until the input ends. Searches
// stay short on their own: while searching, the poll reads the rest of the
// file, reaches its end, and the end of input stops the search.
//
// Afterwards the loop must have ended as after "quit", and the game the last
// "position" set up must replay move by move to the same position.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "driver/engine.h"
#include "driver/input.h"
#include "driver/options.h"
#include "driver/uci.h"
#include "eval/eval.h"
#include "eval/phase.h"
#include "fuzz_check.h"

namespace {

int input_memfd = -1;  // the memory file the engine reads its input from
int initial_king_table[64];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The engine's protocol output is of no interest here.
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
    input_memfd = memfd_create("velmarch-fuzz-uci-input", 0);
    if (input_memfd < 0) std::abort();
    std::memcpy(initial_king_table, evaluation.king_endgame_table, sizeof initial_king_table);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Start-up as the engine does it, without books and with a small table.
    char arg0[] = "velmarch", arg1[] = "-h", arg2[] = "98304", arg3[] = "-n";
    char* argv[] = {arg0, arg1, arg2, arg3, nullptr};
    parse_options(4, argv);
    std::memcpy(evaluation.king_endgame_table, initial_king_table, sizeof evaluation.king_endgame_table);
    evaluation.game_phase = 0;
    if (!init_engine()) std::abort();
    new_game();

    if (ftruncate(input_memfd, 0) != 0) std::abort();
    if (size > 0 && pwrite(input_memfd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    if (lseek(input_memfd, 0, SEEK_SET) != 0) std::abort();
    reset_input(input_memfd);

    const int code = uci_loop();

    FUZZ_CHECK(code == 0);  // the end of the input ends the loop as "quit" does
    FUZZ_CHECK(search_time_limit == NO_TIME_LIMIT);  // the limits of a go live in its search context alone
    FUZZ_CHECK(settings.max_depth <= 64);
    FUZZ_CHECK(settings.hash_bytes >= MIN_HASH_BYTES && settings.hash_bytes <= MAX_HASH_BYTES);
    fuzz::check_game_replays();
    return 0;
}

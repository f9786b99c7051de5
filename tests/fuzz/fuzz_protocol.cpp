// SPDX-License-Identifier: GPL-3.0-or-later
// The command interpreter and the main loop fed an arbitrary byte stream as
// their standard input.
//
// Each input is written to a memory file that becomes the reader's descriptor;
// the engine is then set up as at start-up (default settings, a fresh hash
// table, a new game) and main_loop() runs until the input ends. Searches stay
// short on their own: a file always counts as input waiting, so a search stops
// at its first poll (after about a thousand nodes), and the depth and time
// budget start low. Book files for both colours lie in a directory of their
// own, which is the working directory only while the main loop runs.
//
// Afterwards the main loop must have ended as after "quit", and the game must
// replay move by move from its first position to the same position.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "book/book.h"
#include "driver/command.h"
#include "driver/engine.h"
#include "driver/input.h"
#include "driver/options.h"
#include "driver/xboard2.h"
#include "eval/eval.h"
#include "eval/phase.h"
#include "oracle/differential.h"
#include "fuzz_check.h"

namespace {

int input_memfd = -1;      // the memory file the engine reads its input from
int book_dir_fd = -1;      // directory holding white.bin and black.bin
int original_dir_fd = -1;  // the fuzzer's own working directory
int initial_king_table[64];
std::string book_dir;      // removed again when the process ends

void remove_book_dir() {
    unlink((book_dir + "/white.bin").c_str());
    unlink((book_dir + "/black.bin").c_str());
    rmdir(book_dir.c_str());
}

// Settings for a fast run: a small hash table, shallow and short searches.
constexpr int FUZZ_DEPTH = 3;
constexpr int FUZZ_TIME_BUDGET = 5;  // centiseconds

std::string book_bytes(std::initializer_list<const char*> lines_of_moves) {
    std::string out;
    for (const char* moves : lines_of_moves) {
        for (const char* p = moves; *p != '\0';) {
            if (*p == ' ') {
                p++;
                continue;
            }
            out += static_cast<char>((p[1] - '1') * 8 + (p[0] - 'a'));
            out += static_cast<char>((p[3] - '1') * 8 + (p[2] - 'a'));
            p += 4;
        }
        out += '\x40';
    }
    return out;
}

void write_file(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Does the input end inside an edit ("edit" read, "." not yet)? The edit
// sub-protocol places pieces as their lines arrive and sets the position up
// at "."; an input that ends before it quits with a half-edited board that the
// game history no longer describes, which is of no consequence since the
// engine then ends. Lines are split as the reader splits them.
bool ends_inside_edit(const uint8_t* data, size_t size) {
    bool editing = false;
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && end - start < INPUT_LINE_SIZE - 1 && data[end] != '\n') end++;
        if (end < size && data[end] == '\n' && end - start < INPUT_LINE_SIZE - 1) end++;
        const size_t length = end - start;
        if (editing) {
            if (data[start] == '.') editing = false;
        } else if (length >= 4 && std::memcmp(data + start, "edit", 4) == 0) {
            editing = true;
        }
        start = end;
    }
    return editing;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The engine's protocol output is of no interest here.
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, STDOUT_FILENO);

    input_memfd = memfd_create("velmarch-fuzz-input", 0);
    if (input_memfd < 0) std::abort();

    // Small books for both colours: good lines, a line with an illegal move,
    // a line with bytes that are no squares, a long line of shuffles.
    char dir_template[] = "/tmp/velmarch-fuzz-books-XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (dir == nullptr) std::abort();
    const std::string white = book_bytes({"e2e4 e7e5 g1f3 b8c6 f1b5 a7a6", "e2e4 c7c5 g1f3 d7d6",
                                          "d2d4 d7d5 c2c4 e7e6 b1c3", "e2e4 e7e5 e1e2",
                                          "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6"}) +
                              std::string("\x0c\x1c\x90\x91\x40", 5);
    const std::string black = book_bytes({"e2e4 e7e5 g1f3 b8c6", "e2e4 c7c5", "d2d4 g8f6 c2c4 e7e6",
                                          "d2d4 d7d5 d1d7"});
    book_dir = dir;
    std::atexit(remove_book_dir);
    write_file(book_dir + "/white.bin", white);
    write_file(book_dir + "/black.bin", black);
    book_dir_fd = open(dir, O_RDONLY | O_DIRECTORY);
    original_dir_fd = open(".", O_RDONLY | O_DIRECTORY);
    if (book_dir_fd < 0 || original_dir_fd < 0) std::abort();

    std::memcpy(initial_king_table, evaluation.king_endgame_table, sizeof initial_king_table);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Start-up as the engine does it, with settings that keep the run short.
    char arg0[] = "velmarch", arg1[] = "-h", arg2[] = "98304";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    parse_options(3, argv);
    settings.max_depth = FUZZ_DEPTH;
    settings.move_time_budget = FUZZ_TIME_BUDGET;
    // Process-wide state that a new game keeps: back to its start-up value,
    // so that every input runs alone.
    std::memcpy(evaluation.king_endgame_table, initial_king_table, sizeof evaluation.king_endgame_table);
    evaluation.game_phase = 0;
    opponent_name[0] = '\0';
    book.book_line_count = 0;
    reset_xboard2();  // an earlier input may have switched to version 2
    if (!init_engine()) std::abort();
    new_game();

    // The input, as a file read from its start.
    if (ftruncate(input_memfd, 0) != 0) std::abort();
    if (size > 0 && pwrite(input_memfd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    if (lseek(input_memfd, 0, SEEK_SET) != 0) std::abort();
    reset_input(input_memfd);

    if (fchdir(book_dir_fd) != 0) std::abort();
    const int code = main_loop();
    if (fchdir(original_dir_fd) != 0) std::abort();

    FUZZ_CHECK(code == 1);  // the end of the input ends the loop as "quit" does
    FUZZ_CHECK(settings.max_depth <= 64);
    FUZZ_CHECK(book.in_book == 0 || book.in_book == 1);
    FUZZ_CHECK(book.book_line_count >= 0 && book.book_line_count <= BOOK_MAX_LINES);
    FUZZ_CHECK(std::memchr(opponent_name, '\0', sizeof opponent_name) != nullptr);
    if (ends_inside_edit(data, size)) {
        // The edit was cut off before its "." set the position up: the board
        // holds what was placed, but nothing derived from it is up to date,
        // and no search ever starts from it.
        fuzz::check_position_sane();
        return 0;
    }
    fuzz::check_game_replays();
    // Wherever the game has gone, the engine answers as the oracle does (on
    // boards with one king each, where the oracle's king rules apply).
    if (fuzz::one_king_each_where_named()) FUZZ_CHECK(oracle::engine_differs_from_oracle().empty());
    return 0;
}

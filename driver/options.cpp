// SPDX-License-Identifier: GPL-3.0-or-later
// Command-line options: defaults first, then each argument tested against
// every option in a fixed order.
#include "driver/options.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

int show_board;
int book_enabled;
int post_thinking;
int kibitz_enabled;
int whisper_enabled;
int move_time_budget;
int64_t hash_bytes;
int max_depth;
int eval_noise;
int aspiration_window;

constexpr int DEFAULT_TIME_BUDGET = 200;
constexpr int64_t DEFAULT_HASH_BYTES = 4194304;
constexpr int DEFAULT_ASPIRATION_WINDOW = 60;
constexpr int MEBIBYTE_SHIFT = 20;

const char* scan_int64(const char* text, int64_t* value) {
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text) return nullptr;
    *value = v;  // strtoll already saturates at the 64-bit range
    return end;
}

const char* scan_int(const char* text, int* value) {
    int64_t v = 0;
    const char* end = scan_int64(text, &v);
    if (end == nullptr) return nullptr;
    *value = static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
    return end;
}

namespace {

// An option matches an argument that begins with its text.
bool starts_with(const char* arg, const char* option) { return std::strncmp(arg, option, std::strlen(option)) == 0; }

}  // namespace

int parse_options(int argc, char** argv) {
    show_board = 0;
    book_enabled = 1;
    post_thinking = 0;
    kibitz_enabled = 1;
    whisper_enabled = 1;
    move_time_budget = DEFAULT_TIME_BUDGET;
    hash_bytes = DEFAULT_HASH_BYTES;
    max_depth = MAX_DEPTH_SETTING;
    eval_noise = 0;
    aspiration_window = DEFAULT_ASPIRATION_WINDOW;

    // Every test is made on the argument at i; a value option moves i to its
    // value, so the later tests see the value (and "-s -r 5" sets the noise).
    // A value option without a value ends the processing.
    for (int i = 1; i < argc; i++) {
        if (starts_with(argv[i], "-d")) show_board = 1;
        if (starts_with(argv[i], "-n")) book_enabled = 0;
        if (starts_with(argv[i], "-p")) post_thinking = 1;
        if (starts_with(argv[i], "-k")) kibitz_enabled = 0;
        if (starts_with(argv[i], "-w")) whisper_enabled = 1;
        if (starts_with(argv[i], "-x")) move_time_budget = NO_TIME_LIMIT;
        if (starts_with(argv[i], "-h")) {
            int64_t request = hash_bytes;
            if (++i < argc) scan_int64(argv[i], &request);
            hash_bytes = std::clamp(request, MIN_HASH_BYTES, MAX_HASH_BYTES);
            if (i >= argc) break;
        }
        if (starts_with(argv[i], "-H")) {
            // Mebibytes. Only a number read is scaled: a missing value keeps
            // the previous request in bytes as it is.
            int64_t mebibytes = 0;
            if (++i < argc && scan_int64(argv[i], &mebibytes) != nullptr)
                hash_bytes = std::clamp<int64_t>(mebibytes, 1, MAX_HASH_MEBIBYTES) << MEBIBYTE_SHIFT;
            if (i >= argc) break;
        }
        if (starts_with(argv[i], "-s")) {
            if (++i < argc) scan_int(argv[i], &max_depth);
            max_depth = std::min(max_depth, MAX_DEPTH_SETTING);
            if (i >= argc) break;
        }
        if (starts_with(argv[i], "-r")) {
            if (++i < argc) scan_int(argv[i], &eval_noise);
            eval_noise = std::clamp(eval_noise, 0, MAX_EVAL_NOISE);
            if (i >= argc) break;
        }
        if (starts_with(argv[i], "-ab")) {
            if (++i < argc) scan_int(argv[i], &aspiration_window);
            aspiration_window = std::max(aspiration_window, 0);
            if (i >= argc) break;
        }
    }
    return 1;
}

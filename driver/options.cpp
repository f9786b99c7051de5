// SPDX-License-Identifier: GPL-3.0-or-later
// Command-line options: defaults first, then each argument tested against
// every option in a fixed order.
#include "driver/options.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

Settings settings;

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

int64_t hash_request_for_mebibytes(int64_t mebibytes) {
    return std::clamp<int64_t>(mebibytes, 1, MAX_HASH_MEBIBYTES) << MEBIBYTE_SHIFT;
}

int parse_options(int argc, char** argv) {
    settings.show_board = 0;
    settings.book_enabled = 1;
    settings.post_thinking = 0;
    settings.kibitz_enabled = 1;
    settings.whisper_enabled = 1;
    settings.move_time_budget = DEFAULT_TIME_BUDGET;
    settings.hash_bytes = DEFAULT_HASH_BYTES;
    settings.max_depth = MAX_DEPTH_SETTING;
    settings.eval_noise = 0;
    settings.aspiration_window = DEFAULT_ASPIRATION_WINDOW;

    // Every test is made on the argument at i; a value option moves i to its
    // value, so the later tests see the value (and "-s -r 5" sets the noise).
    // A value option without a value ends the processing.
    for (int i = 1; i < argc; i++) {
        if (starts_with(argv[i], "-d")) settings.show_board = 1;
        if (starts_with(argv[i], "-n")) settings.book_enabled = 0;
        if (starts_with(argv[i], "-p")) settings.post_thinking = 1;
        if (starts_with(argv[i], "-k")) settings.kibitz_enabled = 0;
        if (starts_with(argv[i], "-w")) settings.whisper_enabled = 1;
        if (starts_with(argv[i], "-x")) settings.move_time_budget = NO_TIME_LIMIT;
        if (starts_with(argv[i], "-h")) {
            int64_t request = settings.hash_bytes;
            if (++i < argc) scan_int64(argv[i], &request);
            settings.hash_bytes = std::clamp(request, MIN_HASH_BYTES, MAX_HASH_BYTES);
            if (i >= argc) break;
        }
        if (starts_with(argv[i], "-H")) {
            // Mebibytes. Only a number read is scaled: a missing value keeps
            // the previous request in bytes as it is.
            int64_t mebibytes = 0;
            if (++i < argc && scan_int64(argv[i], &mebibytes) != nullptr)
                settings.hash_bytes = hash_request_for_mebibytes(mebibytes);
            if (i >= argc) break;
        }
        if (starts_with(argv[i], "-s")) {
            if (++i < argc) scan_int(argv[i], &settings.max_depth);
            settings.max_depth = std::min(settings.max_depth, MAX_DEPTH_SETTING);
            if (i >= argc) break;
        }
        if (starts_with(argv[i], "-r")) {
            if (++i < argc) scan_int(argv[i], &settings.eval_noise);
            settings.eval_noise = std::clamp(settings.eval_noise, 0, MAX_EVAL_NOISE);
            if (i >= argc) break;
        }
        if (starts_with(argv[i], "-ab")) {
            if (++i < argc) scan_int(argv[i], &settings.aspiration_window);
            settings.aspiration_window = std::clamp(settings.aspiration_window, 0, MAX_ASPIRATION_WINDOW);
            if (i >= argc) break;
        }
    }
    return 1;
}

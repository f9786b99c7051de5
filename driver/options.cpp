// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "driver/options.h"
int show_board; int book_enabled; int post_thinking; int kibitz_enabled; int whisper_enabled; int move_time_budget; int64_t hash_bytes; int max_depth; int eval_noise; int aspiration_window;
int parse_options(int, char**) { return 1; }

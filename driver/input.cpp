// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "driver/input.h"
int input_fd; int input_initialized; int input_is_pipe; int search_start_cs; int stop_search;
int read_input_line(char*, int) { return -1; } int now_centis() { return 0; } unsigned input_waiting() { return 0; } int check_input_and_time() { return 0; }

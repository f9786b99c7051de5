// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "driver/report.h"
int last_score; int now_cs; void report_iteration(int, int) {} void print_pv(int) {} void whisper_search(int) {}

// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "driver/command.h"
int level_increment; int my_time; char opponent_name[60]; int handle_command() { return COMMAND_QUIT; } int compute_time_budget() { return 0; }

// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "board/notation.h"
int parse_move(const char*, Move*) { return 0; } int format_move_coord(char* o, Move) { o[0] = 0; return 1; } int format_move_san(char* o, Move) { o[0] = 0; return 0; }

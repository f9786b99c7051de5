// Thinking lines during the search and whisper lines after the engine's move.
#pragma once

extern int last_score;  // score of the latest report with a magnitude below 30000
extern int now_cs;      // clock reading taken by the whisper line

extern int last_report_depth;  // depth of the latest report (the status line of analysis)

void report_iteration(int depth, int score);
// Announces the engine's move m (coordinate text), before it is made:
// "%d. ... %s" in version 1, "move %s" otherwise.
void announce_engine_move(const char* text);
void print_pv(int count);
void whisper_search(int depth);

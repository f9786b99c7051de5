// Thinking lines during the search and whisper lines after the engine's move.
#pragma once

extern int last_score;  // score of the latest report with a magnitude below 30000
extern int now_cs;      // clock reading taken by the whisper line

void report_iteration(int depth, int score);
void print_pv(int count);
void whisper_search(int depth);

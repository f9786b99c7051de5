// SPDX-License-Identifier: GPL-3.0-or-later
// Thinking lines during the search and whisper lines after the engine's move.
#pragma once

extern int last_score;  // score of the latest report with a magnitude below 30000
extern int now_cs;      // clock reading taken by the whisper line

// A front end other than version 1 prints its own form of the thinking
// line: report_iteration calls the installed routine with its depth and
// score (after last_score is updated), whatever post_thinking says, instead
// of the version-1 line.
using IterationReport = void (*)(int depth, int score);
extern IterationReport iteration_report;  // nullptr: the version-1 thinking line

void report_iteration(int depth, int score);
// Announces the engine's move (its coordinate text) before it is made:
// "%d. ... %s" in version 1, "move %s" otherwise.
void announce_engine_move(const char* text);
void print_pv(int count);
void whisper_search(int depth);

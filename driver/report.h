// SPDX-License-Identifier: GPL-3.0-or-later
// Thinking lines during the search and whisper lines after the engine's move.
#pragma once

#include "board/move.h"
#include "search/context.h"

extern int now_cs;  // clock reading taken by the whisper line

// The report the engine's searches are given (SearchContext::report): the
// version-1 thinking line unless a front end installs its own form.
using SearchReport = void (*)(SearchContext& ctx, int depth, int score);
extern SearchReport iteration_report;

// The version-1 thinking line, with -p or "post" only.
void report_iteration(SearchContext& ctx, int depth, int score);
// Announces the engine's move before it is made: "%d. ... e2e4 " (the
// five-character coordinate text) in version 1, "move e2e4" otherwise.
void announce_engine_move(const Move& m);
// Prints count entries of the root line: the first shown as moves, the rest
// as empty slots ("*").
void print_pv(int count, int shown);
void whisper_search(const SearchContext& ctx, int depth);

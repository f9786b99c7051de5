// SPDX-License-Identifier: GPL-3.0-or-later
// The depth-limited fail-hard alpha-beta search run once per iteration.
#pragma once

#include "search/context.h"

extern int search_ply;  // distance of the current node from the root

// Score of the current position for the window (alpha, beta) and depth plies
// to go; at search ply 0 MATED_SCORE or STALEMATE_SCORE when there is no legal
// move. The last ply of the per-ply tables (MAX_PLY - 1) searches no moves and
// takes the static score, clamped into the window. Polls through ctx every
// POLL_INTERVAL nodes and unwinds as soon as ctx.stop_search is set.
int search(SearchContext& ctx, int alpha, int beta, int depth);

// Keeps score as ctx.last_score (when it is a score) and hands the root line
// to the front end's report.
void report_root_line(SearchContext& ctx, int depth, int score);

// SPDX-License-Identifier: GPL-3.0-or-later
// The record one search runs in, passed to it by the front end: the limits
// it is held to, the clock it started on, the side the engine plays, the stop
// flag, the front end's poll and report, and the counts the search keeps while
// it runs. The search reads no setting and prints nothing itself; each front
// end (version 1, version 2, UCI) fills the limits and supplies its own poll
// and report.
#pragma once

constexpr int NO_TIME_LIMIT = 1073741824;
constexpr long long NO_NODE_LIMIT = 0;

// Values of stop_search.
constexpr int STOP_NONE = 0;                // the search runs
constexpr int STOP_NOW = 1;                 // input is waiting, or the time ran out during an iteration
constexpr int STOP_BETWEEN_ITERATIONS = 2;  // the time ran out between two iterations

// Nodes between two polls of input and clock.
constexpr int POLL_INTERVAL = 1000;

struct SearchContext {
    // Limits, set by the front end.
    int max_depth;          // last iteration depth; 0 still searches the first iteration
    int time_budget;        // centiseconds for the move
    int time_ceiling;       // a re-search's budget is held to this (the clock less its reserve)
    int time_limit;         // hard limit in centiseconds since start_cs; NO_TIME_LIMIT for none
    long long node_limit;   // node count; NO_NODE_LIMIT for none
    int deadline;           // the clock's end in centiseconds since start_cs, kept even by the first iteration
    int aspiration_window;  // half-width of the window around the last result, 0 for none
    int eval_noise;         // random weight bumps before the search
    int engine_side;        // the side whose repetitions count against it
    int start_cs;           // clock reading when the engine's turn began

    // Supplied by the front end. The poll takes in waiting input and may set
    // stop_search to STOP_NOW; it returns true when budget (centiseconds since
    // start_cs) or a hard limit is used up. During the first iteration it
    // returns false: only the deadline and the input that must be answered
    // then stop the search, through the stop flag. The report is called with
    // each new best line at the root and once at the end.
    bool (*poll)(SearchContext& ctx, int budget);
    void (*report)(SearchContext& ctx, int depth, int score);

    // Kept by the search.
    int stop_search;         // STOP_NONE, STOP_NOW or STOP_BETWEEN_ITERATIONS
    int first_iteration;     // 1 while the first iteration runs
    int poll_budget;         // the budget the running iteration is polled against
    int search_ply;          // distance of the current node from the root
    long long node_count;    // nodes counted by both searches
    long long next_poll_nodes;  // node count at which the next poll is due
    int selective_depth;     // deepest ply a node was searched at
    int last_score;          // score of the latest report with a magnitude below INF_SCORE
    int best_move_changed;   // a root move other than the first became best in this iteration
    int failed_high;         // this iteration failed high and was searched again
    int failed_low;          // this iteration failed low and was searched again
};

// A context with no limits (but max_depth, the deepest), no noise, the
// usual aspiration window, and a poll and report that do nothing: what a
// tool or test starts from.
SearchContext quiet_search_context(int max_depth);

// SPDX-License-Identifier: GPL-3.0-or-later
// Commands of the developer tool velmarch-dev. Each takes the arguments after
// its own name and returns the process exit code.
#pragma once

int dev_perft(int argc, char** argv);   // perft FEN DEPTH
int dev_divide(int argc, char** argv);  // divide FEN DEPTH
int dev_eval(int argc, char** argv);    // eval FEN
int dev_bench(int argc, char** argv);   // bench

// Sets up the engine's tables without the engine's start-up sequence (the
// evaluation's tables, hash tables of the given size in bytes). Safe to call
// many times; init_hash writes its two lines on stderr each time.
void dev_init(long long hash_bytes_request);

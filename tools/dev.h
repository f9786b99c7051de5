// Commands of the developer tool velmarch-dev. Each takes the arguments after
// its own name and returns the process exit code.
#pragma once

int dev_perft(int argc, char** argv);   // perft FEN DEPTH
int dev_divide(int argc, char** argv);  // divide FEN DEPTH
int dev_eval(int argc, char** argv);    // eval FEN
int dev_bench(int argc, char** argv);   // bench

// Sets up the engine's tables without the start-up lines of the engine
// (geometry, promotion table, quiet hash tables of the given size in bytes).
void dev_init(long long hash_bytes_request);

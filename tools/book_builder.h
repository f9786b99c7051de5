// SPDX-License-Identifier: GPL-3.0-or-later
// The book builder's work apart from its command line: replaying PGN games
// through the engine's own move input, choosing the book lines, and reading
// and writing book files ("white.bin", "black.bin").
//
// A book file is a sequence of lines; a line is its moves as (from, to) byte
// pairs, squares 0..63, followed by one terminator byte (BOOK_TERMINATOR).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/pgn.h"

constexpr int BOOK_DEFAULT_PLIES = 20;      // half-moves kept per line unless told otherwise
constexpr uint8_t BOOK_TERMINATOR = 0x40;   // ends a line (any byte 0x40..0x7F would)

// Sets up the engine's constant tables that move input needs (it needs no
// hash table). Returns true.
bool book_engine_init();

// Plays every main-line move of game from the start position through
// match_move and make_move, so each stored move is legal by the engine's own
// rules, and returns in line the (from, to) bytes of the first max_plies
// half-moves (fewer for a shorter game). The line ends before a promotion
// that the engine, which replays a book move as the first legal move with its
// squares, would play as another piece. False, with the reason in error, for
// a game that cannot be used: a move that is no legal move or fits more than
// one legal move, a game from a set-up position or of another variant, a game
// without moves. Moves beyond the engine's game length limit are not played.
bool replay_game(const PgnGame& game, int max_plies, std::string& line, std::string& error);

// The outcome of replay_game for one game.
struct ReplayResult {
    bool ok = false;
    std::string line;   // when ok
    std::string error;  // when not
};
// replay_game for every game of a batch, results[i] for games[i]. With jobs
// above 1 the batch is shared among that many worker processes (the engine's
// position is one global state, so each worker is a process of its own), and
// the results come back through pipes in the order of the games; without
// them, or when a worker cannot be started, the games are replayed here.
// start returns at once when workers run, so that the caller can read the
// next batch meanwhile (the workers have their own copy of the games);
// finish waits for them and is false when a worker's results could not be
// read.
class ReplayBatch {
public:
    ReplayBatch() = default;
    ~ReplayBatch();
    ReplayBatch(const ReplayBatch&) = delete;
    ReplayBatch& operator=(const ReplayBatch&) = delete;

    void start(const std::vector<const PgnGame*>& games, int max_plies, int jobs);
    bool finish(std::vector<ReplayResult>& results);

private:
    struct Worker {
        size_t begin = 0, end = 0;           // its share of the games
        const ReplayBatch* batch = nullptr;  // whose games they are
        bool started = false;                // a process replays them
    };
    // A worker process's job: its share replayed, the results encoded.
    static bool replay_share(void* worker, std::string& out);
    std::vector<const PgnGame*> games_;
    int max_plies_ = 0;
    std::vector<Worker> workers_;
    std::vector<PlatformWorker> processes_;  // processes_[w] runs workers_[w]
    std::vector<ReplayResult> results_;  // of the games replayed here
};
// Worker processes velmarch-book uses by default: the processors online, at
// most 8.
int default_replay_jobs();

// Distinct lines of one book with how often each was seen, in bounded memory:
// the lines are gathered in memory up to memory_limit bytes, and each full
// batch is sorted, merged with its duplicates and written to a temporary
// file as a sorted run. select merges the runs (or sorts the one batch when
// everything fit), so the memory used does not grow with the number of
// distinct lines (only by a small buffer per run).
class BookCollector {
public:
    static constexpr size_t DEFAULT_MEMORY_LIMIT = size_t{64} << 20;
    explicit BookCollector(size_t memory_limit = DEFAULT_MEMORY_LIMIT);
    ~BookCollector();
    BookCollector(const BookCollector&) = delete;
    BookCollector& operator=(const BookCollector&) = delete;

    void add(const std::string& line);
    int games() const { return games_; }
    // A temporary file could not be written or read back; error says why.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // Runs written to temporary files so far.
    int runs() const { return static_cast<int>(runs_.size()); }

    struct Selection {
        std::vector<std::string> lines;  // the lines to write, most frequent first
        int distinct = 0;                // distinct lines collected
        int prefixes_dropped = 0;        // lines that were the start of a longer line
        int over_limit = 0;              // lines beyond the file's limit, least frequent
    };
    // Drops every line that is the start of a longer collected line (the
    // engine would leave the book at its end although the longer line goes
    // on), orders the rest by frequency (ties: the line seen first comes
    // first) and keeps at most max_lines. Called once, after the last add.
    Selection select(int max_lines);

private:
    struct Entry {
        uint64_t offset;  // of the line's bytes in text_
        uint32_t length;
        uint32_t count;
        uint64_t first;   // number of the add that first brought the line
    };
    void sort_batch();  // sorts the batch in memory and merges equal lines
    void spill();       // sort_batch, then writes the batch as a run

    size_t memory_limit_;
    std::string text_;            // bytes of the lines of the batch in memory
    std::vector<Entry> entries_;  // the batch in memory
    std::vector<std::FILE*> runs_;
    int games_ = 0;
    std::string error_;
};

// A book to be written: its path and its lines.
struct BookOutput {
    std::string path;
    const std::vector<std::string>* lines;
};
// Writes the books as a set: each to a temporary file in its own directory
// first, and only when every one has been written in full are they renamed
// over their paths. A failure leaves every old book in place (a rename that
// fails after another succeeded puts the book it replaced back) and removes
// the temporary files. False with error otherwise.
bool write_book_files(const std::vector<BookOutput>& books, std::string& error);

// A book file as the engine reads it.
struct BookFileContents {
    std::vector<std::string> lines;  // complete lines (pairs only), in file order, at most the engine's limit
    std::vector<int> pairs_read;     // pairs in each line as read (only the engine's first 60 are kept)
    bool cut_last_line = false;      // a last line without its terminator was dropped
    bool beyond_limit = false;       // bytes after the last line the engine reads
};
bool read_book_file(const std::string& path, BookFileContents& contents, std::string& error);

// "1. e2e4 e7e5 2. g1f3" for the pairs of a line; "??" for a byte that is no square.
std::string format_book_line(const std::string& pairs);

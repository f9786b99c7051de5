// The book builder's work apart from its command line: replaying PGN games
// through the engine's own move input, choosing the book lines, and reading
// and writing book files ("white.bin", "black.bin").
//
// A book file is a sequence of lines; a line is its moves as (from, to) byte
// pairs, squares 0..63, followed by one terminator byte (BOOK_TERMINATOR).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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

// Distinct lines of one book with how often each was seen.
class BookCollector {
public:
    void add(const std::string& line);
    int games() const { return games_; }

    struct Selection {
        std::vector<std::string> lines;  // the lines to write, most frequent first
        int distinct = 0;                // distinct lines collected
        int prefixes_dropped = 0;        // lines that were the start of a longer line
        int over_limit = 0;              // lines beyond the file's limit, least frequent
    };
    // Drops every line that is the start of a longer collected line (the
    // engine would leave the book at its end although the longer line goes
    // on), orders the rest by frequency (ties: the line seen first comes
    // first) and keeps at most max_lines.
    Selection select(int max_lines) const;

private:
    struct Seen {
        int count = 0;
        int first = 0;  // order of first appearance
    };
    std::map<std::string, Seen> lines_;
    int games_ = 0;
};

// Writes the lines as a book file at path: to a temporary file in the same
// directory first, renamed over path only when every byte has been written,
// so a failure never leaves a half-written book. False with error otherwise.
bool write_book_file(const std::string& path, const std::vector<std::string>& lines, std::string& error);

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

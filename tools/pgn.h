// SPDX-License-Identifier: GPL-3.0-or-later
// A PGN reader for the book builder: splits a file into games and gives the
// main-line move texts of each, with its tags and result.
//
// Understood: tag pairs, move numbers ("1." and "1..."), comments in braces
// and from ";" to the end of a line, "%" escape lines, variations in
// parentheses (skipped, nested), NAGs "$n", "!"/"?" annotations, and the
// results 1-0, 0-1, 1/2-1/2 and *. A UTF-8 byte-order mark at the start of
// a file is skipped. Bytes of 0x80 and above are accepted inside comments and
// tag values (names in UTF-8 or Latin-1), nowhere else.
//
// A malformed game is reported with its number and line and skipped; reading
// goes on with the next line that begins with "[" after the broken game's
// move text. Nothing is buffered beyond the limits below, so a runaway comment
// or a binary file costs no memory.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

constexpr int PGN_MAX_COMMENT_BYTES = 65536;  // longer comments make the game malformed
constexpr int PGN_MAX_TAG_BYTES = 4096;       // longest tag value
constexpr int PGN_MAX_TOKEN_BYTES = 40;       // longest move, number or result token
constexpr int PGN_MAX_VARIATION_DEPTH = 64;   // deepest nesting of parentheses
constexpr int PGN_MAX_STORED_MOVES = 2000;    // main-line moves kept per game (the rest only counted)

struct PgnTag {
    std::string name;
    std::string value;
};

struct PgnGame {
    int number = 0;                  // 1-based number of the game in its file
    int line = 0;                    // line of the file where the game begins
    std::vector<PgnTag> tags;        // tag pairs in file order
    std::vector<std::string> moves;  // main-line move texts (at most PGN_MAX_STORED_MOVES)
    int move_count = 0;              // main-line moves in the game, also those not kept
    std::string result;              // termination marker: "1-0", "0-1", "1/2-1/2" or "*"

    // Value of the first tag with this name, nullptr when there is none.
    const std::string* tag(const char* name) const;
    // Back to an empty game, keeping the memory of the lists for the next one.
    void clear();
};

enum class PgnStatus {
    GAME,        // a well-formed game was read
    SKIPPED,     // a malformed game was skipped; number, line and the error are set
    END,         // no more games
    READ_ERROR,  // the file could not be read
};

class PgnReader {
public:
    explicit PgnReader(std::FILE* in) : in_(in) {}

    // Reads the next game into game. On SKIPPED, error says why (without the
    // game's number or line, which are in game).
    PgnStatus next(PgnGame& game, std::string& error);

private:
    int next_byte();
    int get();
    int peek();
    void skip_line();
    bool read_tag(PgnGame& game, std::string& error);
    bool read_comment(int end_char, std::string& error);
    void resync(bool in_move_text);

    std::FILE* in_;
    char buffer_[1 << 14];    // bytes read from in_ in one block; buffer_[at_ .. end_) not yet taken
    size_t at_ = 0, end_ = 0;
    int pushed_ = -2;         // one character of look-ahead; -2 for none
    int line_ = 1;            // line of the next character
    bool at_line_start_ = true;
    bool started_ = false;    // the byte-order mark test has been made
    int games_ = 0;           // games begun so far
};

// Makes a readable text of a byte for messages: 'x' or 0xNN.
std::string describe_byte(int c);

// SPDX-License-Identifier: GPL-3.0-or-later
// PGN reader of the book builder.
#include "tools/pgn.h"

#include <cstring>

namespace {

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Characters of a symbol token: moves, move numbers and results.
bool is_symbol_char(int c) {
    return is_letter(c) || is_digit(c) || c == '_' || c == '+' || c == '#' || c == '=' || c == ':' ||
           c == '-' || c == '/';
}

// Control bytes other than white space: a sign of binary data.
bool is_control(int c) { return (c >= 0 && c < 0x20 && !is_space(c)) || c == 0x7F; }

bool all_digits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!is_digit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool is_result(const std::string& s) {
    if (s.size() != 3 && s.size() != 7) return false;  // most tokens are moves: one length test
    return s == "1-0" || s == "0-1" || s == "1/2-1/2";
}

}  // namespace

std::string describe_byte(int c) {
    char text[16];
    if (c >= 0x21 && c <= 0x7E) std::snprintf(text, sizeof text, "'%c'", c);
    else std::snprintf(text, sizeof text, "0x%02X", c & 0xFF);
    return text;
}

const std::string* PgnGame::tag(const char* name) const {
    for (const PgnTag& t : tags)
        if (t.name == name) return &t.value;
    return nullptr;
}

void PgnGame::clear() {
    number = 0;
    line = 0;
    tags.clear();
    moves.clear();
    move_count = 0;
    result.clear();
}

// The file's next byte, or EOF. The reader takes the file in blocks of its
// own, so that a byte costs no call into the C library.
int PgnReader::next_byte() {
    if (at_ == end_) {
        end_ = std::fread(buffer_, 1, sizeof buffer_, in_);
        at_ = 0;
        if (end_ == 0) return EOF;
    }
    return static_cast<unsigned char>(buffer_[at_++]);
}

int PgnReader::get() {
    int c;
    if (pushed_ != -2) {
        c = pushed_;
        pushed_ = -2;
    } else {
        c = next_byte();
    }
    // at_line_start_ stays set over leading blanks, so an indented "[" or
    // "%" still counts as the first thing on its line.
    if (c == '\n') {
        line_++;
        at_line_start_ = true;
    } else if (c != EOF && c != ' ' && c != '\t' && c != '\r') {
        at_line_start_ = false;
    }
    return c;
}

// The next character without taking it; the line bookkeeping is left alone.
int PgnReader::peek() {
    if (pushed_ == -2) pushed_ = next_byte();
    return pushed_;
}

void PgnReader::skip_line() {
    for (int c = get(); c != EOF && c != '\n'; c = get()) {
    }
}

// A tag pair after its "[": name, blanks, quoted value with \" and \\ escapes,
// blanks, "]".
bool PgnReader::read_tag(PgnGame& game, std::string& error) {
    PgnTag tag;
    int c = get();
    while (c == ' ' || c == '\t') c = get();
    while (is_letter(c) || is_digit(c) || c == '_') {
        if (tag.name.size() >= 255) {
            error = "tag name too long";
            return false;
        }
        tag.name.push_back(static_cast<char>(c));
        c = get();
    }
    if (tag.name.empty()) {
        error = "tag pair without a name";
        return false;
    }
    while (c == ' ' || c == '\t') c = get();
    if (c != '"') {
        error = "tag " + tag.name + " has no quoted value";
        return false;
    }
    for (c = get(); c != '"'; c = get()) {
        if (c == EOF || c == '\n') {
            error = "tag " + tag.name + ": value not closed on its line";
            return false;
        }
        if (is_control(c)) {
            error = "binary byte " + describe_byte(c) + " in tag " + tag.name;
            return false;
        }
        if (c == '\\') {
            c = get();
            if (c != '"' && c != '\\') {
                error = "tag " + tag.name + ": bad escape in value";
                return false;
            }
        }
        if (static_cast<int>(tag.value.size()) >= PGN_MAX_TAG_BYTES) {
            error = "tag " + tag.name + ": value longer than " + std::to_string(PGN_MAX_TAG_BYTES) + " bytes";
            return false;
        }
        tag.value.push_back(static_cast<char>(c));
    }
    c = get();
    while (c == ' ' || c == '\t') c = get();
    if (c != ']') {
        error = "tag " + tag.name + " not closed with ']'";
        return false;
    }
    game.tags.push_back(std::move(tag));
    return true;
}

// A comment up to end_char ('}' for a brace comment, '\n' for one after ';').
bool PgnReader::read_comment(int end_char, std::string& error) {
    long length = 0;
    for (int c = get(); c != end_char; c = get()) {
        if (c == EOF) {
            if (end_char == '\n') return true;  // a ';' comment on the file's last line
            error = "the file ends inside a comment (truncated?)";
            return false;
        }
        if (is_control(c)) {
            error = "binary byte " + describe_byte(c) + " in a comment";
            return false;
        }
        if (++length > PGN_MAX_COMMENT_BYTES) {
            error = "comment longer than " + std::to_string(PGN_MAX_COMMENT_BYTES) + " bytes";
            return false;
        }
    }
    return true;
}

// After a malformed game: drops the rest of its current line, then whole lines
// until a line that begins with "[" once the broken game's move text has been
// passed (a "[" line before that still belongs to its tag section).
void PgnReader::resync(bool in_move_text) {
    if (!at_line_start_) skip_line();
    for (;;) {
        int c = peek();
        if (c == EOF) return;
        if (c == ' ' || c == '\t' || c == '\r') {
            get();
            continue;
        }
        if (c == '[' && in_move_text) return;
        if (!is_space(c) && c != '[') in_move_text = true;
        if (c == '\n') get();
        else skip_line();
    }
}

PgnStatus PgnReader::next(PgnGame& game, std::string& error) {
    game.clear();
    error.clear();

    if (!started_) {
        started_ = true;
        // A UTF-8 byte-order mark is skipped; anything else that begins with
        // its first byte is left for the reader to reject.
        if (peek() == 0xEF) {
            get();
            if (peek() == 0xBB) {
                get();
                if (peek() == 0xBF) {
                    get();
                    at_line_start_ = true;
                }
            }
        }
    }

    // Between games: white space and escape lines.
    for (;;) {
        int c = peek();
        if (c == EOF) return std::ferror(in_) ? PgnStatus::READ_ERROR : PgnStatus::END;
        if (is_space(c)) {
            get();
        } else if (c == '%' && at_line_start_) {
            skip_line();
        } else {
            break;
        }
    }
    game.number = ++games_;
    game.line = line_;

    bool in_move_text = false;
    auto fail = [&](const std::string& why) {
        error = why;
        resync(in_move_text);
        return std::ferror(in_) ? PgnStatus::READ_ERROR : PgnStatus::SKIPPED;
    };

    // Tag section.
    for (;;) {
        int c = peek();
        while (is_space(c)) {
            get();
            c = peek();
        }
        if (c == '%' && at_line_start_) {
            skip_line();
            continue;
        }
        if (c != '[') break;
        get();
        if (!read_tag(game, error)) return fail(error);
    }

    // Move text, up to the result.
    in_move_text = true;
    int depth = 0;
    std::string token;
    for (;;) {
        int c = peek();
        if (c == EOF) {
            if (std::ferror(in_)) return PgnStatus::READ_ERROR;
            return fail("the file ends before the game's result (truncated?)");
        }
        if (is_space(c)) {
            get();
            continue;
        }
        if (c == '%' && at_line_start_) {
            skip_line();
            continue;
        }
        if (c == '[') {
            if (at_line_start_ && depth == 0) {
                // The next game's tags: this one has no result. Nothing to
                // skip; the next call starts at this "[".
                error = "no result before the next game's tags";
                return PgnStatus::SKIPPED;
            }
            get();
            return fail("'[' inside the move text");
        }
        get();
        if (c == '{') {
            if (!read_comment('}', error)) return fail(error);
        } else if (c == ';') {
            if (!read_comment('\n', error)) return fail(error);
        } else if (c == '(') {
            if (++depth > PGN_MAX_VARIATION_DEPTH)
                return fail("variations nested deeper than " + std::to_string(PGN_MAX_VARIATION_DEPTH));
        } else if (c == ')') {
            if (depth == 0) return fail("')' without a matching '('");
            depth--;
        } else if (c == '$') {
            int digits = 0;
            while (is_digit(peek())) {
                get();
                if (++digits > 3) return fail("NAG with more than three digits");
            }
            if (digits == 0) return fail("'$' without a number");
        } else if (c == '!' || c == '?' || c == '.') {
            // Annotation glyphs and the dots of move numbers.
        } else if (c == '*') {
            if (depth > 0) return fail("result inside a variation");
            game.result.assign(1, '*');  // (assign from a literal trips a false -Wrestrict in GCC 12)
            return PgnStatus::GAME;
        } else if (is_symbol_char(c)) {
            token.assign(1, static_cast<char>(c));
            while (is_symbol_char(peek())) {
                token.push_back(static_cast<char>(get()));
                if (static_cast<int>(token.size()) > PGN_MAX_TOKEN_BYTES)
                    return fail("move text token longer than " + std::to_string(PGN_MAX_TOKEN_BYTES) + " characters");
            }
            if (is_result(token)) {
                if (depth > 0) return fail("result inside a variation");
                game.result = token;
                return PgnStatus::GAME;
            }
            if (all_digits(token) || depth > 0) continue;  // a move number, or a move of a variation
            if (game.move_count < PGN_MAX_STORED_MOVES) game.moves.push_back(token);
            game.move_count++;
        } else if (is_control(c) || c >= 0x80) {
            return fail("unexpected byte " + describe_byte(c) + " in the move text (binary data?)");
        } else {
            return fail("unexpected character " + describe_byte(c) + " in the move text");
        }
    }
}

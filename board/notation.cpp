// SPDX-License-Identifier: GPL-3.0-or-later
// Move text: input matched against the legal moves, output in coordinate and
// short algebraic form.
#include "board/notation.h"

#include <cstdio>

#include "board/board.h"
#include "movegen/movegen.h"

namespace {

bool is_file_letter(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank_digit(char c) { return c >= '1' && c <= '8'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Does text begin with word (lower case), case ignored? Stops at the first
// difference, so it never reads past the end of text.
bool starts_with_nocase(const char* text, const char* word) {
    for (; *word; text++, word++)
        if (lower(*text) != *word) return false;
    return true;
}

// Piece type named by a letter of the algebraic form (English and German
// letters), 0 for none.
int piece_type_of_letter(char c) {
    switch (c) {
    case 'K': return KING;
    case 'D': case 'Q': return QUEEN;
    case 'R': case 'T': return ROOK;
    case 'B': case 'L': return BISHOP;
    case 'N': case 'S': return KNIGHT;
    default: return 0;
    }
}

// Promotion bit chosen by the letter after a coordinate move; queen for
// anything else, the end of the text included.
uint16_t promotion_bit_of_letter(char c) {
    switch (c) {
    case 'N': case 'n': return MOVE_PROMOTE_KNIGHT;
    case 'B': case 'b': return MOVE_PROMOTE_BISHOP;
    case 'R': case 'r': return MOVE_PROMOTE_ROOK;
    case 'K': case 'k': return MOVE_PROMOTE_KING;
    default: return MOVE_PROMOTE_QUEEN;
    }
}

int parse_coordinate(const char* text, const Move* moves, int count, Move* out, bool report) {
    const int from = (text[0] - 'a') + (text[1] - '1') * 8;
    // text[3] is not checked: anything but a rank digit gives no square (it may
    // be the end of the text), so nothing matches.
    const int to = (text[2] - 'a') + (text[3] - '1') * 8;

    int found = -1;
    for (int i = 0; i < count; i++) {
        if (moves[i].from == from && moves[i].to == to) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        if (report) std::fprintf(stderr, "Illegal move (no matching move)%s\n", text);
        return 0;
    }
    if (!(moves[found].flags & MOVE_PROMOTION_MASK)) {
        *out = moves[found];
        return 1;
    }

    // A promotion: text[3] was a rank digit, so text[4] is inside the text.
    const uint16_t bit = promotion_bit_of_letter(text[4]);
    for (int i = found; i < count; i++) {
        if (moves[i].from == from && moves[i].to == to && (moves[i].flags & bit)) {
            *out = moves[i];
            return 1;
        }
    }
    if (report) std::fprintf(stderr, "Illegal move (no matching promotion)%s\n", text);
    return 0;
}

int parse_algebraic(const char* text, const Move* moves, int count, Move* out) {
    const int sign = pos.side_to_move == WHITE ? 1 : -1;
    const char* p = text;
    int piece = 0;

    // The piece letter; castling and pawn moves are read from the first
    // character itself.
    if (int type = piece_type_of_letter(*p)) {
        piece = sign * type;
        p++;
    } else if (*p == 'O' || *p == 'o') {
        piece = 0;
    } else if (is_file_letter(*p)) {
        piece = sign * PAWN;
    } else {
        return 0;
    }

    // Origin hint and capture mark.
    int origin_file = -1, origin_rank = -1;
    bool capture = false;
    if (*p == 'x') {
        capture = true;
        p++;
    } else if (!(is_file_letter(p[0]) && is_rank_digit(p[1]))) {
        if (is_file_letter(*p)) {
            origin_file = *p - 'a';
            p++;
        } else if (is_rank_digit(*p)) {
            origin_rank = *p - '1';
            p++;
        }
        if (*p == 'x') {
            capture = true;
            p++;
        }
    }

    // Destination; a missing part leaves a square that matches no move.
    int dest_file = -1, dest_rank = -1;
    if (is_file_letter(*p)) dest_file = *p++ - 'a';
    if (is_rank_digit(*p)) dest_rank = *p++ - '1';
    int to = dest_file >= 0 && dest_rank >= 0 ? dest_rank * 8 + dest_file : -1;

    // Promotion piece after "=": any other letter names none.
    int promoted = 0;
    if (*p == '=') {
        p++;
        promoted = sign * piece_type_of_letter(*p);
    }

    // Castling, written with letters in either case.
    const bool long_castling = starts_with_nocase(p, "o-o-o");
    if (long_castling || starts_with_nocase(p, "o-o")) {
        to = castle_rule_for(pos.side_to_move, long_castling).king_to;
        piece = sign * KING;
        capture = false;
    }

    for (int i = 0; i < count; i++) {
        const Move& m = moves[i];
        if (m.to != to || m.piece != piece || piece == 0) continue;
        if (origin_file >= 0 && file_of(m.from) != origin_file) continue;
        if (origin_rank >= 0 && rank_of(m.from) != origin_rank) continue;
        // promoted is meaningful only in a promotion, so a named piece needs
        // the promotion bit as well.
        if (promoted != 0 && (!(m.flags & MOVE_PROMOTION_MASK) || m.promoted != promoted)) continue;
        if (capture && !(m.flags & MOVE_CAPTURE)) continue;
        *out = m;
        return 1;
    }
    return 0;
}

// The text against count legal moves, with the error lines or without.
int match_in(const char* text, const Move* moves, int count, Move* out, bool report) {
    if (is_file_letter(text[0]) && is_rank_digit(text[1]) && is_file_letter(text[2]))
        return parse_coordinate(text, moves, count, out, report);
    return parse_algebraic(text, moves, count, out);
}

// parse_move, with its error lines or without.
int read_move(const char* text, Move* out, bool report) {
    Move* moves = move_list[0];
    const int count = generate_legal_moves(moves, pos.side_to_move);
    return match_in(text, moves, count, out, report);
}

}  // namespace

int parse_move(const char* text, Move* out) { return read_move(text, out, true); }

int match_move(const char* text, Move* out) { return read_move(text, out, false); }

int match_move_in(const char* text, const Move* moves, int count, Move* out) {
    return match_in(text, moves, count, out, false);
}

// Squares of a record are written from their low six bits, so even a damaged
// record gives five characters.
int format_move_coord(char* out, Move m) {
    out[0] = static_cast<char>('a' + (m.from & 7));
    out[1] = static_cast<char>('1' + ((m.from >> 3) & 7));
    out[2] = static_cast<char>('a' + (m.to & 7));
    out[3] = static_cast<char>('1' + ((m.to >> 3) & 7));
    out[4] = piece_chars[promotion_type(m.flags)];
    out[5] = '\0';
    return 1;
}

void format_move_text(char* out, Move m) {
    format_move_coord(out, m);
    if (out[4] == ' ') out[4] = '\0';
}

int format_move_san(char* out, Move m) {
    constexpr int size = 8;
    const int a = m.piece < 0 ? -m.piece : m.piece;
    if (a == 0 || a > KING) {
        std::snprintf(out, size, "*");
        return 0;
    }
    const char from_file = static_cast<char>('a' + (m.from & 7));
    const char to_file = static_cast<char>('a' + (m.to & 7));
    const int to_rank = ((m.to >> 3) & 7) + 1;
    const bool capture = m.flags & MOVE_CAPTURE;

    if (a == PAWN) {
        int n = capture ? std::snprintf(out, size, "%cx%c%d", from_file, to_file, to_rank)
                        : std::snprintf(out, size, "%c%d", to_file, to_rank);
        if (int type = promotion_type(m.flags))
            std::snprintf(out + n, size - n, "=%c", piece_chars[8 + type]);
    } else {
        const char letter = piece_chars[8 + a];
        if (capture) std::snprintf(out, size, "%cx%c%d", letter, to_file, to_rank);
        else std::snprintf(out, size, "%c%c%d", letter, to_file, to_rank);
    }
    return 1;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// FEN text to the engine's position, and the colour-flipped twin of a FEN.
//
// The text is read in place with bounded look-ups; nothing is copied into a
// fixed buffer. The whole FEN is checked before the position is touched.
#include "board/fen.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "movegen/attack.h"

namespace {

// A parsed FEN, not yet applied.
struct FenPosition {
    int squares[64];
    int side;
    int rights;      // NO_CASTLE_* bits of the rights the castling field lists
    int ep_square;   // the square behind the pawn that just double-stepped, or -1
    long halfmove;   // counters, -1 when absent
    long fullmove;
};

// Why a FEN was refused: the field and the fault, and for some faults the
// character or rank concerned.
struct FenFault {
    char text[FEN_ERROR_SIZE];  // "field: fault"
};

// Records the fault of field; returns nullptr, the failing parse result.
[[gnu::format(printf, 3, 4)]] const char* fail(FenFault* fault, const char* field, const char* format, ...) {
    const int n = std::snprintf(fault->text, sizeof fault->text, "%s: ", field);
    if (n < 0 || n >= static_cast<int>(sizeof fault->text)) return nullptr;
    va_list args;
    va_start(args, format);
    std::vsnprintf(fault->text + n, sizeof fault->text - static_cast<size_t>(n), format, args);
    va_end(args);
    return nullptr;
}

constexpr int ALL_RIGHTS = NO_CASTLE_WHITE_SHORT | NO_CASTLE_WHITE_LONG | NO_CASTLE_BLACK_SHORT |
                           NO_CASTLE_BLACK_LONG;
constexpr int MAX_COUNTER_DIGITS = 9;
// Move numbers above this are read as this (the half-move count stays in range).
constexpr long MAX_FULLMOVE = 1000000;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool at_field_end(char c) { return c == '\0' || is_blank(c); }
const char* skip_blanks(const char* p) {
    while (is_blank(*p)) p++;
    return p;
}

int piece_of_char(char c) {
    switch (c) {
    case 'P': return PAWN;
    case 'N': return KNIGHT;
    case 'B': return BISHOP;
    case 'R': return ROOK;
    case 'Q': return QUEEN;
    case 'K': return KING;
    case 'p': return -PAWN;
    case 'n': return -KNIGHT;
    case 'b': return -BISHOP;
    case 'r': return -ROOK;
    case 'q': return -QUEEN;
    case 'k': return -KING;
    default: return EMPTY;
    }
}

// Eight ranks from rank 8 down, separated by "/", each exactly eight files.
const char* parse_placement(const char* p, int* squares, FenFault* fault) {
    for (int rank = 7; rank >= 0; rank--) {
        int file = 0;
        while (!at_field_end(*p) && *p != '/') {
            if (*p >= '1' && *p <= '8') {
                int run = *p - '0';
                if (file + run > 8) {
                    return fail(fault, "placement", "rank %d has more than eight files", rank + 1);
                }
                for (int i = 0; i < run; i++) squares[rank * 8 + file++] = EMPTY;
            } else {
                int piece = piece_of_char(*p);
                if (piece == EMPTY) {
                    return fail(fault, "placement", "'%c' is no piece letter or empty-square count", *p);
                }
                if (file >= 8) {
                    return fail(fault, "placement", "rank %d has more than eight files", rank + 1);
                }
                squares[rank * 8 + file++] = piece;
            }
            p++;
        }
        if (file != 8) {
            return fail(fault, "placement", "rank %d has fewer than eight files", rank + 1);
        }
        if (rank > 0) {
            if (*p != '/') {
                return fail(fault, "placement", "fewer than eight ranks");
            }
            p++;
        }
    }
    if (!at_field_end(*p)) {
        return fail(fault, "placement", "more than eight ranks");
    }
    return p;
}

// "-" or K, Q, k, q each at most once, in any order.
const char* parse_castling(const char* p, int* rights, FenFault* fault) {
    *rights = 0;
    if (*p == '\0') {
        return fail(fault, "castling", "the field is missing");
    }
    if (*p == '-') {
        if (at_field_end(p[1])) return p + 1;
        return fail(fault, "castling", "'-' stands alone");
    }
    for (; !at_field_end(*p); p++) {
        const CastleRule* rule = castle_rule_of_letter(*p);
        const int bit = rule != nullptr ? rule->right : 0;
        if (bit == 0) {
            return fail(fault, "castling", "'%c' is not K, Q, k or q", *p);
        }
        if (*rights & bit) {
            return fail(fault, "castling", "'%c' is listed twice", *p);
        }
        *rights |= bit;
    }
    return p;
}

// Digits only, at most MAX_COUNTER_DIGITS of them.
const char* parse_counter(const char* p, long* value, const char* field, FenFault* fault) {
    long v = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        if (++digits > MAX_COUNTER_DIGITS) {
            return fail(fault, field, "more than %d digits", MAX_COUNTER_DIGITS);
        }
        v = v * 10 + (*p - '0');
    }
    if (digits == 0 || !at_field_end(*p)) {
        return fail(fault, field, "not a number of digits");
    }
    *value = v;
    return p;
}

// The en-passant square must lie behind a pawn of the side that just moved,
// with the square it came from and the square it crossed both empty.
bool en_passant_fits(const FenPosition& f) {
    const int s = f.ep_square;
    if (f.side == WHITE) {
        const int pawn = -PAWN, ep_rank = 5, behind = -8;
        return rank_of(s) == ep_rank && f.squares[s + behind] == pawn && f.squares[s] == EMPTY &&
               f.squares[s - behind] == EMPTY;
    } else {
        const int pawn = PAWN, ep_rank = 2, behind = +8;
        return rank_of(s) == ep_rank && f.squares[s + behind] == pawn && f.squares[s] == EMPTY &&
               f.squares[s - behind] == EMPTY;
    }
}

bool parse_fen(const char* fen, FenPosition* f, FenFault* fault) {
    if (fen == nullptr) {
        fail(fault, "placement", "no text");
        return false;
    }
    const char* p = skip_blanks(fen);
    if (*p == '\0') {
        fail(fault, "placement", "the FEN is empty");
        return false;
    }

    p = parse_placement(p, f->squares, fault);
    if (p == nullptr) return false;

    p = skip_blanks(p);
    if ((*p != 'w' && *p != 'b') || !at_field_end(p[1])) {
        fail(fault, "side to move", "%s", *p == '\0' ? "the field is missing" : "not 'w' or 'b'");
        return false;
    }
    f->side = *p == 'w' ? WHITE : BLACK;
    p = skip_blanks(p + 1);

    p = parse_castling(p, &f->rights, fault);
    if (p == nullptr) return false;
    p = skip_blanks(p);

    f->ep_square = -1;
    if (*p == '-') {
        p++;
    } else if (*p >= 'a' && *p <= 'h' && p[1] >= '1' && p[1] <= '8') {
        f->ep_square = (p[1] - '1') * 8 + (p[0] - 'a');
        p += 2;
        if (at_field_end(*p) && !en_passant_fits(*f)) {
            fail(fault, "en passant", "no pawn can just have made its double step across this square");
            return false;
        }
    } else {
        fail(fault, "en passant", "%s", *p == '\0' ? "the field is missing" : "not '-' or a square");
        return false;
    }
    if (!at_field_end(*p)) {
        fail(fault, "en passant", "not '-' or a square");
        return false;
    }
    p = skip_blanks(p);

    f->halfmove = f->fullmove = -1;
    if (*p != '\0') {
        p = parse_counter(p, &f->halfmove, "halfmove clock", fault);
        if (p == nullptr) return false;
        p = skip_blanks(p);
    }
    if (*p != '\0') {
        p = parse_counter(p, &f->fullmove, "fullmove number", fault);
        if (p == nullptr) return false;
        p = skip_blanks(p);
    }
    if (*p != '\0') {
        fail(fault, "fullmove number", "text follows the last field");
        return false;
    }
    // A well-formed text of a position no game can reach.
    return setup_fault(f->squares, f->side, fault->text, sizeof fault->text) == 0;
}

}  // namespace

int setup_fault(const int* squares, int side, char* error, size_t error_size) {
    FenFault fault{};
    int kings[2] = {0, 0};
    int king_at[2] = {0, 0};
    for (int s = A1; s <= H8; s++) {
        const int code = squares[s];
        if (code == KING || code == -KING) {
            const int colour = code > 0 ? WHITE : BLACK;
            kings[colour]++;
            king_at[colour] = s;
        }
    }
    bool found = false;
    if (kings[WHITE] != 1) {
        fail(&fault, "placement", "White has %d kings instead of one", kings[WHITE]);
        found = true;
    } else if (kings[BLACK] != 1) {
        fail(&fault, "placement", "Black has %d kings instead of one", kings[BLACK]);
        found = true;
    }
    for (int s = A1; s <= H8 && !found; s++) {
        const int rank = rank_of(s);
        if ((squares[s] == PAWN || squares[s] == -PAWN) && (rank == 0 || rank == 7)) {
            fail(&fault, "placement", "a pawn stands on %c%d", 'a' + file_of(s), rank + 1);
            found = true;
        }
    }
    if (!found) {
        // The attack test reads the position's piece sets: the placement's
        // stand in for them for this one question.
        const PieceSets live = pos.piece_sets;
        pos.piece_sets = sets_of_placement(squares);
        const int other = side ^ 1;
        found = is_attacked(king_at[other], other) != 0;
        pos.piece_sets = live;
        if (found) fail(&fault, "side to move", "the side not to move is in check");
    }
    if (found && error != nullptr && error_size > 0) std::snprintf(error, error_size, "%s", fault.text);
    return found ? 1 : 0;
}

int load_fen(const char* fen, char* error, size_t error_size) {
    FenPosition f;
    FenFault fault{};
    if (!parse_fen(fen, &f, &fault)) {
        if (error != nullptr && error_size > 0) std::snprintf(error, error_size, "%s", fault.text);
        return 0;
    }

    for (int s = 0; s < 64; s++) pos.board[s] = f.squares[s];

    // An en-passant square becomes a real double push: the pawn goes back to
    // its start square, the position is set up with its side to move, and the
    // push is made, so the generator finds it as the previous move.
    int push_from = -1, push_to = -1;
    if (f.ep_square >= 0) {
        const int step = f.side == WHITE ? -8 : +8;  // from the ep square toward the pawn
        push_to = f.ep_square + step;
        push_from = f.ep_square - step;
        pos.board[push_from] = pos.board[push_to];
        pos.board[push_to] = EMPTY;
        pos.side_to_move = f.side ^ 1;
    } else {
        pos.side_to_move = f.side;
    }

    setup_position(ALL_RIGHTS & ~f.rights);

    if (f.ep_square >= 0) {
        const int pawn = pos.board[push_from];
        make_move(Move{static_cast<uint8_t>(push_from), static_cast<uint8_t>(push_to),
                       static_cast<int8_t>(pawn), EMPTY, 0, 0, MOVE_DOUBLE_PUSH});
    }

    // The clocks. The fullmove number counts from 1; Black to move is one
    // half-move further. A double push made above is the last of those
    // half-moves, and being a pawn move it leaves no quiet ones before it.
    const long fullmove = std::clamp(f.fullmove, 1L, MAX_FULLMOVE);
    const int fen_ply = static_cast<int>(2 * (fullmove - 1)) + (f.side == BLACK ? 1 : 0);
    pos.game_ply_base = std::max(fen_ply - pos.game_ply, 0);
    pos.halfmove_clock_base = f.ep_square >= 0 ? 0 : static_cast<int>(std::max(f.halfmove, 0L));
    return 1;
}

int mirror_fen(const char* fen, char* out, size_t out_size) {
    FenPosition f;
    FenFault fault{};
    if (out == nullptr || out_size == 0 || !parse_fen(fen, &f, &fault)) return 0;

    char text[128];  // the longest FEN this writes is well below this
    int n = 0;
    auto put = [&](char c) {
        if (n < static_cast<int>(sizeof text) - 1) text[n++] = c;
    };

    // Rank 1 of the original becomes rank 8 of the twin, with colours swapped.
    for (int rank = 0; rank < 8; rank++) {
        int empties = 0;
        for (int file = 0; file < 8; file++) {
            const int code = -f.squares[rank * 8 + file];
            if (code == EMPTY) {
                empties++;
                continue;
            }
            if (empties) put(static_cast<char>('0' + empties));
            empties = 0;
            put(code < 0 ? piece_chars[-code] : piece_chars[8 + code]);
        }
        if (empties) put(static_cast<char>('0' + empties));
        if (rank < 7) put('/');
    }
    put(' ');
    put(f.side == WHITE ? 'b' : 'w');
    put(' ');
    // The twin's White has the rights the original's Black had: each right
    // takes the letter of the same castling of the other side, in the order
    // a FEN lists them.
    if (f.rights == 0) put('-');
    for (char letter : {'K', 'Q', 'k', 'q'}) {
        const CastleRule* twin = castle_rule_of_letter(letter);
        const CastleRule& original = castle_rule_for(twin->side ^ 1, twin->king_to < twin->king_from);
        if (f.rights & original.right) put(letter);
    }
    put(' ');
    if (f.ep_square < 0) {
        put('-');
    } else {
        const int s = f.ep_square ^ 56;
        put(static_cast<char>('a' + file_of(s)));
        put(static_cast<char>('1' + rank_of(s)));
    }
    text[n] = '\0';

    int written;
    if (f.halfmove >= 0 && f.fullmove >= 0)
        written = std::snprintf(out, out_size, "%s %ld %ld", text, f.halfmove, f.fullmove);
    else if (f.halfmove >= 0)
        written = std::snprintf(out, out_size, "%s %ld", text, f.halfmove);
    else
        written = std::snprintf(out, out_size, "%s", text);
    return written >= 0 && static_cast<size_t>(written) < out_size;
}

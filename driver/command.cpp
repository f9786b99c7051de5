// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol command interpreter: a fixed sequence of prefix tests on each
// line; lines that do not end the sequence go on to the move parser, and the
// next line is read.
#include "driver/command.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/fen.h"
#include "board/notation.h"
#include "book/book.h"
#include "driver/engine.h"
#include "driver/input.h"
#include "driver/options.h"
#include "driver/protocol.h"
#include "driver/xboard2.h"
#include "search/hash.h"
#include "velmarch_version.h"
#include "search/ordering.h"

int level_increment;
int my_time;
int clock_known;
char opponent_name[OPPONENT_NAME_SIZE];

namespace {

constexpr int READ_NEXT_LINE = -1;  // the line did not end the sequence
constexpr int INCREMENT_WEIGHT = 90;  // centiseconds of budget per second of increment
constexpr int TIME_RESERVE = 50;      // centiseconds the budget always leaves on the clock
constexpr int CLOCK_MARGIN = 2;       // centiseconds the deadline leaves: the move's way to the interface
constexpr int EARLY_GAME_PLIES = 20;  // below this ply the clock is shared by 40 - pos.game_ply
constexpr int EARLY_DIVISOR_BASE = 40;
constexpr int LATE_DIVISOR = 20;
constexpr int64_t CENTIS_PER_SECOND = 100;
constexpr int64_t CLOCK_SHARE = 3;      // a move given a clock may take up to this share of it

char input_line[INPUT_LINE_SIZE];      // the line read, at most 254 characters
char command_line[COMMAND_LINE_SIZE];  // its first 127 characters: what the tests see
char edit_line[INPUT_LINE_SIZE];       // one line of the edit sub-protocol
char hint_text[HINT_TEXT_SIZE];        // the hint in short algebraic form

bool matches(const char* line, const char* keyword, int length) { return std::strncmp(line, keyword, length) == 0; }

bool matches_any_case(const char* line, const char* keyword, int length) {
    for (int k = 0; k < length; k++)
        if (std::tolower(static_cast<unsigned char>(line[k])) != keyword[k]) return false;
    return true;
}

// The text from the character at index on, or the empty end of a shorter line.
const char* argument_at(const char* line, size_t index) {
    return line + std::min(index, std::strlen(line));
}

// "level MPS BASE INC": the first number is skipped, the second read and not
// used, the third is the increment. The reading stops at the first part that
// is no number ("0:30"), and what was not read keeps its value.
void read_level(const char* text) {
    int64_t moves_per_session = 0;
    int base = 0;
    int increment = 0;
    text = scan_int64(text, &moves_per_session);
    if (text == nullptr) return;
    text = scan_int(text, &base);
    if (text == nullptr) return;
    if (scan_int(text, &increment) != nullptr) level_increment = increment;
}

// One word of at most OPPONENT_NAME_SIZE - 1 characters; no word keeps the name.
void read_name(const char* text) {
    while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text))) text++;
    if (*text == '\0') return;
    int n = 0;
    while (n < OPPONENT_NAME_SIZE - 1 && text[n] != '\0' && !std::isspace(static_cast<unsigned char>(text[n]))) {
        opponent_name[n] = text[n];
        n++;
    }
    opponent_name[n] = '\0';
}

int edit_piece_type(char ch) {
    switch (std::tolower(static_cast<unsigned char>(ch))) {
        case 'p': return PAWN;
        case 'n': return KNIGHT;
        case 'b': return BISHOP;
        case 'r': return ROOK;
        case 'q': return QUEEN;
        case 'k': return KING;
        default: return EMPTY;
    }
}

// The edit sub-protocol: "#" clears, "c" switches colour, "." ends, and a
// piece letter with a square places a piece. A placement that cannot be a
// position of a game (as the FEN loader refuses it) is refused with a line
// on standard error, and the board is the one the edit began with, as after
// an edit that changed nothing. COMMAND_QUIT at the end of the input,
// otherwise READ_NEXT_LINE.
int run_edit() {
    int before_edit[64];
    std::memcpy(before_edit, pos.board, sizeof pos.board);
    int sign = 1;
    for (;;) {
        if (read_input_line(edit_line, INPUT_LINE_SIZE) < 0) return COMMAND_QUIT;
        const char ch = edit_line[0];
        if (ch == '#') {
            clear_board();
            game_position_changed();
            continue;
        }
        if (ch == 'c') {
            sign = -sign;
            continue;
        }
        if (ch == '.') break;
        const int type = edit_piece_type(ch);
        if (type == EMPTY) continue;
        // Only a real square places the piece: "Pi1" or "Pa9" is ignored.
        const char file = edit_line[1];
        if (file < 'a' || file > 'h') continue;
        const char rank = edit_line[2];
        if (rank < '1' || rank > '8') continue;
        pos.board[(rank - '1') * 8 + (file - 'a')] = sign * type;
    }
    char fault[FEN_ERROR_SIZE];
    if (setup_fault(pos.board, pos.side_to_move, fault, sizeof fault)) {
        std::fprintf(stderr, "Illegal position (%s)\n", fault);
        std::memcpy(pos.board, before_edit, sizeof pos.board);
    }
    setup_position();
    game_position_changed();
    book.in_book = 0;
    print_board();
    engine_turn_concluded = 0;
    return READ_NEXT_LINE;
}

void print_hint() {
    // The reply the last search expected; an empty entry gives the empty-move text.
    format_move_san(hint_text, pv[0][1]);
    std::printf("Hint: %s\n", hint_text);
    std::fflush(stdout);
}

// The tests of one command line, in their fixed order; then the move parser.
int interpret_line(const char* line) {
    if (matches_any_case(line, "type", 4)) return COMMAND_SKIPPED;
    if (matches(line, "quit", 4)) return COMMAND_QUIT;
    if (matches(line, "exit", 4)) return COMMAND_QUIT;
    if (matches(line, "post", 4)) settings.post_thinking = 1;
    if (matches(line, "nopost", 4)) settings.post_thinking = 0;
    if (matches(line, "hint", 4) && !book.in_book && pos.game_ply >= 1) print_hint();

    if (matches(line, "force", 5)) {
        engine_side = -1;
        return COMMAND_DONE;
    } else if (matches(line, "go", 2)) {
        engine_side = pos.side_to_move;
        return COMMAND_DONE;
    } else if (matches(line, "white", 5) || matches(line, "black", 5)) {
        if (engine_side == -1) engine_side = pos.side_to_move ^ 1;
        return COMMAND_DONE;
    }

    if (matches(line, "level", 5)) read_level(argument_at(line, 6));
    if (matches(line, "time", 4)) {
        scan_int(argument_at(line, 5), &my_time);
        clock_known = 1;
        settings.move_time_budget = compute_time_budget();
        search_deadline = clock_deadline(my_time);
    }
    if (matches(line, "protover", 8)) {
        // An interface of version 2 or later: the rest of the process speaks version 2.
        int version = 0;
        if (scan_int(argument_at(line, 9), &version) != nullptr && version >= 2) {
            start_xboard2();
            return READ_NEXT_LINE;
        }
    }
    if (matches(line, "xboar", 5)) {
        std::printf("feature myname=\"Velmarch " VELMARCH_VERSION "\" done=1\n");
        std::fflush(stdout);
    }
    if (matches(line, "name", 4)) {
        read_name(argument_at(line, 5));
        std::printf("tellics say Hello, %s. I wish us a good game!\n", opponent_name);
        std::fflush(stdout);
    }
    if (matches(line, "sd", 2)) {
        scan_int(argument_at(line, 3), &settings.max_depth);
        settings.max_depth = std::min(settings.max_depth, MAX_DEPTH_SETTING);
    }
    if (matches(line, "new", 3)) new_game();
    if (matches(line, "bk", 2)) print_book_moves();
    if (matches(line, "undo", 4) && take_back_moves(1)) return COMMAND_DONE;
    if (matches(line, "remove", 6) && take_back_moves(2)) return COMMAND_DONE;
    if (matches(line, "edit", 4) && run_edit() == COMMAND_QUIT) return COMMAND_QUIT;

    Move move{};
    if (!parse_move(line, &move)) return READ_NEXT_LINE;
    if (!game_move_allowed()) {
        std::fprintf(stderr, "Illegal move (game length limit reached)%s\n", line);
        return READ_NEXT_LINE;
    }
    play_user_move(move);
    return COMMAND_DONE;
}

}  // namespace

int time_budget_for(int64_t clock_cs, int64_t increment_cs, int ply, int moves_to_go) {
    int64_t divisor = ply < EARLY_GAME_PLIES ? EARLY_DIVISOR_BASE - ply : LATE_DIVISOR;
    if (moves_to_go > 0 && moves_to_go < divisor) divisor = moves_to_go;
    int64_t budget = clock_cs / divisor + increment_cs * INCREMENT_WEIGHT / CENTIS_PER_SECOND;
    const int64_t ceiling = clock_cs - TIME_RESERVE;
    if (budget > ceiling) budget = ceiling;
    return static_cast<int>(std::clamp<int64_t>(budget, INT_MIN, INT_MAX));
}

int clock_capped_budget(int budget) {
    if (!clock_known) return budget;
    const int64_t ceiling = int64_t{my_time} - TIME_RESERVE;
    return static_cast<int>(std::clamp<int64_t>(std::min<int64_t>(budget, ceiling), INT_MIN, INT_MAX));
}

int compute_time_budget() {
    return time_budget_for(my_time, int64_t{level_increment} * CENTIS_PER_SECOND, pos.game_ply_base + pos.game_ply, 0);
}

int clock_time_limit(int64_t clock_cs, int budget) {
    const int64_t limit = std::min(clock_cs - TIME_RESERVE, std::max<int64_t>(budget, clock_cs / CLOCK_SHARE));
    return static_cast<int>(std::clamp<int64_t>(limit, INT_MIN, INT_MAX));
}

int clock_deadline(int64_t clock_cs) {
    return static_cast<int>(std::clamp<int64_t>(clock_cs - CLOCK_MARGIN, 0, NO_TIME_LIMIT));
}

int handle_command() {
    // A plain loop: every line that does not end the sequence leads to the next.
    for (;;) {
        // Version 2 takes whole lines only: the rest of a line too long is
        // never read as a command of its own.
        if (protocol == PROTOCOL_XBOARD_2) {
            const int length = read_whole_line(input_line, INPUT_LINE_SIZE);
            if (length == INPUT_END) return COMMAND_QUIT;
            if (length == INPUT_LINE_TOO_LONG) return xboard2_line_too_long(input_line);
            return xboard2_line(input_line);
        }
        const int length = read_input_line(input_line, INPUT_LINE_SIZE);
        if (length < 0) return COMMAND_QUIT;  // end of input: end as after "quit"
        const int kept = std::min(length, COMMAND_LINE_SIZE - 1);
        std::memcpy(command_line, input_line, static_cast<size_t>(kept));
        command_line[kept] = '\0';
        const bool cut = length == INPUT_LINE_SIZE - 1 && input_line[length - 1] != '\n';
        input_line[0] = '\0';

        const int code = interpret_line(command_line);
        // A "protover" line cut into pieces: version 2 takes whole lines
        // only, so the rest of this one is no command either.
        if (protocol == PROTOCOL_XBOARD_2 && cut) read_whole_line(input_line, INPUT_LINE_SIZE);
        if (code != READ_NEXT_LINE) return code;
    }
}

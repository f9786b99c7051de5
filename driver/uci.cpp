// SPDX-License-Identifier: GPL-3.0-or-later
// The UCI front end: reads the interface's commands, keeps the position it
// sends, and asks the engine's search (or its book) for each "go".
#include "driver/uci.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/fen.h"
#include "board/random.h"
#include "board/notation.h"
#include "book/book.h"
#include "driver/command.h"
#include "driver/engine.h"
#include "driver/input.h"
#include "driver/options.h"
#include "driver/report.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/think.h"
#include "velmarch_version.h"

namespace {

constexpr int EXIT_UCI_QUIT = 0;
// Every word of a line: a word takes two characters at least, its blank
// included. (With fewer, the moves of a long game past the last word kept
// were dropped, and the search answered for an earlier position.)
constexpr int MAX_TOKENS = UCI_LINE_SIZE / 2 + 1;
constexpr int MOVE_TEXT_SIZE = 8;
constexpr int MOVE_OVERHEAD_CS = 2;     // "movetime" is kept this far below what it allows
constexpr int MS_PER_CENTI = 10;
constexpr long long MS_PER_SECOND = 1000;
constexpr int MEBIBYTE_SHIFT = 20;

constexpr int FEN_TEXT_SIZE = 256;

char line[UCI_LINE_SIZE];               // the command being read, split into words in place
char raw_line[UCI_LINE_SIZE];           // the same command as it was read
char good_position[UCI_LINE_SIZE];      // the last "position" command that was set up in full
// The last "position" command was refused: the position the interface asks
// about is not the one kept, and "go" plays no move for it.
bool position_refused;
int64_t go_start_ms;                    // the millisecond clock when the search of this "go" began
char owed_bestmove[MOVE_TEXT_SIZE];     // the answer of a search that "stop" has not been seen for; "" when none

// The words of line, split in place.
char* tokens[MAX_TOKENS];
int token_count;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void split_words(char* text) {
    token_count = 0;
    char* p = text;
    while (*p != '\0' && token_count < MAX_TOKENS) {
        while (is_blank(*p)) *p++ = '\0';
        if (*p == '\0') break;
        tokens[token_count++] = p;
        while (*p != '\0' && !is_blank(*p)) p++;
    }
    while (*p != '\0') {  // words past MAX_TOKENS are dropped
        if (is_blank(*p)) *p = '\0';
        p++;
    }
}

bool word_is(int i, const char* word) { return i < token_count && std::strcmp(tokens[i], word) == 0; }

bool same_nocase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; a++, b++)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// The first word of text, compared with word.
bool first_word_is(const char* text, const char* word) {
    while (is_blank(*text)) text++;
    const size_t n = std::strlen(word);
    return std::strncmp(text, word, n) == 0 && (text[n] == '\0' || is_blank(text[n]));
}

void info_string(const char* text) {
    std::printf("info string %s\n", text);
    std::fflush(stdout);
}

int hash_mebibytes() { return static_cast<int>(std::max<int64_t>(settings.hash_bytes >> MEBIBYTE_SHIFT, 1)); }

// --- uci, setoption -----------------------------------------------------------

void print_identity() {
    std::printf("id name Velmarch " VELMARCH_VERSION "\n");
    std::printf("id author the Velmarch developers\n");
    std::printf("option name Hash type spin default %d min 1 max %d\n", hash_mebibytes(),
                static_cast<int>(MAX_HASH_MEBIBYTES));
    std::printf("option name OwnBook type check default %s\n", settings.book_enabled ? "true" : "false");
    std::printf("option name Clear Hash type button\n");
    std::printf("uciok\n");
    std::fflush(stdout);
}

// Allocates the tables for request_bytes; on failure the size that worked
// before is kept.
void set_hash_size(int64_t request_bytes) {
    if (!resize_hash(request_bytes)) info_string("not enough memory for that Hash size; the previous size is kept");
}

// "setoption name N [value V]": the name runs up to the word "value".
void set_option() {
    char name[64] = "";
    int i = 1;
    if (!word_is(i, "name")) return;
    size_t used = 0;
    for (i = 2; i < token_count && !word_is(i, "value"); i++) {
        const int n = std::snprintf(name + used, sizeof name - used, "%s%s", used ? " " : "", tokens[i]);
        if (n < 0 || used + static_cast<size_t>(n) >= sizeof name) return;  // no option has so long a name
        used += static_cast<size_t>(n);
    }
    const char* value = word_is(i, "value") && i + 1 < token_count ? tokens[i + 1] : nullptr;

    if (same_nocase(name, "Hash")) {
        int64_t mebibytes = 0;
        if (value == nullptr || scan_int64(value, &mebibytes) == nullptr) return;
        const int64_t request = hash_request_for_mebibytes(mebibytes);
        if (request != settings.hash_bytes) set_hash_size(request);
    } else if (same_nocase(name, "OwnBook")) {
        if (value == nullptr) return;
        if (same_nocase(value, "true")) settings.book_enabled = 1;
        if (same_nocase(value, "false")) settings.book_enabled = 0;
        book.in_book = 0;  // the next "position" decides again
    } else if (same_nocase(name, "Clear Hash")) {
        set_hash_size(settings.hash_bytes);  // the same size: the tables are cleared
    }
    // Other names are ignored, as the protocol asks.
}

// --- position -------------------------------------------------------------------

// Sets up the position of the command in tokens. On a fault it writes an
// "info string" naming it and returns false, leaving the position half set:
// the caller restores the previous one.
bool set_position() {
    int i = 1;
    bool from_start = false;
    if (word_is(i, "startpos")) {
        start_position();
        from_start = true;
        i++;
    } else if (word_is(i, "fen")) {
        // The FEN is the words up to "moves".
        char fen[FEN_TEXT_SIZE] = "";
        size_t used = 0;
        for (i = 2; i < token_count && !word_is(i, "moves"); i++) {
            const int n = std::snprintf(fen + used, sizeof fen - used, "%s%s", used ? " " : "", tokens[i]);
            if (n < 0 || used + static_cast<size_t>(n) >= sizeof fen) {
                info_string("position fen: the FEN is too long; the position is unchanged");
                return false;
            }
            used += static_cast<size_t>(n);
        }
        char error[FEN_ERROR_SIZE];
        if (!load_fen(fen, error, sizeof error)) {
            char text[FEN_ERROR_SIZE + 64];
            std::snprintf(text, sizeof text, "bad FEN, %s; the position is unchanged", error);
            info_string(text);
            return false;
        }
    } else {
        info_string("position: expected startpos or fen; the position is unchanged");
        return false;
    }

    if (i < token_count && !word_is(i, "moves")) {
        info_string("position: only \"moves\" may follow the position; the position is unchanged");
        return false;
    }
    if (word_is(i, "moves")) {
        const int first_move = i + 1;
        for (i++; i < token_count; i++) {
            const char* t = tokens[i];
            const size_t n = std::strlen(t);
            // Coordinate form only: four characters, or five with the piece of a promotion.
            const bool shaped = (n == 4 || (n == 5 && std::strchr("qrbn", t[4]) != nullptr)) && t[0] >= 'a' &&
                                t[0] <= 'h' && t[1] >= '1' && t[1] <= '8' && t[2] >= 'a' && t[2] <= 'h' &&
                                t[3] >= '1' && t[3] <= '8';
            if (!game_move_allowed()) {
                info_string("position: the game is longer than the engine keeps; the position is unchanged");
                return false;
            }
            Move m{};
            const bool legal = shaped && match_move(t, &m) && (n == 5) == ((m.flags & MOVE_PROMOTION_MASK) != 0);
            if (!legal) {
                char text[160];
                std::snprintf(text, sizeof text, "illegal move %.8s (move %d of the list); the position is unchanged",
                              t, i - first_move + 1);
                info_string(text);
                return false;
            }
            make_move(m);
        }
    }
    game_position_changed();
    // The book follows only a game from the start position.
    book.in_book = settings.book_enabled && from_start ? 1 : 0;
    return true;
}

void handle_position() {
    position_refused = !set_position();
    if (!position_refused) {
        std::snprintf(good_position, sizeof good_position, "%s", raw_line);
        return;
    }
    // Back to the last position that was set up in full.
    std::snprintf(line, sizeof line, "%s", good_position);
    split_words(line);
    set_position();
}

// --- go ---------------------------------------------------------------------

struct GoRequest {
    int64_t clock_ms[2] = {-1, -1};  // wtime, btime by side; -1 when not given
    int64_t increment_ms[2] = {0, 0};
    int moves_to_go = 0;
    int64_t move_time_ms = -1;
    int depth = 0;
    int64_t nodes = 0;
    bool infinite = false;
};

GoRequest read_go() {
    GoRequest g;
    for (int i = 1; i < token_count; i++) {
        const char* value = i + 1 < token_count ? tokens[i + 1] : "";
        int64_t v = 0;
        const bool has_value = scan_int64(value, &v) != nullptr;
        if (word_is(i, "infinite")) {
            g.infinite = true;
            continue;
        }
        if (!has_value) continue;  // a keyword without its number, or an unknown word
        if (word_is(i, "wtime")) g.clock_ms[WHITE] = std::max<int64_t>(v, 0);
        else if (word_is(i, "btime")) g.clock_ms[BLACK] = std::max<int64_t>(v, 0);
        else if (word_is(i, "winc")) g.increment_ms[WHITE] = std::max<int64_t>(v, 0);
        else if (word_is(i, "binc")) g.increment_ms[BLACK] = std::max<int64_t>(v, 0);
        else if (word_is(i, "movestogo")) g.moves_to_go = static_cast<int>(std::clamp<int64_t>(v, 0, 1000));
        else if (word_is(i, "movetime")) g.move_time_ms = std::max<int64_t>(v, 0);
        else if (word_is(i, "depth")) g.depth = static_cast<int>(std::clamp<int64_t>(v, 1, MAX_DEPTH_SETTING));
        else if (word_is(i, "nodes")) g.nodes = std::max<int64_t>(v, 1);
        else continue;
        i++;
    }
    return g;
}

// The limits of the search for a "go": the clock of the side to move gives
// the budget by the formula of the "time" command, "movetime" gives it
// directly, "depth" and "nodes" limit the search, and without any of them
// (or with "infinite") it runs until "stop".
SearchLimits limits_for(const GoRequest& g) {
    SearchLimits l{NO_TIME_LIMIT, NO_TIME_LIMIT, MAX_DEPTH_SETTING, NO_NODE_LIMIT, NO_TIME_LIMIT};
    const int side = pos.side_to_move;
    if (!g.infinite) {
        if (g.move_time_ms >= 0) {
            const int64_t cs = g.move_time_ms / MS_PER_CENTI;
            l.budget_cs = static_cast<int>(std::min<int64_t>(cs, NO_TIME_LIMIT));
            l.hard_limit_cs = static_cast<int>(std::clamp<int64_t>(cs - MOVE_OVERHEAD_CS, 0, NO_TIME_LIMIT));
            l.deadline_cs = clock_deadline(cs);
        } else if (g.clock_ms[side] >= 0 || g.clock_ms[side ^ 1] >= 0) {
            // A clock given only for the other side is taken as the engine's:
            // a search without any limit would never answer.
            const int clock_side = g.clock_ms[side] >= 0 ? side : side ^ 1;
            const int64_t clock_cs = std::min<int64_t>(g.clock_ms[clock_side] / MS_PER_CENTI, NO_TIME_LIMIT);
            const int64_t increment_cs = std::min<int64_t>(g.increment_ms[clock_side] / MS_PER_CENTI, NO_TIME_LIMIT);
            l.budget_cs = time_budget_for(clock_cs, increment_cs, pos.game_ply_base + pos.game_ply, g.moves_to_go);
            l.hard_limit_cs = clock_time_limit(clock_cs, l.budget_cs);
            l.deadline_cs = clock_deadline(clock_cs);
        }
        if (g.depth > 0) l.depth = g.depth;
        if (g.nodes > 0) l.nodes = g.nodes;
    }
    return l;
}

void print_bestmove(const char* text) {
    std::printf("bestmove %s\n", text);
    std::fflush(stdout);
}

void handle_go() {
    const GoRequest g = read_go();
    char text[MOVE_TEXT_SIZE];

    // A move for the kept position would be a move for another position
    // than the one asked about, often of the other side.
    if (position_refused) {
        info_string("go: the last position command was refused; no move until a position is accepted");
        if (g.infinite && !wait_for_stopping_input()) {
            std::snprintf(owed_bestmove, sizeof owed_bestmove, "%s", "0000");
            return;
        }
        print_bestmove("0000");
        return;
    }

    // The book, when it has a move for this game.
    if (book.in_book && settings.book_enabled && !g.infinite) {
        engine_side = pos.side_to_move;
        seed_random(static_cast<unsigned>(now_centis()));
        if (book.book_side != engine_side) load_book(engine_side);
        else filter_book_lines();
        Move m;
        if (book.in_book && choose_book_move(&m)) {
            format_move_text(text, m);
            char note[64];
            std::snprintf(note, sizeof note, "book move %s, played without a search", text);
            info_string(note);
            print_bestmove(text);
            return;
        }
    }

    Move best{};
    const SearchLimits limits = limits_for(g);
    go_start_ms = now_millis();
    const int code = search_for_move(limits, &best);
    if (code != 0) std::snprintf(text, sizeof text, "0000");
    else format_move_text(text, best);
    // "go infinite" answers only after "stop" (or "quit"), even when the
    // search has ended on its own. It has also ended when the lines sent
    // during it filled the input queue before a "stop" could be seen: its
    // answer is owed then, the lines are read and done as after the answer,
    // and the answer goes out when the "stop" comes.
    if (g.infinite && !wait_for_stopping_input()) {
        std::snprintf(owed_bestmove, sizeof owed_bestmove, "%s", text);
        return;
    }
    print_bestmove(text);
}

// The owed answer of a search, when the "stop" (or "quit", or a new "go",
// or the end of the input) it waited for comes.
void pay_owed_bestmove() {
    if (owed_bestmove[0] == '\0') return;
    print_bestmove(owed_bestmove);
    owed_bestmove[0] = '\0';
}

}  // namespace

InputVerdict uci_classify_input(const char* text) {
    if (first_word_is(text, "isready")) {
        std::printf("readyok\n");
        std::fflush(stdout);
        return INPUT_ANSWERED;
    }
    if (first_word_is(text, "stop") || first_word_is(text, "quit")) return INPUT_STOP;
    return INPUT_DEFER;
}

void uci_report_iteration(SearchContext& ctx, int depth, int /*score*/) {
    // Real milliseconds, not the search's centiseconds: a search shorter
    // than one centisecond reports its own time and speed.
    const long long elapsed = std::max<int64_t>(now_millis() - go_start_ms, 0);
    const long long nps = ctx.node_count * MS_PER_SECOND / std::max(elapsed, 1LL);
    const int s = ctx.last_score;
    char score[32];
    if (s > MATE_THRESHOLD)
        std::snprintf(score, sizeof score, "mate %d", mate_moves_for_score(s));
    else if (s < -MATE_THRESHOLD)
        std::snprintf(score, sizeof score, "mate -%d", (INF_SCORE + s + 1) / 2);
    else
        std::snprintf(score, sizeof score, "cp %d", s);
    depth = std::max(depth, 1);
    std::printf("info depth %d seldepth %d score %s nodes %lld nps %lld time %lld", depth,
                std::max(depth, ctx.selective_depth), score, ctx.node_count, nps, elapsed);
    // Only the variation itself: entries past pv_length are not part of it,
    // and it ends before a move that cannot be played.
    const int length = playable_line_length(pv[0], pv_length[0]);
    if (length > 0) {
        std::printf(" pv");
        char text[MOVE_TEXT_SIZE];
        for (int i = 0; i < length; i++) {
            format_move_text(text, pv[0][i]);
            std::printf(" %s", text);
        }
    }
    std::printf("\n");
    std::fflush(stdout);
}

int uci_loop() {
    search_input_classifier = uci_classify_input;
    input_line_limit = UCI_LINE_SIZE - 1;
    iteration_report = uci_report_iteration;
    std::snprintf(good_position, sizeof good_position, "position startpos");

    for (;;) {
        const int length = read_whole_line(line, sizeof line);
        if (length == INPUT_END) {
            pay_owed_bestmove();
            return EXIT_UCI_QUIT;
        }
        if (length == INPUT_LINE_TOO_LONG) {
            // Not a word of it is taken: its rest never becomes a command.
            char text[96];
            std::snprintf(text, sizeof text, "a line longer than %d characters is ignored", UCI_LINE_SIZE - 1);
            info_string(text);
            continue;
        }
        std::memcpy(raw_line, line, static_cast<size_t>(length) + 1);
        split_words(line);
        if (token_count == 0) continue;
        const char* command = tokens[0];
        if (std::strcmp(command, "stop") == 0 || std::strcmp(command, "go") == 0 || std::strcmp(command, "quit") == 0)
            pay_owed_bestmove();
        if (std::strcmp(command, "uci") == 0) {
            print_identity();
        } else if (std::strcmp(command, "isready") == 0) {
            std::printf("readyok\n");
            std::fflush(stdout);
        } else if (std::strcmp(command, "setoption") == 0) {
            set_option();
        } else if (std::strcmp(command, "ucinewgame") == 0) {
            new_game();
            std::snprintf(good_position, sizeof good_position, "position startpos");
            position_refused = false;
        } else if (std::strcmp(command, "position") == 0) {
            handle_position();
        } else if (std::strcmp(command, "go") == 0) {
            handle_go();
        } else if (std::strcmp(command, "quit") == 0) {
            return EXIT_UCI_QUIT;
        }
        // "stop" outside a search, "debug", "register", "ponderhit" and
        // unknown commands: nothing to do.
    }
}

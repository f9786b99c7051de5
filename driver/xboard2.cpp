// SPDX-License-Identifier: GPL-3.0-or-later
// xboard protocol version 2: commands matched as whole words, moves in and
// out in coordinate form, errors on standard output, and the lines that
// arrive during a search sorted instead of all stopping it.
#include "driver/xboard2.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/fen.h"
#include "board/move.h"
#include "board/notation.h"
#include "book/book.h"
#include "driver/command.h"
#include "driver/engine.h"
#include "driver/input.h"
#include "driver/options.h"
#include "driver/protocol.h"
#include "driver/report.h"
#include "search/hash.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/think.h"
#include "velmarch_version.h"

namespace {

constexpr int LINE_SIZE = 256;
constexpr int WORD_SIZE = 16;
constexpr int CENTIS_PER_SECOND = 100;
constexpr int ST_RESERVE = 50;        // most centiseconds "st" keeps back
constexpr int ST_RESERVE_SHARE = 5;   // ... and at most this fraction (1/5) of the time

int default_max_depth = MAX_DEPTH_SETTING;  // the depth limit "new" goes back to
int st_centis;         // "st": centiseconds per move; 0 when a clock is used
int clock_given;       // "level" or "time" has been given: the budget follows the clock
int level_base_centis; // "level": the clock at the start of a game
int increment_centis;  // "level": the increment, in centiseconds
int opponent_clock;    // "otim", kept for nothing but completeness

int analyzing;            // "analyze" until "exit"
int analysis_running;     // the analysis search is under way
int reported_depth;       // depth of the latest thinking line (the status line of analysis)
int analysis_finished;    // the analysis of this position ran to its end
int analysis_interrupted; // a line stopped the analysis: it starts again
int paused;               // "pause" until "resume": no thinking, the engine's clock stopped
int pause_started_cs;     // the clock reading at "pause"

// Copies the line without its line end; the text is cut at size - 1.
void strip_line(const char* line, char* out, int size) {
    int n = 0;
    while (n < size - 1 && line[n] != '\0' && line[n] != '\n' && line[n] != '\r') {
        out[n] = line[n];
        n++;
    }
    out[n] = '\0';
}

// The first word of text into word (cut at size - 1); returns the rest,
// blanks skipped.
const char* split_word(const char* text, char* word, int size) {
    while (*text == ' ' || *text == '\t') text++;
    int n = 0;
    while (*text != '\0' && *text != ' ' && *text != '\t') {
        if (n < size - 1) word[n++] = *text;
        text++;
    }
    word[n] = '\0';
    while (*text == ' ' || *text == '\t') text++;
    return text;
}

bool is(const char* word, const char* name) { return std::strcmp(word, name) == 0; }

// The budget of the engine's own search, and the hard limit no re-search
// passes: "st" less a reserve for both, or the formula of "time" on the
// clock, capped below the clock.
void apply_time_limits() {
    if (st_centis > 0) {
        settings.move_time_budget = st_budget(st_centis);
        search_time_limit = settings.move_time_budget;
        search_deadline = clock_deadline(st_centis);
    } else if (clock_given) {
        settings.move_time_budget = time_budget_for(my_time, increment_centis, pos.game_ply_base + pos.game_ply, 0);
        search_time_limit = clock_time_limit(my_time, settings.move_time_budget);
        search_deadline = clock_deadline(my_time);
    }
}

// Mate scores as interfaces of version 2 read them: 100000 + moves to the mate.
constexpr int MATE_DISPLAY = 100000;
int displayed_score(int score) {
    if (score > MATE_THRESHOLD) return MATE_DISPLAY + (INF_SCORE + 1 - score) / 2;
    if (score < -MATE_THRESHOLD) return -(MATE_DISPLAY + (INF_SCORE + score) / 2);
    return score;
}

// The thinking line, "ply score time nodes pv": time in centiseconds since
// the turn began, and only the moves of the real variation, in coordinate form.
void print_thinking_line(SearchContext& ctx, int depth, int) {
    reported_depth = depth;
    if (!settings.post_thinking) return;
    // A line without a move says nothing an interface can show (an iteration
    // cut before a root move finished, or one the table settled at once).
    // The variation ends before a move that cannot be played.
    const int count = playable_line_length(pv[0], pv_length[0]);
    if (count == 0) return;
    const int elapsed = std::max(0, elapsed_centis(now_centis(), ctx.start_cs));
    std::printf("%d %d %d %lld", depth, displayed_score(ctx.last_score), elapsed, ctx.node_count);
    char text[16];
    for (int i = 0; i < count; i++) {
        format_move_text(text, pv[0][i]);
        std::printf(" %s", text);
    }
    std::printf("\n");
    std::fflush(stdout);
}

// A number of seconds with an optional fraction ("0.1", "2.5") in
// centiseconds; false when text holds no number.
bool scan_seconds(const char* text, int* centis) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || !(v >= 0.0)) return false;
    *centis = static_cast<int>(std::min(v * CENTIS_PER_SECOND + 0.5, static_cast<double>(INT_MAX / 2)));
    return true;
}

// "level MPS BASE INC": BASE in minutes or "min:sec", INC in seconds. The
// number of moves per session does not enter the budget.
bool read_level(const char* text) {
    char word[WORD_SIZE];
    text = split_word(text, word, WORD_SIZE);  // moves per session
    char base[WORD_SIZE];
    text = split_word(text, base, WORD_SIZE);
    char increment[WORD_SIZE];
    split_word(text, increment, WORD_SIZE);
    if (word[0] == '\0' || base[0] == '\0' || increment[0] == '\0') return false;

    int64_t minutes = 0;
    int64_t seconds = 0;
    const char* colon = std::strchr(base, ':');
    if (scan_int64(base, &minutes) == nullptr || minutes < 0) return false;
    if (colon != nullptr && (scan_int64(colon + 1, &seconds) == nullptr || seconds < 0)) return false;
    int inc = 0;
    if (!scan_seconds(increment, &inc)) return false;

    const int64_t base_centis = std::min<int64_t>((minutes * 60 + seconds) * CENTIS_PER_SECOND, INT_MAX / 2);
    level_base_centis = static_cast<int>(base_centis);
    increment_centis = inc;
    my_time = level_base_centis;
    st_centis = 0;
    clock_given = 1;
    apply_time_limits();
    return true;
}

void error_line(const char* kind, const char* text) {
    std::printf("Error (%s): %s\n", kind, text);
    std::fflush(stdout);
}

// The position changed: the engine's turn and the analysis start afresh.
void position_changed() {
    engine_turn_concluded = 0;
    analysis_finished = 0;
}

// A move of the interface: played when legal, else "Illegal move: X".
void user_move(const char* text) {
    Move move{};
    if (!game_move_allowed() || !match_move(text, &move)) {
        std::printf("Illegal move: %s\n", text);
        std::fflush(stdout);
        return;
    }
    play_user_move(move);
    position_changed();
}

// Text that is meant as a move: a square first ("e2e4", "e4", "exd5"), a
// piece letter then a file ("Nf3", "Qxd7"), or castling.
bool looks_like_move(const char* text) {
    const char c = text[0];
    if (c >= 'a' && c <= 'h' && ((text[1] >= '1' && text[1] <= '8') || text[1] == 'x')) return true;
    if (std::strchr("KQRBN", c) != nullptr && c != '\0' && text[1] != '\0' &&
        ((text[1] >= 'a' && text[1] <= 'h') || text[1] == 'x' || (text[1] >= '1' && text[1] <= '8')))
        return true;
    return std::strncmp(text, "O-O", 3) == 0 || std::strncmp(text, "o-o", 3) == 0;
}

void print_features() {
    std::printf(
        "feature ping=1 setboard=1 playother=1 san=0 usermove=1 time=1 draw=1 sigint=0 sigterm=0 reuse=1 "
        "analyze=1 pause=1 colors=0 memory=1 myname=\"Velmarch " VELMARCH_VERSION "\" variants=\"normal\" done=1\n");
    std::fflush(stdout);
}

void print_hint() {
    // The reply the last search expected, once there is one.
    if (book.in_book || pos.game_ply < 1 || pv_length[0] < 2 || pv[0][1].piece == EMPTY) return;
    char text[16];
    format_move_text(text, pv[0][1]);
    std::printf("Hint: %s\n", text);
    std::fflush(stdout);
}

void set_memory(const char* text) {
    int64_t mebibytes = 0;
    if (scan_int64(text, &mebibytes) == nullptr) {
        error_line("memory needs a number of megabytes", text);
        return;
    }
    if (!resize_hash(hash_request_for_mebibytes(mebibytes))) error_line("not enough memory", text);
}

void set_board(const char* fen) {
    char error[FEN_ERROR_SIZE];
    if (!load_fen(fen, error, sizeof error)) {
        // The position stays as it was.
        std::printf("Error (bad FEN: %s): %s\n", error, fen);
        std::fflush(stdout);
        return;
    }
    book.in_book = 0;
    game_position_changed();
    position_changed();
}

void take_back(int plies) {
    if (take_back_moves(plies)) position_changed();
}

void print_status() {
    std::printf("stat01: %d %lld %d 0 0\n", std::max(0, elapsed_centis(now_centis(), search_start_cs)),
                game_search.node_count, reported_depth);
    std::fflush(stdout);
}

// "pause": a search under way holds where it is (the poll waits for input),
// and none starts until "resume".
void pause_engine() {
    if (paused) return;
    paused = 1;
    pause_started_cs = now_centis();
    search_held = 1;
}

// "resume": a held search goes on from where it stood, its clock moved on by
// the time of the pause so that the pause counts against neither budget.
void resume_engine() {
    if (!paused) return;
    paused = 0;
    search_held = 0;
    const int pause_length = std::max(0, elapsed_centis(now_centis(), pause_started_cs));
    search_start_cs = static_cast<int>(static_cast<unsigned>(search_start_cs) + static_cast<unsigned>(pause_length));
    game_search.start_cs = static_cast<int>(static_cast<unsigned>(game_search.start_cs) + static_cast<unsigned>(pause_length));
}

// A line that ends the search also ends a pause: nothing waits for "resume".
InputVerdict stop_search_line() {
    paused = 0;
    search_held = 0;
    return INPUT_STOP;
}

}  // namespace

int st_budget(int st) {
    const int reserve = std::min(ST_RESERVE, st / ST_RESERVE_SHARE);
    return st - reserve;
}

void start_xboard2() {
    if (protocol != PROTOCOL_XBOARD_2) {
        protocol = PROTOCOL_XBOARD_2;
        search_input_classifier = xboard2_search_line;
        input_line_limit = INPUT_LINE_SIZE - 1;
        iteration_report = print_thinking_line;
        default_max_depth = settings.max_depth;
        // No whisper, kibitz or tellics lines in version 2.
        settings.whisper_enabled = 0;
        settings.kibitz_enabled = 0;
    }
    print_features();
}

InputVerdict xboard2_search_line(const char* line) {
    char text[LINE_SIZE];
    strip_line(line, text, LINE_SIZE);
    char word[WORD_SIZE];
    split_word(text, word, WORD_SIZE);

    if (is(word, "pause")) {
        pause_engine();
        return INPUT_ANSWERED;
    }
    if (is(word, "resume")) {
        resume_engine();
        return INPUT_ANSWERED;
    }
    if (analysis_running) {
        if (is(word, ".")) {
            print_status();
            return INPUT_ANSWERED;
        }
        // Every other line stops the analysis (there is no move after which
        // a deferred line would be read), so nothing waits before a ping.
        if (is(word, "ping")) {
            xboard2_line(text);
            return INPUT_ANSWERED;
        }
        analysis_interrupted = 1;
        return stop_search_line();
    }
    if (is(word, "?")) return stop_search_line();
    if (is(word, "result") || is(word, "new") || is(word, "force") || is(word, "quit")) {
        engine_move_cancelled = 1;  // the game is over or left: no move follows
        return stop_search_line();
    }
    if (is(word, ".")) return INPUT_ANSWERED;
    return INPUT_DEFER;
}

bool analysis_due() {
    return protocol == PROTOCOL_XBOARD_2 && analyzing && !paused && !analysis_finished && !input_waiting();
}

bool xboard2_paused() { return paused != 0; }

void reset_xboard2() {
    protocol = PROTOCOL_XBOARD_1;
    search_input_classifier = nullptr;
    input_line_limit = 0;
    iteration_report = report_iteration;
    search_time_limit = NO_TIME_LIMIT;
    search_deadline = NO_TIME_LIMIT;
    engine_move_cancelled = 0;
    st_centis = 0;
    clock_given = 0;
    level_base_centis = 0;
    increment_centis = 0;
    opponent_clock = 0;
    analyzing = 0;
    analysis_running = 0;
    analysis_finished = 0;
    analysis_interrupted = 0;
    reported_depth = 0;
    paused = 0;
    search_held = 0;
}

void analyze_position() {
    analysis_interrupted = 0;
    analysis_running = 1;
    const SearchLimits unlimited{NO_TIME_LIMIT, NO_TIME_LIMIT, MAX_DEPTH_SETTING, NO_NODE_LIMIT, NO_TIME_LIMIT};
    Move best{};
    search_for_move(unlimited, &best);
    analysis_running = 0;
    engine_side = -1;  // analysis plays neither side
    // Stopped by a line: that line is read next, then the analysis starts
    // again. Run to its end: it waits for the position to change.
    if (!analysis_interrupted) analysis_finished = 1;
}

int xboard2_line_too_long(const char* start) {
    constexpr int SHOWN = 32;  // characters of the line the error shows
    char text[SHOWN + 1];
    strip_line(start, text, sizeof text);
    char kind[64];
    std::snprintf(kind, sizeof kind, "line longer than %d characters", INPUT_LINE_SIZE - 1);
    char shown[SHOWN + 8];
    std::snprintf(shown, sizeof shown, "%s...", text);
    error_line(kind, shown);
    return COMMAND_DONE;
}

int xboard2_line(const char* line) {
    // A move cancelled by a line during the search has not been played; the
    // next search plays again.
    engine_move_cancelled = 0;

    char text[LINE_SIZE];
    strip_line(line, text, LINE_SIZE);
    char word[WORD_SIZE];
    const char* args = split_word(text, word, WORD_SIZE);
    if (word[0] == '\0') return COMMAND_DONE;

    if (is(word, "quit")) return COMMAND_QUIT;
    if (is(word, "protover")) {
        print_features();
    } else if (is(word, "xboard") || is(word, "accepted") || is(word, "rejected") || is(word, "hard") ||
               is(word, "easy") || is(word, "random") || is(word, "computer") || is(word, "rating") ||
               is(word, "draw") || is(word, "cores") || is(word, "egtpath") || is(word, "?") || is(word, ".") ||
               is(word, "white") || is(word, "black") || is(word, "ponder")) {
        // Accepted and ignored: no pondering ("hard", "easy", and the
        // "ponder" and "ponder off" some interfaces send), one thread, no
        // tablebases; a draw offer is declined by not answering it; "?" and
        // "." matter only during a search.
    } else if (is(word, "pause")) {
        pause_engine();
    } else if (is(word, "resume")) {
        resume_engine();
    } else if (is(word, "new")) {
        paused = 0;
        search_held = 0;
        new_game();
        settings.max_depth = default_max_depth;
        if (clock_given) my_time = level_base_centis;
        apply_time_limits();
        if (analyzing) engine_side = -1;
        position_changed();
    } else if (is(word, "variant")) {
        if (!is(args, "normal")) error_line("unsupported variant", args);
    } else if (is(word, "force")) {
        engine_side = -1;
    } else if (is(word, "go")) {
        analyzing = 0;
        engine_side = pos.side_to_move;
        engine_turn_concluded = 0;
    } else if (is(word, "playother")) {
        analyzing = 0;
        engine_side = pos.side_to_move ^ 1;
        engine_turn_concluded = 0;
    } else if (is(word, "usermove")) {
        user_move(args);
    } else if (is(word, "ping")) {
        std::printf("pong %s\n", args);
        std::fflush(stdout);
    } else if (is(word, "level")) {
        if (!read_level(args)) error_line("bad level", args);
    } else if (is(word, "st")) {
        int st = 0;
        if (scan_seconds(args, &st) && st > 0) {
            st_centis = st;
            apply_time_limits();
        } else {
            error_line("bad st", args);
        }
    } else if (is(word, "sd")) {
        if (scan_int(args, &settings.max_depth) != nullptr) settings.max_depth = std::min(settings.max_depth, MAX_DEPTH_SETTING);
    } else if (is(word, "time")) {
        if (scan_int(args, &my_time) != nullptr) {
            clock_given = 1;
            apply_time_limits();
        }
    } else if (is(word, "otim")) {
        scan_int(args, &opponent_clock);
    } else if (is(word, "setboard")) {
        set_board(args);
    } else if (is(word, "undo")) {
        take_back(1);
    } else if (is(word, "remove")) {
        take_back(2);
    } else if (is(word, "hint")) {
        print_hint();
    } else if (is(word, "bk")) {
        print_book_moves(false);  // rows that begin with blanks, closed by an empty line
    } else if (is(word, "post")) {
        settings.post_thinking = 1;
    } else if (is(word, "nopost")) {
        settings.post_thinking = 0;
    } else if (is(word, "name")) {
        // A longer name is cut to the buffer, as the precision says.
        std::snprintf(opponent_name, sizeof opponent_name, "%.*s", static_cast<int>(sizeof opponent_name - 1), args);
    } else if (is(word, "result")) {
        engine_side = -1;
    } else if (is(word, "memory")) {
        set_memory(args);
    } else if (is(word, "analyze")) {
        analyzing = 1;
        engine_side = -1;
        analysis_finished = 0;
    } else if (is(word, "exit")) {
        analyzing = 0;
    } else if (looks_like_move(text)) {
        user_move(text);
    } else {
        error_line("unknown command", text);
    }
    return COMMAND_DONE;
}

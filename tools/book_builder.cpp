// SPDX-License-Identifier: GPL-3.0-or-later
// Book builder: PGN games replayed through the engine, line choice, book files.
#include "tools/book_builder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/move.h"
#include "board/notation.h"
#include "book/book.h"
#include "eval/eval.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"

namespace {

const char* const START_PLACEMENT = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

bool is_file_letter(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank_digit(char c) { return c >= '1' && c <= '8'; }
int square_of(char file, char rank) { return (rank - '1') * 8 + (file - 'a'); }

int piece_kind_of_letter(char c) {
    switch (c) {
    case 'K': return KING;
    case 'Q': return QUEEN;
    case 'R': return ROOK;
    case 'B': return BISHOP;
    case 'N': return KNIGHT;
    default: return 0;
    }
}

// A move text of the game, checked for the shape of standard algebraic
// notation and turned into a text for match_move.
struct SanMove {
    std::string input;  // what parse_move gets
    int kind = 0;       // piece type that must move
    int to = -1;        // destination square (castling: filled in by colour)
    int castle = 0;     // 1 short, 2 long, 0 none
    bool capture = false;  // the text marks a capture
    int origin_file = -1;  // origin hint of the text (0..7), -1 for none
    int origin_rank = -1;
};

bool read_san(std::string t, SanMove& out, std::string& error) {
    while (!t.empty() && (t.back() == '+' || t.back() == '#')) t.pop_back();
    if (!t.empty() && (t[0] == 'O' || t[0] == '0')) {
        if (t == "O-O" || t == "0-0") {
            out = {"O-O", KING, -1, 1, false};
            return true;
        }
        if (t == "O-O-O" || t == "0-0-0") {
            out = {"O-O-O", KING, -1, 2, false};
            return true;
        }
    }
    if (t.size() >= 3 && piece_kind_of_letter(t[0]) != 0) {
        // Piece move: letter, origin hint (file, rank, or both), optional x,
        // destination.
        size_t n = t.size();
        if (!is_file_letter(t[n - 2]) || !is_rank_digit(t[n - 1])) {
            error = "not a move";
            return false;
        }
        std::string hint = t.substr(1, n - 3);
        out.capture = !hint.empty() && hint.back() == 'x';
        if (out.capture) hint.pop_back();
        bool hint_ok = hint.empty() || (hint.size() == 1 && (is_file_letter(hint[0]) || is_rank_digit(hint[0]))) ||
                       (hint.size() == 2 && is_file_letter(hint[0]) && is_rank_digit(hint[1]));
        if (!hint_ok) {
            error = "not a move";
            return false;
        }
        out.kind = piece_kind_of_letter(t[0]);
        out.to = square_of(t[n - 2], t[n - 1]);
        out.castle = 0;
        for (char h : hint) {
            if (is_file_letter(h)) out.origin_file = h - 'a';
            else out.origin_rank = h - '1';
        }
        // With both origin file and rank given, the coordinate form names the
        // move exactly (the algebraic reader takes one origin hint only).
        out.input = hint.size() == 2 ? hint + t.substr(n - 2) : t;
        return true;
    }
    if (!t.empty() && is_file_letter(t[0])) {
        // Pawn move: e4, exd5, e8=Q, exd8=Q (also e8Q and a lower-case piece).
        char promotion = 0;
        size_t n = t.size();
        if (n >= 3 && std::strchr("QRBNqrbn", t[n - 1]) != nullptr && (t[n - 2] == '=' || is_rank_digit(t[n - 2]))) {
            promotion = static_cast<char>(std::toupper(static_cast<unsigned char>(t[n - 1])));
            t.pop_back();
            if (t.back() == '=') t.pop_back();
            n = t.size();
        }
        bool push = n == 2 && is_rank_digit(t[1]);
        bool capture = n == 4 && t[1] == 'x' && is_file_letter(t[2]) && is_rank_digit(t[3]);
        if (!push && !capture) {
            error = "not a move";
            return false;
        }
        char rank = t[n - 1];
        bool last_rank = rank == '1' || rank == '8';
        if (last_rank && promotion == 0) {
            error = "promotion without a piece";
            return false;
        }
        if (!last_rank && promotion != 0) {
            error = "promotion before the last rank";
            return false;
        }
        out.kind = PAWN;
        out.capture = capture;
        if (capture) out.origin_file = t[0] - 'a';
        out.to = square_of(t[n - 2], rank);
        out.castle = 0;
        out.input = promotion ? t + "=" + promotion : t;
        return true;
    }
    error = "not a move";
    return false;
}

// "12." for White's half-move, "12..." for Black's.
std::string move_label(int ply) {
    return std::to_string(ply / 2 + 1) + (ply % 2 == 0 ? "." : "...");
}

bool is_start_fen(const std::string& fen) {
    // Placement and side to move decide; the other fields of a start position
    // can only be the usual ones.
    std::string expected = std::string(START_PLACEMENT) + " w";
    return fen.compare(0, expected.size(), expected) == 0 &&
           (fen.size() == expected.size() || fen[expected.size()] == ' ');
}

// Legal moves of the position that fit the text as well as m does: the same
// piece, destination and promotion piece, from a square that agrees with the
// origin hint. More than one makes the text ambiguous.
int moves_fitting(const SanMove& san, Move m, const Move* legal, int count) {
    int fitting = 0;
    for (int i = 0; i < count; i++) {
        const Move& c = legal[i];
        if (c.piece != m.piece || c.to != m.to || promotion_type(c.flags) != promotion_type(m.flags)) continue;
        if (san.origin_file >= 0 && file_of(c.from) != san.origin_file) continue;
        if (san.origin_rank >= 0 && rank_of(c.from) != san.origin_rank) continue;
        fitting++;
    }
    return fitting;
}

// The engine replays a book move as the first legal move with its squares;
// for a promotion that need not be the promotion of the game.
bool replayed_as_written(Move m, const Move* legal, int count) {
    for (int i = 0; i < count; i++)
        if (legal[i].from == m.from && legal[i].to == m.to) return same_move(legal[i], m);
    return false;
}

bool lower_equals(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

}  // namespace

bool book_engine_init() {
    build_eval_tables();
    return true;
}

bool replay_game(const PgnGame& game, int max_plies, std::string& line, std::string& error) {
    line.clear();
    if (const std::string* variant = game.tag("Variant")) {
        if (!variant->empty() && !lower_equals(*variant, "standard") && !lower_equals(*variant, "chess")) {
            error = "variant \"" + *variant + "\"";
            return false;
        }
    }
    if (const std::string* fen = game.tag("FEN")) {
        if (!is_start_fen(*fen)) {
            error = "starts from a set-up position (FEN tag)";
            return false;
        }
    }
    if (game.moves.empty()) {
        error = "no moves";
        return false;
    }

    // Back to the start position: the previous game is taken back move by
    // move, which is cheaper than a new set-up; anything else on the board
    // gets the full set-up.
    while (pos.game_ply > 0) unmake_move();
    if (pos.side_to_move != WHITE || std::memcmp(pos.board, initial_board, sizeof pos.board) != 0 ||
        pos.castle_word[0] != 0 || pos.king_square[WHITE] != E1 || pos.king_square[BLACK] != E8)
        start_position();

    // The line ends before a promotion the engine would replay as another.
    bool line_open = true;
    Move legal[MAX_MOVES];
    for (size_t i = 0; i < game.moves.size() && game_move_allowed(); i++) {
        const std::string& text = game.moves[i];
        const int ply = static_cast<int>(i);
        SanMove san;
        std::string why;
        if (!read_san(text, san, why)) {
            error = why + ": " + move_label(ply) + " " + text;
            return false;
        }
        if (san.castle) {
            san.to = castle_rule_for(pos.side_to_move, san.castle != 1).king_to;
        }

        // The legal moves to the text's destination, once for the move input
        // and the tests below, which look at no other: the generator's list
        // cut to that square and filtered with the searches' legality test,
        // in the order of generate_legal_moves.
        const int generated = generate_moves(legal, pos.side_to_move);
        const KingSafety safety = king_safety(pos.side_to_move);
        int count = 0;
        for (int k = 0; k < generated; k++)
            if (legal[k].to == san.to && !leaves_king_attacked(safety, legal[k])) legal[count++] = legal[k];

        Move m{};
        const int found = match_move_in(san.input.c_str(), legal, count, &m);
        int moved_kind = m.piece < 0 ? -m.piece : m.piece;
        bool captures = (m.flags & MOVE_CAPTURE) != 0;
        if (!found || m.to != san.to || moved_kind != san.kind || (san.capture && !captures)) {
            error = "illegal move: " + move_label(ply) + " " + text;
            return false;
        }
        if (moves_fitting(san, m, legal, count) > 1) {
            error = "ambiguous move: " + move_label(ply) + " " + text;
            return false;
        }
        if (ply < max_plies && (m.flags & MOVE_PROMOTION_MASK) && !replayed_as_written(m, legal, count))
            line_open = false;
        make_move(m);
        if (ply < max_plies && line_open) {
            line.push_back(static_cast<char>(m.from));
            line.push_back(static_cast<char>(m.to));
        }
    }
    return true;
}

namespace {

constexpr int MAX_REPLAY_JOBS = 8;

// A result as a worker sends it: ok (1 byte), length (4), line or error.
void append_result(std::string& out, const ReplayResult& r) {
    const std::string& text = r.ok ? r.line : r.error;
    const uint32_t length = static_cast<uint32_t>(text.size());
    out.push_back(r.ok ? 1 : 0);
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out += text;
}

// Reads the results of a worker's games back; false when the bytes do not
// hold exactly that many results.
bool decode_results(const std::string& in, std::vector<ReplayResult>& results, size_t begin, size_t end) {
    size_t at = 0;
    for (size_t i = begin; i < end; i++) {
        uint32_t length = 0;
        if (in.size() - at < 1 + sizeof length) return false;
        const bool ok = in[at] == 1;
        std::memcpy(&length, in.data() + at + 1, sizeof length);
        at += 1 + sizeof length;
        if (in.size() - at < length) return false;
        (ok ? results[i].line : results[i].error).assign(in, at, length);
        results[i].ok = ok;
        at += length;
    }
    return at == in.size();
}

}  // namespace

int default_replay_jobs() { return std::clamp(platform_processor_count(), 1, MAX_REPLAY_JOBS); }

ReplayBatch::~ReplayBatch() {
    for (PlatformWorker& p : processes_) platform_abandon_worker(&p);
}

bool ReplayBatch::replay_share(void* worker, std::string& out) {
    const Worker& k = *static_cast<const Worker*>(worker);
    for (size_t i = k.begin; i < k.end; i++) {
        ReplayResult r;
        r.ok = replay_game(*k.batch->games_[i], k.batch->max_plies_, r.line, r.error);
        append_result(out, r);
    }
    return true;
}

void ReplayBatch::start(const std::vector<const PgnGame*>& games, int max_plies, int jobs) {
    games_ = games;
    max_plies_ = max_plies;
    workers_.clear();
    processes_.clear();
    const size_t n = games.size();
    results_.assign(n, ReplayResult());
    // Small batches are not worth a process.
    const size_t count = std::min<size_t>(static_cast<size_t>(std::max(jobs, 1)), n / 16);
    if (count <= 1) {
        for (size_t i = 0; i < n; i++) results_[i].ok = replay_game(*games[i], max_plies, results_[i].line, results_[i].error);
        return;
    }
    workers_.resize(count);
    processes_.resize(count);
    for (size_t w = 0; w < count; w++) {
        Worker& k = workers_[w];
        k.begin = n * w / count;
        k.end = n * (w + 1) / count;
        k.batch = this;
        k.started = platform_start_worker(&processes_[w], replay_share, &k);
    }
}

bool ReplayBatch::finish(std::vector<ReplayResult>& results) {
    bool ok = platform_finish_workers(processes_.data(), static_cast<int>(processes_.size()));
    for (size_t w = 0; w < workers_.size(); w++) {
        const Worker& k = workers_[w];
        if (!k.started) {
            // No process could be started for these games.
            for (size_t i = k.begin; i < k.end; i++)
                results_[i].ok = replay_game(*games_[i], max_plies_, results_[i].line, results_[i].error);
            continue;
        }
        if (!processes_[w].ended_well || !decode_results(processes_[w].bytes, results_, k.begin, k.end)) ok = false;
    }
    workers_.clear();
    processes_.clear();
    results.swap(results_);
    return ok;
}

namespace {

// A line with how often it was seen and when first, as the runs hold it.
struct CountedLine {
    std::string line;
    uint64_t count = 0;
    uint64_t first = 0;
};

// Book order: more frequent first, ties in the order first seen.
bool comes_before(const CountedLine& a, const CountedLine& b) {
    if (a.count != b.count) return a.count > b.count;
    return a.first < b.first;
}

// One sorted run in a temporary file, read back record by record:
// length (4 bytes), count (4), first (8), the line's bytes.
class RunReader {
public:
    explicit RunReader(std::FILE* f) : f_(f) { std::rewind(f_); }
    // False at the end of the run (or on a read error: failed()).
    bool next(CountedLine& out) {
        uint32_t head[2];
        uint64_t first;
        if (std::fread(head, sizeof head, 1, f_) != 1) return false;
        if (std::fread(&first, sizeof first, 1, f_) != 1 || head[0] > (1u << 20)) {
            failed_ = true;
            return false;
        }
        out.line.resize(head[0]);
        if (head[0] > 0 && std::fread(out.line.data(), head[0], 1, f_) != 1) {
            failed_ = true;
            return false;
        }
        out.count = head[1];
        out.first = first;
        return true;
    }
    bool failed() const { return failed_ || std::ferror(f_) != 0; }

private:
    std::FILE* f_;
    bool failed_ = false;
};

}  // namespace

BookCollector::BookCollector(size_t memory_limit) : memory_limit_(memory_limit) {}

BookCollector::~BookCollector() {
    for (std::FILE* f : runs_) std::fclose(f);
}

void BookCollector::add(const std::string& line) {
    games_++;
    if (failed()) return;
    entries_.push_back({text_.size(), static_cast<uint32_t>(line.size()), 1, static_cast<uint64_t>(games_)});
    text_ += line;
    if (text_.size() + entries_.size() * sizeof(Entry) >= memory_limit_) spill();
}

void BookCollector::sort_batch() {
    const char* text = text_.data();
    auto less = [text](const Entry& a, const Entry& b) {
        const int c = std::memcmp(text + a.offset, text + b.offset, std::min(a.length, b.length));
        return c != 0 ? c < 0 : a.length < b.length;
    };
    std::sort(entries_.begin(), entries_.end(), less);
    // Equal lines lie together: one entry with their count and the first add.
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size();) {
        Entry e = entries_[i];
        size_t j = i + 1;
        for (; j < entries_.size() && !less(e, entries_[j]); j++) {
            e.count += entries_[j].count;
            e.first = std::min(e.first, entries_[j].first);
        }
        entries_[kept++] = e;
        i = j;
    }
    entries_.resize(kept);
}

void BookCollector::spill() {
    sort_batch();
    std::FILE* f = platform_temporary_file();
    if (f == nullptr) {
        error_ = std::string("cannot create a temporary file: ") + std::strerror(errno);
        return;
    }
    runs_.push_back(f);
    bool ok = true;
    for (size_t i = 0; i < entries_.size() && ok; i++) {
        const Entry& e = entries_[i];
        const uint32_t head[2] = {e.length, e.count};
        ok = std::fwrite(head, sizeof head, 1, f) == 1 && std::fwrite(&e.first, sizeof e.first, 1, f) == 1 &&
             (e.length == 0 || std::fwrite(text_.data() + e.offset, e.length, 1, f) == 1);
    }
    if (std::fflush(f) != 0) ok = false;
    if (!ok) error_ = std::string("cannot write a temporary file: ") + std::strerror(errno);
    text_.clear();
    entries_.clear();
}

BookCollector::Selection BookCollector::select(int max_lines) {
    Selection result;
    // Lines that all fit in memory need no temporary file.
    const bool in_memory = runs_.empty();
    if (in_memory) sort_batch();
    else if (!entries_.empty()) spill();

    // The distinct lines in sorted order: every line that a line L begins
    // follows L directly, so L is the start of a longer line exactly when it
    // begins its successor. The kept lines pass through a heap whose top is
    // the last of the best max_lines so far.
    std::vector<CountedLine> best;
    int candidates = 0;
    auto keep = [&](CountedLine& c) {
        candidates++;
        if (max_lines <= 0) return;
        if (static_cast<int>(best.size()) < max_lines) {
            best.push_back(std::move(c));
            std::push_heap(best.begin(), best.end(), comes_before);
        } else if (comes_before(c, best.front())) {
            std::pop_heap(best.begin(), best.end(), comes_before);
            best.back() = std::move(c);
            std::push_heap(best.begin(), best.end(), comes_before);
        }
    };
    CountedLine previous;
    bool have_previous = false;
    auto take = [&](CountedLine& line) {
        result.distinct++;
        if (have_previous) {
            if (line.line.compare(0, previous.line.size(), previous.line) == 0) result.prefixes_dropped++;
            else keep(previous);
        }
        previous = std::move(line);
        have_previous = true;
    };

    if (in_memory) {
        CountedLine line;
        for (const Entry& e : entries_) {
            line.line.assign(text_, e.offset, e.length);
            line.count = e.count;
            line.first = e.first;
            take(line);
        }
    }

    // Merge of the runs: the reader with the smallest line first; equal lines
    // of different runs are added up.
    std::vector<RunReader> readers;
    std::vector<CountedLine> heads(runs_.size());
    for (std::FILE* f : runs_) readers.emplace_back(f);
    auto greater = [&heads](size_t a, size_t b) { return heads[a].line > heads[b].line; };
    std::vector<size_t> heap;
    for (size_t r = 0; r < readers.size(); r++)
        if (readers[r].next(heads[r])) heap.push_back(r);
    std::make_heap(heap.begin(), heap.end(), greater);
    CountedLine current;
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), greater);
        const size_t r = heap.back();
        current = std::move(heads[r]);
        if (readers[r].next(heads[r])) std::push_heap(heap.begin(), heap.end(), greater);
        else heap.pop_back();
        while (!heap.empty() && heads[heap.front()].line == current.line) {
            std::pop_heap(heap.begin(), heap.end(), greater);
            const size_t s = heap.back();
            current.count += heads[s].count;
            current.first = std::min(current.first, heads[s].first);
            if (readers[s].next(heads[s])) std::push_heap(heap.begin(), heap.end(), greater);
            else heap.pop_back();
        }
        take(current);
    }
    if (have_previous) keep(previous);
    for (const RunReader& reader : readers)
        if (reader.failed() && error_.empty()) error_ = "cannot read back a temporary file";

    std::sort(best.begin(), best.end(), comes_before);
    result.over_limit = candidates - static_cast<int>(best.size());
    for (CountedLine& c : best) result.lines.push_back(std::move(c.line));
    return result;
}

bool write_book_files(const std::vector<BookOutput>& books, std::string& error) {
    // Every book goes to a temporary file beside it before any is renamed.
    std::vector<std::string> temps(books.size());
    auto remove_temps = [&] {
        for (const std::string& t : temps)
            if (!t.empty()) platform_remove_file(t);
    };
    for (size_t i = 0; i < books.size(); i++) {
        std::string bytes;
        for (const std::string& l : *books[i].lines) {
            bytes += l;
            bytes.push_back(static_cast<char>(BOOK_TERMINATOR));
        }
        if (!platform_write_temporary_beside(books[i].path, bytes, temps[i], error)) {
            remove_temps();
            return false;
        }
    }
    // A directory in a book's place would refuse the rename: found before
    // any book is replaced.
    for (const BookOutput& b : books) {
        if (platform_is_directory(b.path)) {
            error = "cannot write " + b.path + ": Is a directory";
            remove_temps();
            return false;
        }
    }
    // Each old book keeps a second name until all are in place, so that a
    // failing rename can put back the ones already replaced (and remove a
    // book that had no old one).
    std::vector<std::string> backups(books.size());
    std::vector<bool> existed(books.size());
    for (size_t i = 0; i < books.size(); i++) {
        existed[i] = platform_file_exists(books[i].path);
        const std::string backup = temps[i] + ".old";
        if (existed[i] && platform_link_file(books[i].path, backup)) backups[i] = backup;
    }
    size_t renamed = 0;
    for (; renamed < books.size(); renamed++) {
        if (!platform_rename_over(temps[renamed], books[renamed].path, error)) break;
        temps[renamed].clear();
    }
    const bool ok = renamed == books.size();
    for (size_t i = 0; i < books.size(); i++) {
        const bool undo = !ok && i < renamed;
        if (!backups[i].empty()) {
            std::string ignored;
            if (undo) platform_rename_over(backups[i], books[i].path, ignored);
            else platform_remove_file(backups[i]);
        } else if (undo && !existed[i]) {
            platform_remove_file(books[i].path);
        }
    }
    remove_temps();
    return ok;
}

bool read_book_file(const std::string& path, BookFileContents& contents, std::string& error) {
    contents = BookFileContents();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    // The engine's rules: a byte whose signed value is 64 or more in the from
    // position ends the line; a line also ends after its 900th pair; a last
    // line cut off by the end of the file does not count.
    while (static_cast<int>(contents.lines.size()) < BOOK_MAX_LINES) {
        std::string line;
        int pairs = 0;
        bool complete = false;
        bool at_end = false;
        while (pairs < BOOK_MAX_LINE_MOVES) {
            int from = std::getc(f);
            if (from == EOF) {
                at_end = true;
                break;
            }
            if (static_cast<int8_t>(from) >= 64) {
                complete = true;
                break;
            }
            int to = std::getc(f);
            if (to == EOF) {
                at_end = true;
                break;
            }
            if (pairs < BOOK_MAX_PLIES) {
                line.push_back(static_cast<char>(from));
                line.push_back(static_cast<char>(to));
            }
            pairs++;
        }
        if (pairs == BOOK_MAX_LINE_MOVES) complete = true;
        if (!complete) {
            contents.cut_last_line = at_end && pairs > 0;
            break;
        }
        contents.lines.push_back(line);
        contents.pairs_read.push_back(pairs);
    }
    if (static_cast<int>(contents.lines.size()) == BOOK_MAX_LINES && std::getc(f) != EOF) contents.beyond_limit = true;
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

std::string format_book_line(const std::string& pairs) {
    std::string text;
    auto square = [](unsigned char b) {
        if (b > 63) return std::string("??");
        return std::string{static_cast<char>('a' + b % 8), static_cast<char>('1' + b / 8)};
    };
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        int ply = static_cast<int>(i / 2);
        if (!text.empty()) text += ' ';
        if (ply % 2 == 0) text += std::to_string(ply / 2 + 1) + ". ";
        text += square(static_cast<unsigned char>(pairs[i])) + square(static_cast<unsigned char>(pairs[i + 1]));
    }
    return text;
}

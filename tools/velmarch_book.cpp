// SPDX-License-Identifier: GPL-3.0-or-later
// velmarch-book: builds the opening books white.bin and black.bin from PGN
// games, and lists book files.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "book/book.h"
#include "platform/platform.h"
#include "tools/book_builder.h"
#include "tools/pgn.h"

namespace {

// Games read before the well-formed ones among them are replayed: enough to
// keep the workers busy, few enough to bound the memory they take.
constexpr size_t REPLAY_BATCH = 1024;
// Returned when neither collector took a game. HELP lists the value, so the two change together.
constexpr int EXIT_NO_GAME = 3;

const char* const USAGE =
    "usage: velmarch-book [-p PLIES] [-o DIR] [-j JOBS] FILE.pgn...\n"
    "       velmarch-book dump BOOKFILE\n"
    "       velmarch-book --help\n";

const char* const HELP =
    "\n"
    "Builds the opening books white.bin and black.bin of the velmarch engine from\n"
    "games in PGN files, or lists a book file.\n"
    "\n"
    "  -p PLIES  half-moves kept per book line, 1..60 (default 20)\n"
    "  -o DIR    directory in which white.bin and black.bin are written\n"
    "            (default: the working directory, where the engine looks for them);\n"
    "            made, parents included, when it does not exist\n"
    "  -j JOBS   processes that replay the games, 1..64 (default: the processors\n"
    "            online, at most 8; on Windows the games are replayed in this\n"
    "            process alone); the books and messages do not depend on it\n"
    "  dump      prints the lines of a book file as the engine reads them\n"
    "\n"
    "Each game is replayed from the start position through the engine's own move\n"
    "input, so every stored move is legal by the engine's rules. A game with a\n"
    "move that is not legal, not readable or ambiguous (\"Nd2\" when two knights\n"
    "can go there), a game from a set-up position (FEN tag) or of another\n"
    "variant, a game without moves and a malformed record (a truncated game, a\n"
    "comment over 64 KiB, binary bytes) are skipped with a message that names\n"
    "the file, the game's number and its first line.\n"
    "\n"
    "A line is the first PLIES half-moves of a game (the whole game when it is\n"
    "shorter). white.bin takes the games that White did not lose (1-0, 1/2-1/2),\n"
    "black.bin those that Black did not lose (0-1, 1/2-1/2); unfinished games (*)\n"
    "go into neither. Equal lines are stored once; a line that is only the start\n"
    "of a longer line is dropped, since the engine would leave the book at its\n"
    "end; the lines are written most frequent first (ties in the order first\n"
    "seen), at most 3000 per file. A move is stored by its squares only, and the\n"
    "engine replays a promotion as the first one its move generator gives for\n"
    "them, a knight: a line ends before any promotion to another piece.\n"
    "\n"
    "Both books are written to temporary files in DIR and renamed over the old\n"
    "books only when both are complete. The memory used does not grow with the number of\n"
    "distinct lines: past 64 MiB per book they go to sorted temporary files in\n"
    "/tmp, merged at the end.\n"
    "\n"
    "Exit codes: 0 books written (or file listed), 1 a file could not be read or\n"
    "written (the old books are left as they were, both of them), 2 bad\n"
    "arguments, 3 no game could go into a book (none with a result of 1-0, 0-1\n"
    "or 1/2-1/2 survived): no book is written.\n";

// Returns the exit code for bad arguments, so that callers can print and leave in one statement. A
// null message prints the usage lines alone.
int usage_error(const char* message) {
    if (message != nullptr) std::fprintf(stderr, "velmarch-book: %s\n", message);
    std::fputs(USAGE, stderr);
    return 2;
}

// Lists one book file and returns the process exit code. The whole file is read before anything is
// printed, so on a failed read standard output stays empty.
int dump(const char* path) {
    BookFileContents contents;
    std::string error;
    if (!read_book_file(path, contents, error)) {
        std::fprintf(stderr, "velmarch-book: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %zu line%s\n", path, contents.lines.size(), contents.lines.size() == 1 ? "" : "s");
    for (size_t i = 0; i < contents.lines.size(); i++) {
        std::printf("%5zu: %s", i + 1, format_book_line(contents.lines[i]).c_str());
        // pairs_read runs parallel to lines, one entry per line under the same index. It counts
        // the moves found in the file, which can exceed the number kept in the line.
        int pairs = contents.pairs_read[i];
        if (pairs > BOOK_MAX_PLIES)
            std::printf(" (%d moves in the file; the engine keeps the first %d)", pairs, BOOK_MAX_PLIES);
        std::printf("\n");
    }
    if (contents.cut_last_line) std::printf("last line has no terminator: the engine drops it\n");
    if (contents.beyond_limit) std::printf("more data after line %d: the engine does not read it\n", BOOK_MAX_LINES);
    return 0;
}

// Zero takes the plural form: "0 lines", "1 line", "2 lines".
const char* plural(int n, const char* one, const char* many) { return n == 1 ? one : many; }

}  // namespace

int main(int argc, char** argv) {
    // Help is recognised only as the first argument; after "-p 20" the option loop below rejects
    // "--help" as unknown.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(USAGE, stdout);
        std::fputs(HELP, stdout);
        return 0;
    }
    // Also matched in first place only: later on the command line, "dump" is taken as the name of
    // a PGN file.
    if (argc >= 2 && std::strcmp(argv[1], "dump") == 0) {
        if (argc != 3) return usage_error("dump takes one book file");
        return dump(argv[2]);
    }

    int plies = BOOK_DEFAULT_PLIES;
    int jobs = default_replay_jobs();
    std::string directory = ".";
    std::vector<const char*> inputs;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        // Options match whole, with the value as a separate argument: "-p 20" is accepted, while
        // "-p20" falls through to the unknown options.
        if (std::strcmp(a, "-p") == 0 || std::strcmp(a, "-o") == 0 || std::strcmp(a, "-j") == 0) {
            if (i + 1 >= argc) return usage_error("an option lacks its value");
            // The value is consumed whatever it looks like, so "-o -x" names a directory "-x".
            // When an option is repeated, the last one wins.
            const char* value = argv[++i];
            if (a[1] == 'j') {
                char* end = nullptr;
                long n = std::strtol(value, &end, 10);
                // The whole value must be a number: for "8x" strtol stops at the x, *end is not
                // the terminator, and the value is refused. The range is tested while n is still a
                // long, so an oversized number is caught before the cast to int.
                if (*value == '\0' || *end != '\0' || n < 1 || n > 64)
                    return usage_error("-j takes a number of processes from 1 to 64");
                jobs = static_cast<int>(n);
            } else if (a[1] == 'p') {
                char* end = nullptr;
                long n = std::strtol(value, &end, 10);
                // The limit comes from BOOK_MAX_PLIES, but the message below and HELP spell it as
                // 60, so a change of the constant must reach both texts.
                if (*value == '\0' || *end != '\0' || n < 1 || n > BOOK_MAX_PLIES)
                    return usage_error("-p takes a number of half-moves from 1 to 60");
                plies = static_cast<int>(n);
            } else {
                // An empty directory would turn the output path into "/white.bin", at the root of
                // the file system, because the name is appended after a slash.
                if (*value == '\0') return usage_error("-o takes a directory");
                directory = value;
            }
        } else if (a[0] == '-' && a[1] != '\0') {
            std::string message = std::string("unknown option ") + a;
            return usage_error(message.c_str());
        } else {
            // A lone "-" also arrives here and is opened as a file of that name, not as standard
            // input.
            inputs.push_back(a);
        }
    }
    if (inputs.empty()) return usage_error("no PGN file given");

    // The output directory is made first, parents included, so that a
    // directory that cannot be made fails before any game is read.
    {
        std::string error;
        if (!platform_make_directories(directory, error)) {
            std::fprintf(stderr, "velmarch-book: %s; no book written\n", error.c_str());
            return 1;
        }
    }

    if (!book_engine_init()) {
        std::fprintf(stderr, "velmarch-book: not enough memory for the engine's tables\n");
        return 1;
    }

    // Both collectors live across all input files, so the books are built from the games of every
    // PGN file together.
    BookCollector white_book, black_book;
    // These totals run over all inputs, while the number in a skip message is the one the reader
    // gave the game.
    int games = 0, skipped = 0, unfinished = 0;
    // The games are read in batches; the well-formed ones of a batch are
    // replayed by the worker processes while the next batch is read, and
    // then every game of the batch is taken in file order, so that messages
    // and books do not depend on the workers.
    struct Read {
        PgnGame game;
        // Slots are reused from batch to batch, so a status means something only below the count
        // that read_batch returned.
        PgnStatus status = PgnStatus::END;
        std::string error;
    };
    // One batch is replayed while the other is filled, and the roles swap after each round. The
    // vectors keep their size for the whole run, so pointers to their games stay valid.
    std::vector<Read> batches[2] = {std::vector<Read>(REPLAY_BATCH), std::vector<Read>(REPLAY_BATCH)};
    std::vector<const PgnGame*> to_replay;
    std::vector<ReplayResult> results;
    ReplayBatch replay;
    for (const char* input : inputs) {
        std::FILE* f = std::fopen(input, "rb");
        if (f == nullptr) {
            std::fprintf(stderr, "velmarch-book: cannot open %s: %s; no book written\n", input, std::strerror(errno));
            return 1;
        }
        PgnReader reader(f);
        // file_done outlives a single read_batch call: once the reader has reported the end or an
        // error it is not asked again, and later calls return 0.
        bool file_done = false, read_error = false;
        // Reads the next batch into b; the number of games read.
        auto read_batch = [&](std::vector<Read>& b) {
            size_t count = 0;
            while (!file_done && count < b.size()) {
                Read& r = b[count];
                r.status = reader.next(r.game, r.error);
                if (r.status == PgnStatus::END || r.status == PgnStatus::READ_ERROR) {
                    // A read error only ends the batch here. It is reported after the loop, once
                    // the games read before it have been handled and their skip messages printed.
                    read_error = r.status == PgnStatus::READ_ERROR;
                    file_done = true;
                    break;
                }
                count++;
            }
            return count;
        };
        // Hands the workers pointers into b, so b must not be refilled until replay.finish has
        // returned.
        auto start_replay = [&](std::vector<Read>& b, size_t count) {
            to_replay.clear();
            for (size_t i = 0; i < count; i++)
                if (b[i].status == PgnStatus::GAME) to_replay.push_back(&b[i].game);
            replay.start(to_replay, plies, jobs);
        };
        int current = 0;
        size_t count = read_batch(batches[current]);
        start_replay(batches[current], count);
        for (;;) {
            // The next batch is read while the workers replay this one.
            const size_t next_count = read_batch(batches[1 - current]);
            // Must come before the loop below, which fills in statuses and errors in the batch
            // that was being replayed and takes its results.
            if (!replay.finish(results)) {
                std::fprintf(stderr, "velmarch-book: a replay worker failed; no book written\n");
                std::fclose(f);
                return 1;
            }
            // Results exist only for the games that were sent to replay, so they need their own
            // index. With statuses GAME, SKIPPED, GAME, the slots 0 and 2 take results 0 and 1.
            size_t next_result = 0;
            for (size_t i = 0; i < count; i++) {
                Read& r = batches[current][i];
                const PgnGame& game = r.game;
                games++;
                std::string line;
                if (r.status == PgnStatus::GAME) {
                    ReplayResult& result = results[next_result++];
                    if (result.ok) {
                        line = std::move(result.line);
                    } else {
                        // A game that fails its replay becomes a skipped one, so it shares the
                        // message and the count below with the records the reader refused.
                        r.status = PgnStatus::SKIPPED;
                        r.error = std::move(result.error);
                    }
                }
                if (r.status == PgnStatus::SKIPPED) {
                    skipped++;
                    std::fprintf(stderr, "velmarch-book: %s: game %d (line %d) skipped: %s\n", input, game.number,
                                 game.line, r.error.c_str());
                    continue;
                }
                // A draw passes both tests and its line goes into both books.
                if (game.result == "1-0" || game.result == "1/2-1/2") white_book.add(line);
                if (game.result == "0-1" || game.result == "1/2-1/2") black_book.add(line);
                if (game.result == "*") unfinished++;
            }
            // Zero means the file is exhausted. With 2500 games the batches hold 1024, 1024 and
            // 452, and the fourth read returns 0. An empty file passes through once with no games
            // and leaves here.
            if (next_count == 0) break;
            // The batch just read becomes the one to replay, and the one just handled is free for
            // the next read.
            current = 1 - current;
            count = next_count;
            start_replay(batches[current], count);
        }
        // An error in any input ends the run without books, even if earlier files gave usable
        // games, since nothing is written before all inputs are done.
        if (read_error) {
            std::fprintf(stderr, "velmarch-book: cannot read %s; no book written\n", input);
            std::fclose(f);
            return 1;
        }
        std::fclose(f);
    }

    std::printf("games read: %d, skipped: %d, unfinished (*): %d\n", games, skipped, unfinished);
    // Both must be empty to stop here. If every game was won by White, the black collector is
    // empty and the run still goes on to the output step.
    if (white_book.games() == 0 && black_book.games() == 0) {
        // Empty books would replace good ones for nothing.
        std::fprintf(stderr, "velmarch-book: no game with a result of 1-0, 0-1 or 1/2-1/2 could be used; "
                             "no book written\n");
        return EXIT_NO_GAME;
    }
    struct Output {
        const char* name;
        BookCollector& book;
        const char* side;
    };
    const Output outputs[] = {{"white.bin", white_book, "White"}, {"black.bin", black_book, "Black"}};
    BookCollector::Selection selections[2];
    // Both selections are made before any writing, so a failure in the second leaves both old
    // books in place.
    for (int k = 0; k < 2; k++) {
        selections[k] = outputs[k].book.select(BOOK_MAX_LINES);
        // The calls to add in the game loop are not checked one by one; the state of the collector
        // is tested here, after select.
        if (outputs[k].book.failed()) {
            std::fprintf(stderr, "velmarch-book: %s; no book written\n", outputs[k].book.error().c_str());
            return 1;
        }
    }
    std::vector<BookOutput> files;
    // Each entry points into selections, which must stay alive and unchanged until
    // write_book_files returns. The order follows outputs, so index k means the same book in all
    // three.
    for (int k = 0; k < 2; k++) files.push_back({directory + "/" + outputs[k].name, &selections[k].lines});
    std::string error;
    if (!write_book_files(files, error)) {
        std::fprintf(stderr, "velmarch-book: %s; no book written\n", error.c_str());
        return 1;
    }
    for (int k = 0; k < 2; k++) {
        const Output& out = outputs[k];
        const BookCollector::Selection& selection = selections[k];
        const std::string& path = files[k].path;
        int written = static_cast<int>(selection.lines.size());
        std::printf("%s: %d %s written from %d %s that %s did not lose", path.c_str(), written,
                    plural(written, "line", "lines"), out.book.games(), plural(out.book.games(), "game", "games"),
                    out.side);
        // The breakdown appears only when some distinct line was left out.
        if (selection.prefixes_dropped > 0 || selection.over_limit > 0)
            std::printf(" (%d distinct; %d dropped as the start of a longer line, %d over the limit of %d)",
                        selection.distinct, selection.prefixes_dropped, selection.over_limit, BOOK_MAX_LINES);
        std::printf("\n");
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Every variation the engine shows can be played move by move from the
// position it searched, on every front end: seeded games against a random
// opponent that likes to take its last move back (repetitions are where
// stale lines used to surface), with the engine searching each of its moves
// at a fixed depth through UCI, version 2 and version 1 with thinking on.
// Each "pv" of UCI, each variation of a version-2 thinking line and each
// version-1 thinking and whisper line is replayed with the oracle's legal
// moves (tests/oracle), which share no code with the engine's generator.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"
#include "engine_process.h"
#include "oracle/oracle.h"

namespace e2e {
namespace {

constexpr int GAMES = 24;          // seeded games per front end
constexpr int GAME_PLIES = 120;    // half-moves of a game at most
constexpr int SEARCH_DEPTH = 4;
constexpr int MOVE_TIMEOUT_MS = 60000;

// --- The replay position: the engine's position record, the oracle's moves ---

void start_position() {
    std::memcpy(pos.board, initial_board, sizeof pos.board);
    pos.side_to_move = WHITE;
    setup_position();
}

void play(Move m) {
    make_move(m);
}

void take_back() {
    unmake_move();
}

std::string square_text(int s) { return std::string{static_cast<char>('a' + s % 8), static_cast<char>('1' + s / 8)}; }

// Coordinate form, as UCI and version 2 write moves: "e2e4", "e7e8q".
std::string coordinate_text(Move m) {
    std::string t = square_text(m.from) + square_text(m.to);
    if (m.promoted != 0) t += "  nbrq "[m.promoted < 0 ? -m.promoted : m.promoted];
    return t;
}

// The short form of version 1's lines: the piece letter (none for a pawn,
// whose captures name its file), "x" for a capture, the destination and a
// promotion as "=Q". It names no origin, so two moves may share a text.
std::string short_text(Move m) {
    const int kind = m.piece < 0 ? -m.piece : m.piece;
    const bool capture = (m.flags & MOVE_CAPTURE) != 0;
    std::string t;
    if (kind == PAWN) {
        if (capture) t = std::string{static_cast<char>('a' + m.from % 8), 'x'};
    } else {
        t = std::string{" PNBRQK"[kind]} + (capture ? "x" : "");
    }
    t += square_text(m.to);
    if (m.promoted != 0) t += std::string{'=', " PNBRQK"[m.promoted < 0 ? -m.promoted : m.promoted]};
    return t;
}

// The legal move of the side to move written as text (coordinate form), if any.
bool find_coordinate_move(const std::string& text, Move* out) {
    for (const Move& m : oracle::legal_moves(pos.side_to_move))
        if (coordinate_text(m) == text) {
            *out = m;
            return true;
        }
    return false;
}

// Can the coordinate moves be played one after another from here? *failed
// gets the first that cannot. The position is left as it was.
bool coordinate_line_plays(const std::vector<std::string>& moves, std::string* failed) {
    int played = 0;
    bool ok = true;
    for (const std::string& text : moves) {
        Move m;
        if (!find_coordinate_move(text, &m)) {
            *failed = text;
            ok = false;
            break;
        }
        play(m);
        played++;
    }
    while (played-- > 0) take_back();
    return ok;
}

// Version 1 shows an entry it cannot play as an empty slot, "*": the moves
// must play from here (some reading of each short text does), and only
// empty slots may follow the first one.
bool short_line_plays(const std::vector<std::string>& tokens, size_t i) {
    if (i == tokens.size()) return true;
    if (tokens[i] == "*") {
        for (size_t j = i; j < tokens.size(); j++)
            if (tokens[j] != "*") return false;
        return true;
    }
    for (const Move& m : oracle::legal_moves(pos.side_to_move)) {
        if (short_text(m) != tokens[i]) continue;
        play(m);
        const bool ok = short_line_plays(tokens, i + 1);
        take_back();
        if (ok) return true;
    }
    return false;
}

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    return w;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The random opponent: with even odds it takes back its own last move (the
// piece steps back where it came from, when that is legal), else any legal
// move. Returns false when it has no move.
bool opponent_move(std::mt19937& random, const std::vector<Move>& game, Move* out) {
    const std::vector<Move> legal = oracle::legal_moves(pos.side_to_move);
    if (legal.empty()) return false;
    if (game.size() >= 2 && random() % 2 == 0) {
        const Move last = game[game.size() - 2];
        for (const Move& m : legal)
            if (m.from == last.to && m.to == last.from && m.captured == 0) {
                *out = m;
                return true;
            }
    }
    *out = legal[random() % legal.size()];
    return true;
}

// Counts the lines checked, so that a test that saw none fails.
struct Checked {
    int lines = 0;
    int searches = 0;
};

// --- One game per front end ------------------------------------------------------

// UCI: the engine plays Black; each of its moves is "position startpos moves
// ..." and "go depth N"; every "pv" of the answer must play.
void play_uci_game(EngineProcess& e, unsigned seed, Checked* checked) {
    std::mt19937 random(seed);
    start_position();
    std::vector<Move> game;
    std::string moves;
    while (static_cast<int>(game.size()) < GAME_PLIES) {
        Move m;
        if (!opponent_move(random, game, &m)) return;
        play(m);
        game.push_back(m);
        moves.append(" ").append(coordinate_text(m));
        if (oracle::legal_moves(pos.side_to_move).empty()) return;

        ASSERT_TRUE(e.send("position startpos moves" + moves));
        ASSERT_TRUE(e.send("go depth " + std::to_string(SEARCH_DEPTH)));
        std::string info;
        ASSERT_TRUE(e.expect(Stream::Out, "bestmove ", &info, MOVE_TIMEOUT_MS));
        std::string best;
        ASSERT_TRUE(e.next_line(Stream::Out, &best));
        checked->searches++;
        for (const std::string& line : lines_of(info)) {
            const std::vector<std::string> w = words_of(line);
            size_t at = 0;
            while (at < w.size() && w[at] != "pv") at++;
            if (at == w.size()) continue;
            const std::vector<std::string> pv(w.begin() + static_cast<long>(at) + 1, w.end());
            std::string failed;
            EXPECT_TRUE(coordinate_line_plays(pv, &failed))
                << "seed " << seed << ", moves" << moves << ":\n" << line << "\n" << failed << " cannot be played";
            checked->lines++;
        }
        Move reply;
        ASSERT_TRUE(find_coordinate_move(best, &reply)) << "bestmove " << best << " after" << moves;
        play(reply);
        game.push_back(reply);
        moves.append(" ").append(best);
    }
}

// Version 2: "usermove" for the opponent, the engine answers with thinking
// lines "ply score time nodes pv" and "move X".
void play_xboard2_game(EngineProcess& e, unsigned seed, Checked* checked) {
    std::mt19937 random(seed);
    start_position();
    ASSERT_TRUE(e.send("new"));
    ASSERT_TRUE(e.send("sd " + std::to_string(SEARCH_DEPTH)));
    std::vector<Move> game;
    int ping = 0;
    while (static_cast<int>(game.size()) < GAME_PLIES) {
        Move m;
        if (!opponent_move(random, game, &m)) return;
        play(m);
        game.push_back(m);
        if (oracle::legal_moves(pos.side_to_move).empty()) return;

        ASSERT_TRUE(e.send("usermove " + coordinate_text(m)));
        std::string thinking;
        ASSERT_TRUE(e.expect(Stream::Out, "move ", &thinking, MOVE_TIMEOUT_MS));
        std::string best;
        ASSERT_TRUE(e.next_line(Stream::Out, &best));
        checked->searches++;
        for (const std::string& line : lines_of(thinking)) {
            const std::vector<std::string> w = words_of(line);
            ASSERT_GE(w.size(), 5u) << line;
            const std::vector<std::string> pv(w.begin() + 4, w.end());
            std::string failed;
            EXPECT_TRUE(coordinate_line_plays(pv, &failed))
                << "seed " << seed << ", ply " << game.size() << ":\n" << line << "\n" << failed << " cannot be played";
            checked->lines++;
        }
        Move reply;
        ASSERT_TRUE(find_coordinate_move(best, &reply)) << "move " << best;
        play(reply);
        game.push_back(reply);
        // A result after the engine's move ends the game.
        std::string after;
        ASSERT_TRUE(e.send("ping " + std::to_string(++ping)));
        ASSERT_TRUE(e.expect_line(Stream::Out, "pong " + std::to_string(ping), &after));
        if (!after.empty()) return;
    }
}

// Version 1: plain moves; thinking lines "%2d%c%6d %5d %2d" and the short
// forms, then "N. ... X" and the whisper line with the same variation.
void play_xboard1_game(EngineProcess& e, unsigned seed, Checked* checked) {
    std::mt19937 random(seed);
    start_position();
    ASSERT_TRUE(e.send("new"));
    ASSERT_TRUE(e.send("sd " + std::to_string(SEARCH_DEPTH)));
    std::vector<Move> game;
    while (static_cast<int>(game.size()) < GAME_PLIES) {
        Move m;
        if (!opponent_move(random, game, &m)) return;
        play(m);
        game.push_back(m);
        if (oracle::legal_moves(pos.side_to_move).empty()) return;

        ASSERT_TRUE(e.send(coordinate_text(m)));
        std::string thinking;
        ASSERT_TRUE(e.expect(Stream::Out, ". ... ", &thinking, MOVE_TIMEOUT_MS));
        std::string best;
        ASSERT_TRUE(e.next_line(Stream::Out, &best));
        std::string after;
        ASSERT_TRUE(e.sync(&after));  // the whisper lines, and a result if the game ended
        checked->searches++;
        std::vector<std::string> lines = lines_of(thinking);
        lines.pop_back();  // the move number before ". ... "
        for (const std::string& line : lines_of(after))
            if (line.rfind("whisper ", 0) == 0 && line.find(" nodes, ") == std::string::npos) lines.push_back(line);
        for (const std::string& line : lines) {
            const std::vector<std::string> w = words_of(line);
            const size_t skip = w[0] == "whisper" ? 1 : 4;  // depth and marker, score, nodes, count
            ASSERT_GE(w.size(), skip) << line;
            const std::vector<std::string> pv(w.begin() + static_cast<long>(skip), w.end());
            EXPECT_TRUE(short_line_plays(pv, 0)) << "seed " << seed << ", ply " << game.size() << ":\n" << line;
            checked->lines++;
        }
        while (!best.empty() && best.back() == ' ') best.pop_back();
        Move reply;
        ASSERT_TRUE(find_coordinate_move(best, &reply)) << "move " << best;
        play(reply);
        game.push_back(reply);
        if (after.find("draw") != std::string::npos || after.find("mates") != std::string::npos) return;
    }
}

TEST(PvLegality, EveryShownVariationPlaysOnEveryFrontEnd) {
    struct FrontEnd {
        const char* name;
        void (*game)(EngineProcess&, unsigned, Checked*);
    };
    const FrontEnd front_ends[] = {
        {"UCI", play_uci_game}, {"version 2", play_xboard2_game}, {"version 1", play_xboard1_game}};
    for (const FrontEnd& f : front_ends) {
        SCOPED_TRACE(f.name);
        EngineProcess e;
        if (f.game == play_uci_game) {
            ASSERT_TRUE(e.start({"-n"}));
            ASSERT_TRUE(e.send("uci"));
            ASSERT_TRUE(e.expect_line(Stream::Out, "uciok"));
        } else {
            ASSERT_TRUE(e.start_ready({"-n"}));
        }
        if (f.game == play_xboard2_game) {
            ASSERT_TRUE(e.send("protover 2"));
            ASSERT_TRUE(e.expect(Stream::Out, "done=1\n"));
        }
        ASSERT_TRUE(e.send("post"));
        Checked checked;
        for (unsigned seed = 1; seed <= GAMES; seed++) {
            f.game(e, seed, &checked);
            if (HasFatalFailure()) return;
        }
        EXPECT_GT(checked.searches, 10 * GAMES);
        EXPECT_GT(checked.lines, checked.searches);
    }
}

}  // namespace
}  // namespace e2e

// SPDX-License-Identifier: GPL-3.0-or-later
// Move ordering scores, the lazy best-first picker, and the killer, history
// and principal-variation tables.
#include "search/ordering.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cstring>

#include "board/move.h"
#include "movegen/movegen.h"
#include "search/hash.h"
#include "search/search.h"

Move killer[MAX_PLY];
int history[64 << 8];
Move pv[MAX_PLY][MAX_PLY];
int pv_length[MAX_PLY];

// Ordering weights.
constexpr int PV_PLY_BONUS = 100000;        // times (PV_BONUS_PLIES - ply) for the root line's move
constexpr int PV_BONUS_PLIES = 10;
constexpr int HASH_MOVE_BONUS = 4000000;
constexpr int KILLER_BONUS = 1000;
constexpr int RECAPTURE_BONUS = 200000;     // all-moves list
constexpr int QS_RECAPTURE_BONUS = 500000;  // capture list of the quiescence search
constexpr int VICTIM_ATTACKER_SHIFT = 17;   // (victim kind - attacker kind + 6) << shift

// Marks a move already returned by pick_best_move; below every real score.
constexpr int PICKED = INT_MIN;

namespace {

// The destination of a move as a set; a record that is no move (a table
// entry's stale bytes) still names a square.
inline Bitboard destination_bit(const Move& m) { return square_bit(m.to & 63); }

// The kind of a piece code (its absolute value), indexed by the code's byte.
constexpr auto PIECE_KINDS = [] {
    std::array<uint8_t, 256> kinds{};
    for (int code = -KING; code <= KING; code++) kinds[static_cast<uint8_t>(code)] = static_cast<uint8_t>(code < 0 ? -code : code);
    return kinds;
}();

inline int victim_attacker_term(const Move& m) {
    return (PIECE_KINDS[static_cast<uint8_t>(m.captured)] - PIECE_KINDS[static_cast<uint8_t>(m.piece)] + KING)
           << VICTIM_ATTACKER_SHIFT;
}

// The pv, hash and killer moves of a node, with the pv move's bonus there.
struct NodeMoves {
    Move pv_move;
    Move hash_move;
    Move killer_move;
    int pv_bonus;
    bool has_hash_move;
};

// The bonuses a move earns as one of the node's moves. Few moves get here:
// kept out of line, the scoring loop holds none of these values.
[[gnu::noinline]] int node_move_bonus(const Move& m, const NodeMoves& node) {
    int bonus = 0;
    if (same_move(m, node.pv_move)) bonus += node.pv_bonus;
    if (node.has_hash_move && same_move(m, node.hash_move)) bonus += HASH_MOVE_BONUS;
    if (same_move(m, node.killer_move)) bonus += KILLER_BONUS;
    return bonus;
}

}  // namespace

namespace {

// The node's pv, killer and (when hash_move is not nullptr) hash move.
NodeMoves node_moves(const Move* hash_move) {
    const int p = search_ply;
    assert(p >= 0 && p < MAX_PLY);
    NodeMoves node{pv[0][p], {}, killer[p], (PV_BONUS_PLIES - p) * PV_PLY_BONUS, hash_move != nullptr};
    if (hash_move) node.hash_move = *hash_move;
    return node;
}

// The ordering score of m. Only a move to one of bonus_squares can be one
// of the node's three moves: the others skip the comparisons.
inline int move_order_score(const Move& m, const NodeMoves& node, Bitboard bonus_squares, int last_to) {
    int score = history[history_index(m.from, m.to)];
    if ((bonus_squares >> m.to) & 1) score += node_move_bonus(m, node);
    if (m.flags & MOVE_CAPTURE) {
        if (m.to == last_to) score += RECAPTURE_BONUS;
        score += victim_attacker_term(m);
    }
    return score;
}

// The destinations of the node's pv, killer and hash moves.
inline Bitboard node_move_squares(const NodeMoves& node) {
    return destination_bit(node.pv_move) | destination_bit(node.killer_move) |
           (node.has_hash_move ? destination_bit(node.hash_move) : 0);
}

// The highest score history and the bonuses can give a move: the history
// entries never exceed history_max.
int history_max;

}  // namespace

int score_node_moves(int count, const Move* moves, int* scores, const Move* hash_move) {
    const NodeMoves node = node_moves(hash_move);
    const int last_to = pos.move_history[pos.game_ply - 1].to;
    const Bitboard bonus_squares = node_move_squares(node);

    int best = 0;
    int highest = INT_MIN;
    for (int i = 0; i < count; i++) {
        const int score = move_order_score(moves[i], node, bonus_squares, last_to);
        scores[i] = score;
        if (score > highest) {
            highest = score;
            best = i;
        }
    }
    return best;
}

int score_moves(int count, const Move* moves, int* scores, uint64_t key, int side) {
    // The hash move of this node, if the table holds one for its key (the
    // tables exist from start-up on; a tool may generate moves before that).
    if (const HashEntry* table = hash.hash_table[side]) {
        const HashEntry& entry = table[key & hash.hash_mask];
        if (entry.key == key && entry.has_move) return score_node_moves(count, moves, scores, &entry.move);
    }
    return score_node_moves(count, moves, scores, nullptr);
}

bool hash_move_scored_first(const Move& m) {
    const NodeMoves node = node_moves(&m);
    const int score = move_order_score(m, node, node_move_squares(node), pos.move_history[pos.game_ply - 1].to);
    // Any other move: the history maximum, the pv and killer bonuses where
    // they are not m's, a recapture and the largest victim-attacker term (a
    // king taken by a pawn).
    const int other_pv_bonus = same_move(m, node.pv_move) || node.pv_bonus < 0 ? 0 : node.pv_bonus;
    const int other_killer_bonus = same_move(m, node.killer_move) ? 0 : KILLER_BONUS;
    const int other_most = history_max + other_pv_bonus + other_killer_bonus + RECAPTURE_BONUS +
                           ((KING - PAWN + KING) << VICTIM_ATTACKER_SHIFT);
    return score > other_most;
}

bool tactical_move_scored_first(int score) {
    const NodeMoves node = node_moves(nullptr);
    // A move outside the capture list (no capture, no promotion) gets the pv
    // and killer bonuses only where those moves are of its kind.
    const auto of_list = [](const Move& m) { return (m.flags & (MOVE_CAPTURE | MOVE_PROMOTION_MASK)) != 0; };
    const int other_pv_bonus = of_list(node.pv_move) || node.pv_bonus < 0 ? 0 : node.pv_bonus;
    const int other_killer_bonus = of_list(node.killer_move) ? 0 : KILLER_BONUS;
    return score > history_max + other_pv_bonus + other_killer_bonus;
}

int score_captures(int count, const Move* moves, int* scores) {
    const int last_to = pos.move_history[pos.game_ply - 1].to;
    int best = 0;
    int highest = INT_MIN;
    for (int i = 0; i < count; i++) {
        const Move& m = moves[i];
        int score = 0;
        if (m.flags & MOVE_CAPTURE) {
            score = victim_attacker_term(m);
            if (m.to == last_to) score += QS_RECAPTURE_BONUS;
        }
        scores[i] = score;
        if (score > highest) {
            highest = score;
            best = i;
        }
    }
    return best;
}

// One pass: the first index of the highest score.
int pick_best_move(int* scores, int count) {
    assert(count > 0 && "picked from an empty list");
    if (count <= 0) return 0;
    int best = 0;
    int highest = scores[0];
    for (int i = 1; i < count; i++) {
        if (scores[i] > highest) {
            highest = scores[i];
            best = i;
        }
    }
    // Every move picked already: nothing is left to mark.
    assert(highest != PICKED && "picked more moves than the list holds");
    if (highest == PICKED) return 0;
    scores[best] = PICKED;
    return best;
}

int MovePicker::next() {
    if (picked_ == 0) {
        // The scorer found the first pick.
        assert(count_ > 0 && first_ < count_ && "picked from an empty list");
        picked_++;
        scores_[first_] = PICKED;
        return first_;
    }
    if (picked_ < LAZY_PICKS) {
        picked_++;
        return pick_best_move(scores_, count_);
    }
    if (picked_ == LAZY_PICKS) {
        // The moves not picked yet, by insertion: a sort that is quick on
        // the short lists it gets and needs no buffer beyond this one.
        // The first slot holds a key above every other: it ends each
        // insertion without a test of the position.
        static_assert(MAX_MOVES <= 256, "an index fits in the low byte of a sort key");
        sorted_[0] = INT64_MAX;
        int n = 0;
        for (int i = 0; i < count_; i++) {
            if (scores_[i] == PICKED) continue;
            const int64_t key = (int64_t{scores_[i]} * 256) | (255 - i);
            int j = ++n;
            for (; sorted_[j - 1] < key; j--) sorted_[j] = sorted_[j - 1];
            sorted_[j] = key;
        }
    }
    assert(picked_ < count_ && "picked more moves than the list holds");
    if (picked_ >= count_) return 0;
    const int index = 255 - static_cast<int>(sorted_[picked_ - LAZY_PICKS + 1] & 255);
    picked_++;
    return index;
}

namespace {

// The history window journal: for the innermost open window, the entries
// changed since it opened, each once, with its value then; the records of
// the windows around it lie below. A record also keeps where the entry's
// record before it lies (1 + its position, 0 for none).
struct HistoryRecord {
    int index;
    int value;
    int previous;
};
// Moves have squares 0..63: at most this many entries change in one window.
constexpr int HISTORY_MOVES = 64 * 64;
constexpr int JOURNAL_SIZE = 8 * HISTORY_MOVES;
struct HistoryJournal {
    HistoryRecord record[JOURNAL_SIZE];
    int top;                 // records in use
    int window_start = -1;   // where the innermost open window's records begin; -1 with no window open
    int latest[64 << 8];     // 1 + the position of each entry's latest record, 0 for none
};
HistoryJournal journal;

}  // namespace

void add_history(Move m, int depth) {
    assert(m.from < 64 && m.to < 64);
    const int index = history_index(m.from, m.to);
    int& h = history[index];
    if (h >= HISTORY_LIMIT) return;
    // First change since the innermost window opened: keep the value.
    if (journal.latest[index] <= journal.window_start && journal.top < JOURNAL_SIZE) {
        journal.record[journal.top] = {index, h, journal.latest[index]};
        journal.latest[index] = ++journal.top;
    }
    h += depth;
    if (h > history_max) history_max = h;
}

bool open_history_window(int* outer) {
    if (journal.top + HISTORY_MOVES > JOURNAL_SIZE) return false;
    *outer = journal.window_start;
    journal.window_start = journal.top;
    return true;
}

void swap_history_window() {
    for (int i = journal.window_start; i < journal.top; i++) std::swap(history[journal.record[i].index], journal.record[i].value);
}

void close_history_window(int outer) {
    // A record stays for the window around when that window has none of its
    // entry; the rest go, as the outer window's own record holds the older
    // value.
    int kept = journal.window_start;
    for (int i = journal.window_start; i < journal.top; i++) {
        const HistoryRecord r = journal.record[i];
        if (r.previous <= outer) {
            journal.record[kept] = r;
            journal.latest[r.index] = ++kept;
        } else {
            journal.latest[r.index] = r.previous;
        }
    }
    journal.top = kept;
    journal.window_start = outer;
}

void clear_history() {
    assert(journal.window_start == -1 && journal.top == 0 && "history cleared inside a search");
    std::memset(history, 0, sizeof history);
    history_max = 0;
}

void update_pv(Move move, int ply) {
    assert(ply >= 0 && ply + 1 < MAX_PLY);
    pv[ply][ply] = move;
    if (ply + 1 >= MAX_PLY) {  // no child row: a one-move line
        pv_length[ply] = ply + 1;
        return;
    }
    const int end = std::min(pv_length[ply + 1], MAX_PLY);
    for (int j = ply + 1; j < end; j++) pv[ply][j] = pv[ply + 1][j];
    pv_length[ply] = pv_length[ply + 1];
}

int playable_line_length(const Move* line, int count) {
    count = std::clamp(count, 0, MAX_PLY);
    Move legal[MAX_MOVES];
    int played = 0;
    while (played < count && pos.game_ply + 1 < HISTORY_SIZE) {
        const Move& m = line[played];
        const int n = generate_legal_moves(legal, pos.side_to_move);
        int found = -1;
        for (int i = 0; i < n && found < 0; i++)
            if (same_move(legal[i], m) && legal[i].piece == m.piece) found = i;
        if (found < 0) break;
        make_move(legal[found]);
        played++;
    }
    for (int i = 0; i < played; i++) unmake_move();
    return played;
}

void clear_search_tables() {
    std::memset(killer, 0, sizeof killer);
    clear_history();
    std::memset(pv, 0, sizeof pv);
    std::memset(pv_length, 0, sizeof pv_length);
}

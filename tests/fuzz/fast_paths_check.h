// Differential check of the searches' fast paths against the plain routines
// they stand in for, on whatever position a fuzz input has led to: attack
// tests from piece sets, legality after a move, the generators working from
// piece sets, the check-evasion filter and the evaluation from piece sets.
// Each fast path promises the plain routine's answer; the plain routines
// (is_attacked after make_move, generate_moves, evaluate) are the reference.
#pragma once

#include <cstring>

#include "board/board.h"
#include "eval/eval.h"
#include "movegen/attack.h"
#include "movegen/bitboard.h"
#include "movegen/movegen.h"
#include "search/hash.h"

namespace fuzz {

// Exactly one king of each colour, on the square king_square names: the
// positions the fast paths are written for (edited boards may hold others).
inline bool one_king_each_where_named() {
    int kings[2] = {0, 0};
    for (int s = A1; s <= H8; s++) {
        if (board[s] == KING) kings[WHITE]++;
        if (board[s] == -KING) kings[BLACK]++;
    }
    return kings[WHITE] == 1 && kings[BLACK] == 1 && board[king_square[WHITE]] == KING &&
           board[king_square[BLACK]] == -KING;
}

inline bool same_lists(const Move* a, const int* a_scores, int a_count, const Move* b, const int* b_scores,
                       int b_count) {
    if (a_count != b_count) return false;
    for (int i = 0; i < a_count; i++)
        if (move_bits(a[i]) != move_bits(b[i]) || a_scores[i] != b_scores[i]) return false;
    return true;
}

inline bool fast_paths_agree() {
    static Move plain[MAX_MOVES], fast[MAX_MOVES], legal[MAX_MOVES];
    static int plain_scores[MAX_MOVES], fast_scores[MAX_MOVES], legal_scores[MAX_MOVES];
    PieceSets sets;
    collect_piece_sets(sets);

    for (int side = BLACK; side <= WHITE; side++)
        for (int s = A1; s <= H8; s++)
            if ((is_attacked_in(sets, s, side) != 0) != (is_attacked(s, side) != 0)) return false;
    if (evaluate_with(sets) != evaluate()) return false;
    const int score = evaluate();
    if (evaluate_with_terms(sets, eval_terms_of(sets)) != score) return false;
    int low, high;
    evaluation_bounds(eval_terms_of(sets), low, high);
    if (low > score || high < score) return false;

    const uint64_t key = position_key();
    for (int side = BLACK; side <= WHITE; side++) {
        const int count = generate_moves(plain, plain_scores, key, side);
        int n = generate_moves_in(fast, fast_scores, key, side, sets);
        if (!same_lists(plain, plain_scores, count, fast, fast_scores, n)) return false;
        const int captures = generate_captures(plain, plain_scores, side);
        n = generate_captures_in(fast, fast_scores, side, sets);
        if (!same_lists(plain, plain_scores, captures, fast, fast_scores, n)) return false;

        // Legality of every move, each way the searches test it.
        generate_moves(plain, plain_scores, key, side);
        KingSafety safety;
        find_king_safety(sets, side, safety);
        const int before = is_attacked(king_square[side], side);
        int kept = 0;
        for (int i = 0; i < count; i++) {
            const Move m = plain[i];
            const bool in_sets = attacked_after_move_in(sets, m, side) != 0;
            const bool safe = attacked_after_move_safe(sets, safety, m, side) != 0;
            make_move(m);
            const bool attacked = is_attacked(king_square[side], side) != 0;
            const bool after = attacked_after_move(m, side, before) != 0;
            const bool after_made = attacked_after_made_move(sets, m, side, before) != 0;
            unmake_move();
            if (in_sets != attacked || safe != attacked || after != attacked || after_made != attacked) return false;
            if (!attacked) {
                legal[kept] = m;
                legal_scores[kept] = plain_scores[i];
                kept++;
            }
        }
        std::memcpy(fast, plain, sizeof(Move) * count);
        std::memcpy(fast_scores, plain_scores, sizeof(int) * count);
        n = keep_legal_moves(fast, fast_scores, count, side, sets);
        if (!same_lists(legal, legal_scores, kept, fast, fast_scores, n)) return false;
        int generated = -1;
        n = generate_evasions_in(fast, fast_scores, key, side, sets, &generated);
        if (generated != count || !same_lists(legal, legal_scores, kept, fast, fast_scores, n)) return false;
    }
    return true;
}

}  // namespace fuzz

// SPDX-License-Identifier: GPL-3.0-or-later
// One differential check of the engine against the oracle on the current
// position, used by the unit tests and by the fuzz targets: the attack test
// on every square, every generator, the legality test of every pseudo-legal
// move, the evaluation, the record check, and make/unmake of every legal move.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "movegen/attack.h"
#include "movegen/movegen.h"
#include "oracle.h"

namespace oracle {

inline std::string describe(Move m) {
    return std::to_string(m.from) + "-" + std::to_string(m.to) + " piece " + std::to_string(m.piece) + " captured " +
           std::to_string(m.captured) + " flags " + std::to_string(m.flags);
}

// Whole records agree (the ep square and the promoted piece only where they mean something).
inline bool same_record(Move a, Move b) {
    if (a.from != b.from || a.to != b.to || a.piece != b.piece || a.captured != b.captured || a.flags != b.flags)
        return false;
    if ((a.flags & MOVE_PROMOTION_MASK) && a.promoted != b.promoted) return false;
    if ((a.flags & MOVE_EN_PASSANT) && a.ep_square != b.ep_square) return false;
    return true;
}

inline std::string compare_lists(const char* what, int side, const Move* engine, int count,
                                 std::vector<Move> expected) {
    if (static_cast<int>(expected.size()) > MAX_MOVES) expected.resize(MAX_MOVES);
    const std::string prefix = std::string(what) + " of side " + std::to_string(side) + ": ";
    for (int i = 0; i < std::min(count, static_cast<int>(expected.size())); i++)
        if (!same_record(engine[i], expected[i]))
            return prefix + "entry " + std::to_string(i) + " is " + describe(engine[i]) + ", expected " +
                   describe(expected[i]);
    if (count != static_cast<int>(expected.size()))
        return prefix + std::to_string(count) + " moves, expected " + std::to_string(expected.size());
    return "";
}

// Empty when the engine agrees with the oracle everywhere on the current
// position, else the first difference found. The position is left as it was.
inline std::string engine_differs_from_oracle() {
    if (!board_is_ok()) return "board_is_ok() fails";
    for (int side : {WHITE, BLACK})
        for (int s = A1; s <= H8; s++)
            if ((is_attacked(s, side) != 0) != attacked(s, side))
                return "is_attacked(" + std::to_string(s) + ", " + std::to_string(side) + ")";

    static Move list[MAX_MOVES];
    for (int side : {WHITE, BLACK}) {
        std::vector<Move> pseudo = pseudo_moves(side);
        if (static_cast<int>(pseudo.size()) > MAX_MOVES) pseudo.resize(MAX_MOVES);
        std::string difference = compare_lists("generate_moves", side, list, generate_moves(list, side), pseudo);
        if (!difference.empty()) return difference;

        std::vector<Move> captures;
        for (const Move& m : pseudo_moves(side))
            if (m.flags & (MOVE_CAPTURE | MOVE_PROMOTION_MASK)) captures.push_back(m);
        difference = compare_lists("generate_captures", side, list, generate_captures(list, side), captures);
        if (!difference.empty()) return difference;

        const KingSafety safety = king_safety(side);
        if ((safety.checkers != 0) != attacked(pos.king_square[side], side)) return "king_safety checkers";
        std::vector<Move> legal;
        for (const Move& m : pseudo) {
            const bool illegal = leaves_king_attacked(m, side);
            if (::leaves_king_attacked(safety, m) != illegal) return "leaves_king_attacked " + describe(m);
            if (!illegal) legal.push_back(m);
        }
        difference = compare_lists("generate_legal_moves", side, list, generate_legal_moves(list, side), legal);
        if (!difference.empty()) return difference;
        int generated = -1;
        difference = compare_lists("generate_evasions", side, list, generate_evasions(list, safety, &generated), legal);
        if (!difference.empty()) return difference;
        if (generated != static_cast<int>(pseudo.size())) return "generate_evasions generated count";
        // The counting generator agrees with the list the oracle has just checked.
        const int listed = generate_legal_moves(list, side);
        const int counted = count_legal_moves(side);
        if (counted != listed)
            return "count_legal_moves of side " + std::to_string(side) + ": " + std::to_string(counted) + ", expected " +
                   std::to_string(listed);
    }

    if (::evaluate() != ::oracle::evaluate())
        return "evaluate() " + std::to_string(::evaluate()) + ", expected " + std::to_string(::oracle::evaluate());
    int low, high;
    evaluation_bounds(low, high);
    if (low > ::evaluate() || high < ::evaluate()) return "evaluation_bounds";

    // Every legal move of the side to move is made and taken back exactly.
    int before[64];
    std::memcpy(before, pos.board, sizeof pos.board);
    const int kings[2] = {pos.king_square[0], pos.king_square[1]};
    for (const Move& m : legal_moves(pos.side_to_move)) {
        if (pos.game_ply + 1 >= HISTORY_SIZE) break;
        make_move(m);
        const bool ok = board_is_ok();
        unmake_move();
        if (!ok) return "board_is_ok() after " + describe(m);
        if (std::memcmp(before, pos.board, sizeof pos.board) != 0 || kings[0] != pos.king_square[0] || kings[1] != pos.king_square[1])
            return "unmake_move after " + describe(m);
        if (!board_is_ok()) return "board_is_ok() after taking back " + describe(m);
    }
    return "";
}

}  // namespace oracle

// SPDX-License-Identifier: GPL-3.0-or-later
// The plain reference the engine's move generation, attack test and
// evaluation are checked against: every answer found by walking pos.board[]
// square by square, with its own step lists. Nothing here calls or reads the
// engine's geometry, piece sets, generators, attack test or evaluation tables;
// it reads only the position (board, pos.king_square, pos.castle_word,
// pos.move_history), the working weights and the king table.
#pragma once

#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "eval/phase.h"

namespace oracle {

struct Step {
    int file, rank;
};

// Lines east, north, west, south, north-east, north-west, south-west, south-east.
inline constexpr Step LINES[8] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
inline constexpr Step KING_STEPS[8] = {{1, 0}, {1, 1}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}};
inline constexpr Step KNIGHT_STEPS[8] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, 2}, {-2, 1}, {-2, -1}, {-1, -2}};

// The square one step from square, -1 off the board.
inline int step_from(int square, Step s) {
    const int file = square % 8 + s.file, rank = square / 8 + s.rank;
    return file >= 0 && file < 8 && rank >= 0 && rank < 8 ? rank * 8 + file : -1;
}

// Is square attacked by the pieces of colour sign (+1 White, -1 Black) on b?
// An enemy king next to the square attacks it; a pawn attacks from its
// capture squares only when it does not stand on its own first rank.
inline bool attacked_on(const int* b, int square, int sign) {
    for (int toward : {-1, 1}) {
        const int from = step_from(square, Step{toward, -sign});
        const int pawn_rank = from < 0 ? -1 : from / 8;
        if (from >= 0 && b[from] == sign * PAWN && pawn_rank != (sign > 0 ? 0 : 7)) return true;
    }
    for (Step s : KNIGHT_STEPS) {
        const int from = step_from(square, s);
        if (from >= 0 && b[from] == sign * KNIGHT) return true;
    }
    for (Step s : KING_STEPS) {
        const int from = step_from(square, s);
        if (from >= 0 && b[from] == sign * KING) return true;
    }
    for (int d = 0; d < 8; d++) {
        const int slider = d < 4 ? ROOK : BISHOP;
        for (int at = step_from(square, LINES[d]); at >= 0; at = step_from(at, LINES[d])) {
            if (b[at] == EMPTY) continue;
            if (b[at] == sign * slider || b[at] == sign * QUEEN) return true;
            break;
        }
    }
    return false;
}

// is_attacked(square, side): attacked by side's opponent on the current board.
inline bool attacked(int square, int side) { return attacked_on(pos.board, square, side == WHITE ? -1 : 1); }

inline Move move_of(int from, int to, int piece, int captured, int flags, int promoted = 0, int ep = 0) {
    return Move{static_cast<uint8_t>(from),     static_cast<uint8_t>(to),       static_cast<int8_t>(piece),
                static_cast<int8_t>(captured), static_cast<int8_t>(ep),       static_cast<int8_t>(promoted),
                static_cast<uint16_t>(flags)};
}

// Every pseudo-legal move of side in the engine's generation order (squares
// a1..h8; pawn: push or promotions, double step, capture toward the h-file,
// en passant there, then toward the a-file; steps and lines in table order;
// castling long then short), without the engine's cap on a list.
inline std::vector<Move> pseudo_moves(int side) {
    std::vector<Move> out;
    const int sign = side == WHITE ? 1 : -1;
    const Move previous = pos.move_history[pos.game_ply - 1];
    const int double_push_to = (previous.flags & MOVE_DOUBLE_PUSH) ? previous.to : -1;
    const int rights = pos.castle_word[pos.game_ply];
    auto enemy = [&](int square) { return pos.board[square] * sign < 0; };

    for (int from = 0; from < 64; from++) {
        const int piece = pos.board[from];
        const int kind = piece * sign;
        if (kind < PAWN || kind > KING) continue;
        const int file = from % 8, rank = from / 8;
        if (kind == PAWN) {
            const int relative_rank = sign > 0 ? rank : 7 - rank;
            if (relative_rank == 7) continue;
            const bool promoting = relative_rank == 6;
            auto add_pawn_move = [&](int to, int captured, int capture_flag) {
                if (promoting) {
                    for (int type : {KNIGHT, ROOK, BISHOP, QUEEN}) {
                        const int bit = type == KNIGHT ? MOVE_PROMOTE_KNIGHT
                                        : type == ROOK ? MOVE_PROMOTE_ROOK
                                        : type == BISHOP ? MOVE_PROMOTE_BISHOP
                                                         : MOVE_PROMOTE_QUEEN;
                        out.push_back(move_of(from, to, piece, captured, bit | capture_flag, sign * type));
                    }
                } else {
                    out.push_back(move_of(from, to, piece, captured, MOVE_PAWN | capture_flag));
                }
            };
            const int ahead = from + 8 * sign;
            if (pos.board[ahead] == EMPTY) {
                add_pawn_move(ahead, EMPTY, 0);
                if (!promoting && relative_rank == 1 && pos.board[ahead + 8 * sign] == EMPTY)
                    out.push_back(move_of(from, ahead + 8 * sign, piece, EMPTY, MOVE_DOUBLE_PUSH));
            }
            for (int toward : {1, -1}) {  // the h-file first
                if ((toward > 0 && file == 7) || (toward < 0 && file == 0)) continue;
                const int to = ahead + toward;
                if (enemy(to)) add_pawn_move(to, pos.board[to], MOVE_CAPTURE);
                if (relative_rank == 4 && double_push_to == from + toward && pos.board[from + toward] == -piece)
                    out.push_back(move_of(from, to, piece, -piece, MOVE_EN_PASSANT | MOVE_CAPTURE, 0, from + toward));
            }
            continue;
        }
        auto add_step = [&](int to) {
            if (to < 0) return;
            if (pos.board[to] == EMPTY) out.push_back(move_of(from, to, piece, EMPTY, 0));
            else if (enemy(to)) out.push_back(move_of(from, to, piece, pos.board[to], MOVE_CAPTURE));
        };
        if (kind == KNIGHT)
            for (Step s : KNIGHT_STEPS) add_step(step_from(from, s));
        if (kind == BISHOP || kind == ROOK || kind == QUEEN) {
            const int first = kind == BISHOP ? 4 : 0, last = kind == ROOK ? 3 : 7;
            for (int d = first; d <= last; d++) {
                for (int to = step_from(from, LINES[d]); to >= 0; to = step_from(to, LINES[d])) {
                    add_step(to);
                    if (pos.board[to] != EMPTY) break;
                }
            }
        }
        if (kind == KING) {
            for (Step s : KING_STEPS) add_step(step_from(from, s));
            const int home = sign > 0 ? 4 : 60;
            if (from != home) continue;
            // Long: b, c, d empty, rook on a, e d c not attacked. Short: f, g
            // empty, rook on h, e f g not attacked.
            const int long_right = sign > 0 ? NO_CASTLE_WHITE_LONG : NO_CASTLE_BLACK_LONG;
            const int short_right = sign > 0 ? NO_CASTLE_WHITE_SHORT : NO_CASTLE_BLACK_SHORT;
            if (!(rights & long_right) && pos.board[home - 1] == EMPTY && pos.board[home - 2] == EMPTY &&
                pos.board[home - 3] == EMPTY && pos.board[home - 4] == sign * ROOK && !attacked(home, side) &&
                !attacked(home - 1, side) && !attacked(home - 2, side))
                out.push_back(move_of(home, home - 2, piece, EMPTY,
                                      sign > 0 ? MOVE_CASTLE_WHITE_LONG : MOVE_CASTLE_BLACK_LONG));
            if (!(rights & short_right) && pos.board[home + 1] == EMPTY && pos.board[home + 2] == EMPTY &&
                pos.board[home + 3] == sign * ROOK && !attacked(home, side) && !attacked(home + 1, side) &&
                !attacked(home + 2, side))
                out.push_back(move_of(home, home + 2, piece, EMPTY,
                                      sign > 0 ? MOVE_CASTLE_WHITE_SHORT : MOVE_CASTLE_BLACK_SHORT));
        }
    }
    return out;
}

// Does side's move m leave side's king attacked? The move is played on a copy
// of the board; the king is found where make_move leaves pos.king_square.
inline bool leaves_king_attacked(Move m, int side) {
    int b[64];
    for (int s = 0; s < 64; s++) b[s] = pos.board[s];
    b[m.from] = EMPTY;
    b[m.to] = (m.flags & MOVE_PROMOTION_MASK) ? m.promoted : m.piece;
    if (m.flags & MOVE_EN_PASSANT) b[m.ep_square] = EMPTY;
    const int rook_moves[4][3] = {{MOVE_CASTLE_WHITE_SHORT, 7, 5},
                                  {MOVE_CASTLE_WHITE_LONG, 0, 3},
                                  {MOVE_CASTLE_BLACK_SHORT, 63, 61},
                                  {MOVE_CASTLE_BLACK_LONG, 56, 59}};
    for (const auto& r : rook_moves)
        if (m.flags == r[0]) {
            b[r[2]] = b[r[1]];
            b[r[1]] = EMPTY;
        }
    const int own_king = side == WHITE ? KING : -KING;
    const int king = m.piece == own_king ? m.to : pos.king_square[side];
    return attacked_on(b, king, side == WHITE ? -1 : 1);
}

inline std::vector<Move> legal_moves(int side) {
    std::vector<Move> out;
    for (const Move& m : pseudo_moves(side))
        if (!leaves_king_attacked(m, side)) out.push_back(m);
    return out;
}

// Adds the attack increments of colour sign's pieces into counts (one entry
// per square, cleared by the caller) and returns their material: pawn 5,
// knight, bishop and rook 3, queen and king 1 per attacked square; a line
// reaches up to and including its first occupied square.
inline int count_attacks(int sign, int counts[64]) {
    int material = 0;
    for (int from = 0; from < 64; from++) {
        const int kind = pos.board[from] * sign;
        if (kind < PAWN || kind > KING) continue;
        static constexpr int value[7] = {0, 100, 324, 325, 480, 950, 0};
        static constexpr int increment[7] = {0, 5, 3, 3, 3, 1, 1};
        material += value[kind];
        if (kind == PAWN) {
            for (int toward : {1, -1}) {
                const int to = step_from(from, Step{toward, sign});
                if (to >= 0) counts[to] += increment[PAWN];
            }
        } else if (kind == KNIGHT || kind == KING) {
            for (Step s : kind == KNIGHT ? KNIGHT_STEPS : KING_STEPS) {
                const int to = step_from(from, s);
                if (to >= 0) counts[to] += increment[kind];
            }
        } else {
            const int first = kind == BISHOP ? 4 : 0, last = kind == ROOK ? 3 : 7;
            for (int d = first; d <= last; d++)
                for (int to = step_from(from, LINES[d]); to >= 0; to = step_from(to, LINES[d])) {
                    counts[to] += increment[kind];
                    if (pos.board[to] != EMPTY) break;
                }
        }
    }
    return material;
}

// The evaluation by its definition, from pos.side_to_move's view: material, the
// attack counts dotted with the working weights, and the king placement
// scaled by 5 * phase^2.
inline int evaluate() {
    int white[64] = {}, black[64] = {};
    const int material = count_attacks(1, white) - count_attacks(-1, black);
    int control = 0;
    for (int s = 0; s < 64; s++) control += evaluation.white_attack_weight[s] * white[s] - evaluation.black_attack_weight[s] * black[s];
    const int factor = 5 * evaluation.game_phase * evaluation.game_phase;
    const int kings = factor * (evaluation.king_endgame_table[pos.king_square[WHITE]] - evaluation.king_endgame_table[pos.king_square[BLACK]]);
    const int score = material + control + kings;
    return pos.side_to_move == WHITE ? score : -score;
}

}  // namespace oracle

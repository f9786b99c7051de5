// Pseudo-legal moves, captures and legal moves of one side.
//
// Squares are visited a1 to h8 and each piece adds its moves in a fixed order
// (pawn: push or promotions, then the capture toward the h-file, then toward
// the a-file; knight and king: table order; line pieces: direction order,
// nearest square first; castling long before short, after the king's steps).
// That order decides ties in the search and the first match of move input.
#include "movegen/movegen.h"

#include "board/board.h"
#include "movegen/attack.h"
#include "movegen/bitboard.h"
#include "movegen/geometry.h"
#include "search/hash.h"
#include "search/ordering.h"

Move move_list[MAX_PLY][MAX_MOVES];
int move_score[MAX_PLY][MAX_MOVES];

namespace {

constexpr Bitboard FILE_A_SQUARES = 0x0101010101010101;
constexpr Bitboard FILE_H_SQUARES = 0x8080808080808080;
constexpr Bitboard RANK_SQUARES = 0xff;  // rank 1; shifted by 8 per rank

// Appends moves to one row. A row holds MAX_MOVES moves; positions that would
// give more (only edited ones can) keep the first MAX_MOVES in generation order
// and drop the rest.
//
// With EVASIONS (a side in check) a move is written only when its
// destination is in allowed, which the generator sets per piece; generated
// counts every move of the full list, written or not, so the row holds the
// full list's moves that pass, in order.
template <bool EVASIONS>
struct MoveWriter {
    Move* list;
    int count = 0;
    int generated = 0;
    Bitboard allowed = ~Bitboard{0};

    // Whether the next move of the full list, to square to, is written.
    bool take(int to) {
        if constexpr (EVASIONS) {
            if (generated >= MAX_MOVES) return false;
            generated++;
            return (allowed >> to) & 1;
        } else {
            return count < MAX_MOVES;
        }
    }

    void add(int from, int to, int piece, int captured, uint16_t flags) {
        if (take(to))
            list[count++] = Move{static_cast<uint8_t>(from), static_cast<uint8_t>(to),
                                 static_cast<int8_t>(piece), static_cast<int8_t>(captured), 0, 0, flags};
    }

    // En passant is always written: the pawn it takes may be the checker.
    void add_en_passant(int from, int to, int pawn, int ep_square) {
        const Bitboard allowed_before = allowed;
        allowed = ~Bitboard{0};
        if (take(to))
            list[count++] = Move{static_cast<uint8_t>(from),     static_cast<uint8_t>(to),
                                 static_cast<int8_t>(pawn),      static_cast<int8_t>(-pawn),
                                 static_cast<int8_t>(ep_square), 0,
                                 static_cast<uint16_t>(MOVE_EN_PASSANT | MOVE_CAPTURE)};
        allowed = allowed_before;
    }

    // Knight, rook, bishop, queen; capture_flag is MOVE_CAPTURE or 0.
    void add_promotions(int from, int to, int pawn, int captured, uint16_t capture_flag) {
        const int sign = pawn > 0 ? 1 : -1;
        static constexpr struct {
            uint16_t flag;
            int piece;
        } order[4] = {{MOVE_PROMOTE_KNIGHT, KNIGHT},
                      {MOVE_PROMOTE_ROOK, ROOK},
                      {MOVE_PROMOTE_BISHOP, BISHOP},
                      {MOVE_PROMOTE_QUEEN, QUEEN}};
        for (const auto& p : order) {
            if (!take(to)) continue;
            Move m{static_cast<uint8_t>(from),    static_cast<uint8_t>(to), static_cast<int8_t>(pawn),
                   static_cast<int8_t>(captured), 0, static_cast<int8_t>(sign * p.piece),
                   static_cast<uint16_t>(p.flag | capture_flag)};
            list[count++] = m;
        }
    }
};

// Knight or king: the targets of its table in order. An own piece blocks.
// others holds the squares of the other colour (and of anything that is no
// piece code): a capture-only list skips a piece with none among its targets.
template <bool CAPTURES_ONLY, int SIGN, typename Writer>
void add_steps(Writer& out, int s, int piece, const int* targets, Bitboard target_mask, Bitboard others) {
    if (CAPTURES_ONLY && !(target_mask & others)) return;
    for (int i = 1; i <= targets[0]; i++) {
        int t = targets[i];
        int victim = board[t];
        if (victim == EMPTY) {
            if (!CAPTURES_ONLY) out.add(s, t, piece, EMPTY, 0);
        } else if (victim * SIGN < 0) {
            out.add(s, t, piece, victim, MOVE_CAPTURE);
        }
    }
}

// Line piece: the lines first_dir..last_dir, nearest square first; the first
// occupied square ends a line. A capture-only list looks at that square
// alone, found from the occupied squares.
template <bool CAPTURES_ONLY, int SIGN, typename Writer>
void add_lines(Writer& out, int s, int piece, int first_dir, int last_dir, Bitboard occupied, Bitboard others) {
    if (CAPTURES_ONLY) {
        // No square of the other colour on any of its lines: nothing to take.
        const Bitboard reach = (first_dir == DIR_EAST ? line_reach.straight[s] : 0) |
                               (last_dir == DIR_SOUTHEAST ? line_reach.diagonal[s] : 0);
        if (!(reach & others)) return;
        for (int d = first_dir; d <= last_dir; d++) {
            const int t = line_stop(s, d, occupied);  // s itself for an empty line, holding the mover
            const int victim = board[t];
            if (victim * SIGN < 0) out.add(s, t, piece, victim, MOVE_CAPTURE);
        }
        return;
    }
    for (int d = first_dir; d <= last_dir; d++) {
        const int* line = ray[s][d];
        for (int i = 1; i <= line[0]; i++) {
            int t = line[i];
            int victim = board[t];
            if (victim == EMPTY) {
                if (!CAPTURES_ONLY) out.add(s, t, piece, EMPTY, 0);
                continue;
            }
            if (victim * SIGN < 0) out.add(s, t, piece, victim, MOVE_CAPTURE);
            break;
        }
    }
}

// White's moves; with CAPTURES_ONLY the captures, en-passant captures and
// promotions alone. With EVASIONS only king moves, en passant and moves to
// the squares of evasion_targets are written, and *generated gets the count
// of the full list.
template <bool CAPTURES_ONLY, bool EVASIONS = false>
int white_moves(Move* list, const PieceSets& sets, Bitboard evasion_targets = 0, int* generated = nullptr) {
    constexpr int SIGN = 1;
    constexpr int pawn = PAWN, knight = KNIGHT, bishop = BISHOP, rook = ROOK, queen = QUEEN, king = KING;
    constexpr int forward = 8, toward_h = 9, toward_a = 7;
    constexpr int start_rank = 1, promote_rank = 6, en_passant_rank = 4, last_rank = 7;
    constexpr int king_home = E1, enemy_pawn = -PAWN;

    MoveWriter<EVASIONS> out{list};
    const Move previous = move_history[game_ply - 1];
    const int double_push_to = (previous.flags & MOVE_DOUBLE_PUSH) ? previous.to : -1;
    const int rights = castle_word[game_ply];

    // The own pieces in square order. A value that is no piece code is in no
    // set and gives no move, as a plain scan of board[] would find.
    const Bitboard own = sets.of(pawn) | sets.of(knight) | sets.of(bishop) | sets.of(rook) | sets.of(queen) |
                         sets.of(king);
    const Bitboard others = sets.occupied & ~own;
    // A capture list leaves out the pawns that have nothing to take, no
    // promotion and no en passant (others holds every square a pawn could
    // take on, and more).
    Bitboard pieces = own;
    if (CAPTURES_ONLY) {
        const Bitboard takers = ((others & ~FILE_A_SQUARES) >> toward_h) | ((others & ~FILE_H_SQUARES) >> toward_a);
        const Bitboard special = RANK_SQUARES << (8 * promote_rank) |
                                 (double_push_to >= 0 ? RANK_SQUARES << (8 * en_passant_rank) : 0);
        pieces &= ~(sets.of(pawn) & ~takers & ~special);
    }
    for (; pieces; pieces &= pieces - 1) {
        const int s = lowest_square(pieces);
        const int piece = board[s];
        if constexpr (EVASIONS) out.allowed = piece == king ? ~Bitboard{0} : evasion_targets;

        if (piece == pawn) {
            const int rank = rank_of(s), file = file_of(s);
            // Only an edited board has a pawn here; it has no move and would
            // step off the board.
            if (rank == last_rank) continue;
            const bool promoting = rank == promote_rank;
            const int ahead = s + forward;
            if (board[ahead] == EMPTY) {
                if (promoting) {
                    out.add_promotions(s, ahead, pawn, EMPTY, 0);
                } else if (!CAPTURES_ONLY) {
                    out.add(s, ahead, pawn, EMPTY, MOVE_PAWN);
                    if (rank == start_rank && board[ahead + forward] == EMPTY)
                        out.add(s, ahead + forward, pawn, EMPTY, MOVE_DOUBLE_PUSH);
                }
            }
            if (file != 7) {
                const int t = s + toward_h;
                if (board[t] < 0) {
                    if (promoting) out.add_promotions(s, t, pawn, board[t], MOVE_CAPTURE);
                    else out.add(s, t, pawn, board[t], MOVE_PAWN | MOVE_CAPTURE);
                }
                if (rank == en_passant_rank && double_push_to == s + 1 && board[s + 1] == enemy_pawn)
                    out.add_en_passant(s, t, pawn, s + 1);
            }
            if (file != 0) {
                const int t = s + toward_a;
                if (board[t] < 0) {
                    if (promoting) out.add_promotions(s, t, pawn, board[t], MOVE_CAPTURE);
                    else out.add(s, t, pawn, board[t], MOVE_PAWN | MOVE_CAPTURE);
                }
                if (rank == en_passant_rank && double_push_to == s - 1 && board[s - 1] == enemy_pawn)
                    out.add_en_passant(s, t, pawn, s - 1);
            }
        } else if (piece == knight) {
            add_steps<CAPTURES_ONLY, SIGN>(out, s, piece, knight_targets[s], step_masks.knight[s], others);
        } else if (piece == bishop) {
            add_lines<CAPTURES_ONLY, SIGN>(out, s, piece, DIR_NORTHEAST, DIR_SOUTHEAST, sets.occupied, others);
        } else if (piece == rook) {
            add_lines<CAPTURES_ONLY, SIGN>(out, s, piece, DIR_EAST, DIR_SOUTH, sets.occupied, others);
        } else if (piece == queen) {
            add_lines<CAPTURES_ONLY, SIGN>(out, s, piece, DIR_EAST, DIR_SOUTHEAST, sets.occupied, others);
        } else if (piece == king) {
            add_steps<CAPTURES_ONLY, SIGN>(out, s, piece, king_targets[s], step_masks.king[s], others);
            // Castling starts from the home square only, so a second king on
            // an edited board does not repeat it.
            if (CAPTURES_ONLY || s != king_home) continue;
            if (!(rights & NO_CASTLE_WHITE_LONG) && board[D1] == EMPTY && board[C1] == EMPTY &&
                board[B1] == EMPTY && board[A1] == rook && !is_attacked_in(sets, E1, WHITE) &&
                !is_attacked_in(sets, D1, WHITE) && !is_attacked_in(sets, C1, WHITE))
                out.add(E1, C1, king, EMPTY, MOVE_CASTLE_WHITE_LONG);
            if (!(rights & NO_CASTLE_WHITE_SHORT) && board[F1] == EMPTY && board[G1] == EMPTY &&
                board[H1] == rook && !is_attacked_in(sets, E1, WHITE) && !is_attacked_in(sets, F1, WHITE) &&
                !is_attacked_in(sets, G1, WHITE))
                out.add(E1, G1, king, EMPTY, MOVE_CASTLE_WHITE_SHORT);
        }
    }
    if constexpr (EVASIONS) *generated = out.generated;
    return out.count;
}

// Black's moves: the mirror image of white_moves.
template <bool CAPTURES_ONLY, bool EVASIONS = false>
int black_moves(Move* list, const PieceSets& sets, Bitboard evasion_targets = 0, int* generated = nullptr) {
    constexpr int SIGN = -1;
    constexpr int pawn = -PAWN, knight = -KNIGHT, bishop = -BISHOP, rook = -ROOK, queen = -QUEEN, king = -KING;
    constexpr int forward = -8, toward_h = -7, toward_a = -9;
    constexpr int start_rank = 6, promote_rank = 1, en_passant_rank = 3, last_rank = 0;
    constexpr int king_home = E8, enemy_pawn = PAWN;

    MoveWriter<EVASIONS> out{list};
    const Move previous = move_history[game_ply - 1];
    const int double_push_to = (previous.flags & MOVE_DOUBLE_PUSH) ? previous.to : -1;
    const int rights = castle_word[game_ply];

    // The own pieces in square order. A value that is no piece code is in no
    // set and gives no move, as a plain scan of board[] would find.
    const Bitboard own = sets.of(pawn) | sets.of(knight) | sets.of(bishop) | sets.of(rook) | sets.of(queen) |
                         sets.of(king);
    const Bitboard others = sets.occupied & ~own;
    // A capture list leaves out the pawns that have nothing to take, no
    // promotion and no en passant (others holds every square a pawn could
    // take on, and more).
    Bitboard pieces = own;
    if (CAPTURES_ONLY) {
        const Bitboard takers = ((others & ~FILE_A_SQUARES) << -toward_h) | ((others & ~FILE_H_SQUARES) << -toward_a);
        const Bitboard special = RANK_SQUARES << (8 * promote_rank) |
                                 (double_push_to >= 0 ? RANK_SQUARES << (8 * en_passant_rank) : 0);
        pieces &= ~(sets.of(pawn) & ~takers & ~special);
    }
    for (; pieces; pieces &= pieces - 1) {
        const int s = lowest_square(pieces);
        const int piece = board[s];
        if constexpr (EVASIONS) out.allowed = piece == king ? ~Bitboard{0} : evasion_targets;

        if (piece == pawn) {
            const int rank = rank_of(s), file = file_of(s);
            // Only an edited board has a pawn here; it has no move and would
            // step off the board.
            if (rank == last_rank) continue;
            const bool promoting = rank == promote_rank;
            const int ahead = s + forward;
            if (board[ahead] == EMPTY) {
                if (promoting) {
                    out.add_promotions(s, ahead, pawn, EMPTY, 0);
                } else if (!CAPTURES_ONLY) {
                    out.add(s, ahead, pawn, EMPTY, MOVE_PAWN);
                    if (rank == start_rank && board[ahead + forward] == EMPTY)
                        out.add(s, ahead + forward, pawn, EMPTY, MOVE_DOUBLE_PUSH);
                }
            }
            if (file != 7) {
                const int t = s + toward_h;
                if (board[t] > 0) {
                    if (promoting) out.add_promotions(s, t, pawn, board[t], MOVE_CAPTURE);
                    else out.add(s, t, pawn, board[t], MOVE_PAWN | MOVE_CAPTURE);
                }
                if (rank == en_passant_rank && double_push_to == s + 1 && board[s + 1] == enemy_pawn)
                    out.add_en_passant(s, t, pawn, s + 1);
            }
            if (file != 0) {
                const int t = s + toward_a;
                if (board[t] > 0) {
                    if (promoting) out.add_promotions(s, t, pawn, board[t], MOVE_CAPTURE);
                    else out.add(s, t, pawn, board[t], MOVE_PAWN | MOVE_CAPTURE);
                }
                if (rank == en_passant_rank && double_push_to == s - 1 && board[s - 1] == enemy_pawn)
                    out.add_en_passant(s, t, pawn, s - 1);
            }
        } else if (piece == knight) {
            add_steps<CAPTURES_ONLY, SIGN>(out, s, piece, knight_targets[s], step_masks.knight[s], others);
        } else if (piece == bishop) {
            add_lines<CAPTURES_ONLY, SIGN>(out, s, piece, DIR_NORTHEAST, DIR_SOUTHEAST, sets.occupied, others);
        } else if (piece == rook) {
            add_lines<CAPTURES_ONLY, SIGN>(out, s, piece, DIR_EAST, DIR_SOUTH, sets.occupied, others);
        } else if (piece == queen) {
            add_lines<CAPTURES_ONLY, SIGN>(out, s, piece, DIR_EAST, DIR_SOUTHEAST, sets.occupied, others);
        } else if (piece == king) {
            add_steps<CAPTURES_ONLY, SIGN>(out, s, piece, king_targets[s], step_masks.king[s], others);
            // Castling starts from the home square only, so a second king on
            // an edited board does not repeat it.
            if (CAPTURES_ONLY || s != king_home) continue;
            if (!(rights & NO_CASTLE_BLACK_LONG) && board[D8] == EMPTY && board[C8] == EMPTY &&
                board[B8] == EMPTY && board[A8] == rook && !is_attacked_in(sets, E8, BLACK) &&
                !is_attacked_in(sets, D8, BLACK) && !is_attacked_in(sets, C8, BLACK))
                out.add(E8, C8, king, EMPTY, MOVE_CASTLE_BLACK_LONG);
            if (!(rights & NO_CASTLE_BLACK_SHORT) && board[F8] == EMPTY && board[G8] == EMPTY &&
                board[H8] == rook && !is_attacked_in(sets, E8, BLACK) && !is_attacked_in(sets, F8, BLACK) &&
                !is_attacked_in(sets, G8, BLACK))
                out.add(E8, G8, king, EMPTY, MOVE_CASTLE_BLACK_SHORT);
        }
    }
    if constexpr (EVASIONS) *generated = out.generated;
    return out.count;
}

// keep_legal_moves with the checks and pins found already.
int keep_legal_in(Move* list, int* scores, int count, int side, const PieceSets& sets, const KingSafety& safety) {
    int kept = 0;
    for (int j = 0; j < count; j++) {
        if (attacked_after_move_safe(sets, safety, list[j], side)) continue;
        list[kept] = list[j];
        scores[kept] = scores[j];
        kept++;
    }
    return kept;
}

}  // namespace

// The generators work from the piece sets of the board; the entry points
// without them collect them first.

int generate_white_moves(Move* list, int* scores, uint64_t key) {
    PieceSets sets;
    collect_piece_sets(sets);
    return generate_moves_in(list, scores, key, WHITE, sets);
}

int generate_black_moves(Move* list, int* scores, uint64_t key) {
    PieceSets sets;
    collect_piece_sets(sets);
    return generate_moves_in(list, scores, key, BLACK, sets);
}

int generate_unscored_moves(Move* list, int side) {
    PieceSets sets;
    collect_piece_sets(sets);
    return generate_unscored_moves_in(list, side, sets);
}

int generate_unscored_moves_in(Move* list, int side, const PieceSets& sets) {
    return side == WHITE ? white_moves<false>(list, sets) : black_moves<false>(list, sets);
}

int generate_moves_in(Move* list, int* scores, uint64_t key, int side, const PieceSets& sets) {
    int count = side == WHITE ? white_moves<false>(list, sets) : black_moves<false>(list, sets);
    score_moves(count, list, scores, key, side);
    return count;
}

int generate_white_captures(Move* list, int* scores) {
    PieceSets sets;
    collect_piece_sets(sets);
    return generate_captures_in(list, scores, WHITE, sets);
}

int generate_black_captures(Move* list, int* scores) {
    PieceSets sets;
    collect_piece_sets(sets);
    return generate_captures_in(list, scores, BLACK, sets);
}

int generate_captures_in(Move* list, int* scores, int side, const PieceSets& sets) {
    int count = side == WHITE ? white_moves<true>(list, sets) : black_moves<true>(list, sets);
    score_captures(count, list, scores);
    return count;
}

int generate_moves(Move* list, int* scores, uint64_t key, int side) {
    return side == WHITE ? generate_white_moves(list, scores, key) : generate_black_moves(list, scores, key);
}

int generate_captures(Move* list, int* scores, int side) {
    return side == WHITE ? generate_white_captures(list, scores) : generate_black_captures(list, scores);
}

int generate_legal_moves(Move* list, int* scores, int side) {
    uint64_t key = position_key();
    int count = generate_moves(list, scores, key, side);

    // Drop the moves that leave the mover's king attacked, keeping the order.
    // The king is looked up after the move, so a king move is tested on its
    // new square. The scores are not moved along: nobody reads them here.
    int kept = 0;
    for (int j = 0; j < count; j++) {
        make_move(list[j]);
        int attacked = is_attacked(king_square[side], side);
        unmake_move();
        if (!attacked) list[kept++] = list[j];
    }
    return kept;
}

int generate_evasions_in(Move* list, int* scores, uint64_t key, int side, const PieceSets& sets, int* generated) {
    KingSafety safety;
    find_king_safety(sets, side, safety);
    // Beside king moves and en passant, only a move that takes or blocks the
    // one checker can be legal; in double check blocks is empty. Without a
    // check every move is written.
    const Bitboard targets = safety.checkers ? safety.blocks : ~Bitboard{0};
    int count = side == WHITE ? white_moves<false, true>(list, sets, targets, generated)
                              : black_moves<false, true>(list, sets, targets, generated);
    score_moves(count, list, scores, key, side);
    return keep_legal_in(list, scores, count, side, sets, safety);
}

int keep_legal_moves(Move* list, int* scores, int count, int side, const PieceSets& sets) {
    KingSafety safety;
    find_king_safety(sets, side, safety);
    return keep_legal_in(list, scores, count, side, sets, safety);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Pseudo-legal moves, captures, evasions and legal moves of one side.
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

Move move_list[MAX_PLY][MAX_MOVES];
int move_score[MAX_PLY][MAX_MOVES];

namespace {

constexpr Bitboard FILE_A_SQUARES = 0x0101010101010101;
constexpr Bitboard FILE_H_SQUARES = 0x8080808080808080;
constexpr Bitboard RANK_1_SQUARES = 0xff;  // shifted by 8 per rank
constexpr int FILE_A = 0, FILE_H = 7;

// What tells the colours apart: the sign of their piece codes and the
// direction of their pawns.
template <int SIDE>
struct Colour {
    static constexpr int SIGN = SIDE == WHITE ? 1 : -1;
    static constexpr int FORWARD = pawn_steps[SIDE].forward;
    static constexpr int TOWARD_H = pawn_steps[SIDE].toward_h;
    static constexpr int TOWARD_A = pawn_steps[SIDE].toward_a;
    static constexpr int START_RANK = pawn_steps[SIDE].start_rank;
    static constexpr int PROMOTE_RANK = pawn_steps[SIDE].promote_rank;
    static constexpr int EN_PASSANT_RANK = pawn_steps[SIDE].en_passant_rank;
    static constexpr int LAST_RANK = pawn_steps[SIDE].last_rank;

    // The squares a pawn capturing by step must stand on to reach the squares of targets.
    static Bitboard back(Bitboard targets, int step) { return step > 0 ? targets >> step : targets << -step; }
};

// The most pseudo-legal moves one piece has: a queen's 27 (a pawn has at
// most 12, a king 10 with castling).
constexpr int ROOM_PER_PIECE = 27;

// What a generator produces: every pseudo-legal move, only the legal moves,
// or only the number of legal moves (the moves LEGAL would write, counted
// instead of written).
enum class Output { PSEUDO_LEGAL, LEGAL, LEGAL_COUNT };

// Appends moves to one row. A row holds MAX_MOVES moves; positions that would
// give more (only edited ones can) keep the first MAX_MOVES in generation order
// and drop the rest.
//
// With LEGAL a move is written only when it is legal, and generated counts
// every move of the full list, written or not, so the row holds the legal
// moves among the full list's first MAX_MOVES, in order. The generator names
// each piece before its moves (select_piece): most pieces' legal moves are
// exactly those to the squares of allowed (the checker and the squares
// between it and the king when in check, the pin line when pinned); the
// king's moves, en passant and a piece standing on the king's square get the
// full test.
//
// A pseudo-legal writer without BOUNDED writes without looking at the row's
// end: the generator hands a piece to it only while that piece's moves
// cannot reach the end (see ROOM_PER_PIECE).
template <Output OUT, bool BOUNDED = true>
struct MoveWriter {
    static constexpr bool LEGAL = OUT != Output::PSEUDO_LEGAL;
    static constexpr bool COUNTS = OUT == Output::LEGAL_COUNT;

    Move* const list;  // nullptr for LEGAL_COUNT
    const KingSafety* const safety = nullptr;
    Move* next = list;                   // where the next move is written
    Move* const full = OUT == Output::LEGAL_COUNT ? nullptr : list + MAX_MOVES;  // one past the row's last entry
    int counted = 0;                     // LEGAL_COUNT: the legal moves so far
    int generated = 0;
    Bitboard allowed = ~Bitboard{0};
    bool full_test = false;
    // The destinations of every piece that is not the king, stands on no
    // pinned square and not on the king's square (check_destinations), and
    // the squares of the pieces that need more of the rule.
    const Bitboard meets_checks = safety ? check_destinations(*safety) : ~Bitboard{0};
    const Bitboard special = safety ? safety->pinned | square_bit(safety->square) : 0;

    // The legality rule (needs_full_test, legal_destinations) for the moves
    // of the piece on from; en passant takes the full test in add_en_passant.
    void select_piece(int from, bool king) {
        if constexpr (!LEGAL) return;
        full_test = false;
        allowed = meets_checks;
        if (!king && !((special >> from) & 1)) return;
        full_test = needs_full_test(*safety, from, king ? safety->king : EMPTY, 0);
        allowed = full_test ? ~Bitboard{0} : legal_destinations(*safety, from);
    }

    // Whether the next move of the full list, to square to, can be legal.
    bool take(int to) {
        if constexpr (LEGAL) {
            if (generated >= MAX_MOVES) return false;
            generated++;
            return (allowed >> to) & 1;
        } else {
            return !BOUNDED || next < full;
        }
    }

    // LEGAL and LEGAL_COUNT: takes the selected piece's next moves of the
    // full list (at most most of them, to the squares of targets) at once
    // instead of one by one, where that gives the same: not for a piece that
    // gets the full test, nor where the full list could reach MAX_MOVES. A
    // count adds the allowed ones; a list takes them at once only when none
    // is allowed, as there is nothing to write. Returns whether it took them.
    bool take_at_once(Bitboard targets, int most) {
        if constexpr (!LEGAL) {
            return false;
        } else {
            if (full_test) return false;
            if (generated + most > MAX_MOVES) return false;
            if (!COUNTS && (targets & allowed)) return false;
            const int n = count_squares(targets);
            generated += n;
            if constexpr (COUNTS) counted += allowed == ~Bitboard{0} ? n : count_squares(targets & allowed);
            return true;
        }
    }

    void write(const Move& m) {
        if constexpr (LEGAL) {
            if (full_test && leaves_king_attacked(*safety, m)) return;
        }
        if constexpr (OUT == Output::LEGAL_COUNT) counted++;
        else *next++ = m;
    }

    void add(int from, int to, int piece, int captured, uint16_t flags) {
        if (take(to))
            write(Move{static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<int8_t>(piece),
                       static_cast<int8_t>(captured), 0, 0, flags});
    }

    // En passant always gets the full test: two squares leave the king's lines.
    void add_en_passant(int from, int to, int pawn, int ep_square) {
        const Bitboard allowed_before = allowed;
        const bool full_test_before = full_test;
        allowed = ~Bitboard{0};
        full_test = true;
        if (take(to))
            write(Move{static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<int8_t>(pawn),
                       static_cast<int8_t>(-pawn), static_cast<int8_t>(ep_square), 0,
                       static_cast<uint16_t>(MOVE_EN_PASSANT | MOVE_CAPTURE)});
        allowed = allowed_before;
        full_test = full_test_before;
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
            write(Move{static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<int8_t>(pawn),
                       static_cast<int8_t>(captured), 0, static_cast<int8_t>(sign * p.piece),
                       static_cast<uint16_t>(p.flag | capture_flag)});
        }
    }
};

// The capture of the piece on square to, if it is the other colour's.
template <int SIGN, typename Writer>
void add_capture_on(Writer& out, int from, int piece, int to) {
    const int victim = pos.board[to];
    if (victim * SIGN < 0) out.add(from, to, piece, victim, MOVE_CAPTURE);
}

// Knight or king: the targets of its table in order. An own piece blocks.
// others holds the squares of the other colour (and of anything that is no
// piece code): a capture-only list skips a piece with none among its targets.
//
// open holds the empty squares and those of the other colour's pieces: a
// counting writer takes the piece's targets among them at once.
template <bool CAPTURES_ONLY, int SIGN, typename Writer>
void add_steps(Writer& out, int from, int piece, const int* targets, Bitboard target_mask, Bitboard others,
              Bitboard open) {
    if (CAPTURES_ONLY) {
        const Bitboard victims = target_mask & others;
        if (!victims) return;
        // One square to look at needs no table order.
        if (!(victims & (victims - 1))) return add_capture_on<SIGN>(out, from, piece, lowest_square(victims));
    }
    if (Writer::LEGAL && out.take_at_once(target_mask & open, 8)) return;
    for (int i = 1; i <= targets[0]; i++) {
        const int to = targets[i];
        const int victim = pos.board[to];
        if (victim == EMPTY) {
            if (!CAPTURES_ONLY) out.add(from, to, piece, EMPTY, 0);
        } else if (victim * SIGN < 0) {
            out.add(from, to, piece, victim, MOVE_CAPTURE);
        }
    }
}

// Line piece: the lines first_dir..last_dir, nearest square first; the first
// occupied square ends a line. A capture-only list looks at that square
// alone, found from the occupied squares. A counting writer takes the
// squares the piece reaches among open (as add_steps) at once.
template <bool CAPTURES_ONLY, int SIGN, typename Writer>
void add_lines(Writer& out, int from, int piece, int first_dir, int last_dir, Bitboard others,
              Bitboard open) {
    const auto reach = [&] {
        const Bitboard occupied = pos.piece_sets.occupied;
        return (first_dir == DIR_EAST ? straight_reach(from, occupied) : 0) |
               (last_dir == DIR_SOUTHEAST ? diagonal_reach(from, occupied) : 0);
    };
    if (CAPTURES_ONLY) {
        // The first occupied square of each line, where it holds no piece of
        // its own colour; none: nothing to take.
        const Bitboard stops = reach() & others;
        if (!stops) return;
        // One square to look at needs no direction order.
        if (!(stops & (stops - 1))) return add_capture_on<SIGN>(out, from, piece, lowest_square(stops));
        for (int d = first_dir; d <= last_dir; d++) {
            const Bitboard stop = stops & line_masks.squares[from][d];
            if (!stop) continue;
            const int to = lowest_square(stop);
            const int victim = pos.board[to];
            if (victim * SIGN < 0) out.add(from, to, piece, victim, MOVE_CAPTURE);
        }
        return;
    }
    // A rook reaches at most 14 squares, a bishop 13.
    const int most = (first_dir == DIR_EAST ? 14 : 0) + (last_dir == DIR_SOUTHEAST ? 13 : 0);
    if (Writer::LEGAL && out.take_at_once(reach() & open, most)) return;
    for (int d = first_dir; d <= last_dir; d++) {
        const int* line = ray[from][d];
        for (int i = 1; i <= line[0]; i++) {
            const int to = line[i];
            const int victim = pos.board[to];
            if (victim == EMPTY) {
                out.add(from, to, piece, EMPTY, 0);
                continue;
            }
            if (victim * SIGN < 0) out.add(from, to, piece, victim, MOVE_CAPTURE);
            break;
        }
    }
}

// The squares between king and rook of each castling, which must be empty,
// by the rook's corner.
struct CastleGaps {
    Bitboard by_corner[64];
};

constexpr CastleGaps make_castle_gaps() {
    CastleGaps g{};
    for (const CastleRule& r : castle_rules) {
        const int low = r.king_from < r.rook_from ? r.king_from : r.rook_from;
        const int high = r.king_from ^ r.rook_from ^ low;
        for (int square = low + 1; square < high; square++) g.by_corner[r.rook_from] |= square_bit(square);
    }
    return g;
}

constexpr CastleGaps castle_gaps = make_castle_gaps();

// Whether SIDE's castling r is generated with castle word rights, its king
// standing on its home square: the right is there, its rook on the corner,
// the squares between empty and those the king crosses not attacked.
template <int SIDE>
bool castling_open(const CastleRule& r, int rights) {
    if ((rights & r.right) || pos.board[r.rook_from] != Colour<SIDE>::SIGN * ROOK ||
        (pos.piece_sets.occupied & castle_gaps.by_corner[r.rook_from]))
        return false;
    return !is_attacked(r.king_from, SIDE) && !is_attacked(r.rook_to, SIDE) && !is_attacked(r.king_to, SIDE);
}

// Castling of side's king standing on its home square: its two castle_rules
// entries (long, then short); none once both rights of the side are gone.
template <int SIDE, typename Writer>
void add_castling(Writer& out, int rights) {
    constexpr int SIGN = Colour<SIDE>::SIGN;
    constexpr int first = SIDE == WHITE ? 0 : 2;
    constexpr int both = castle_rules[first].right | castle_rules[first + 1].right;
    if ((rights & both) == both) return;
    for (int i = first; i < first + 2; i++) {
        const CastleRule& r = castle_rules[i];
        if (castling_open<SIDE>(r, rights)) out.add(r.king_from, r.king_to, SIGN * KING, EMPTY, r.flag);
    }
}

// The moves of SIDE; with CAPTURES_ONLY the captures, en-passant captures and
// promotions alone. With LEGAL only the legal moves are written, for
// *safety = king_safety(SIDE), and *generated gets the count of the full list
// (when generated is not nullptr).
//
// Every helper is inlined into it (flatten).
template <int SIDE, bool CAPTURES_ONLY, Output OUT = Output::PSEUDO_LEGAL>
[[gnu::flatten]] int side_moves(Move* list, const KingSafety* safety = nullptr, int* generated = nullptr) {
    using C = Colour<SIDE>;
    constexpr int SIGN = C::SIGN;
    constexpr int pawn = SIGN * PAWN, knight = SIGN * KNIGHT, bishop = SIGN * BISHOP, rook = SIGN * ROOK,
                  queen = SIGN * QUEEN, king = SIGN * KING;
    const PieceSets& sets = pos.piece_sets;

    MoveWriter<OUT> out{list, safety};
    constexpr bool LEGAL = OUT != Output::PSEUDO_LEGAL;
    const Move previous = pos.move_history[pos.game_ply - 1];
    const int double_push_to = (previous.flags & MOVE_DOUBLE_PUSH) ? previous.to : -1;

    // The own pieces in square order. A value that is no piece code is in no
    // set and gives no move.
    const Bitboard own = sets.of(pawn) | sets.of(knight) | sets.of(bishop) | sets.of(rook) | sets.of(queen) |
                         sets.of(king);
    const Bitboard others = sets.occupied & ~own;
    const Bitboard open = ~sets.occupied | sets.of(-pawn) | sets.of(-knight) | sets.of(-bishop) | sets.of(-rook) |
                          sets.of(-queen) | sets.of(-king);
    // A capture list leaves out the pawns that have nothing to take, no
    // promotion and no en passant (others holds every square a pawn could
    // take on, and more).
    Bitboard pieces = own;
    if (CAPTURES_ONLY) {
        const Bitboard takers =
            C::back(others & ~FILE_A_SQUARES, C::TOWARD_H) | C::back(others & ~FILE_H_SQUARES, C::TOWARD_A);
        const Bitboard special = RANK_1_SQUARES << (8 * C::PROMOTE_RANK) |
                                 (double_push_to >= 0 ? RANK_1_SQUARES << (8 * C::EN_PASSANT_RANK) : 0);
        pieces &= ~(sets.of(pawn) & ~takers & ~special);
    }
    // The moves of the own piece on from, written by w.
    const auto piece_moves = [&](auto& w, int from) {
        const int piece = pos.board[from];
        if constexpr (LEGAL) w.select_piece(from, piece == king);

        if (piece == pawn) {
            const int rank = rank_of(from), file = file_of(from);
            // Only an edited board has a pawn here; it has no move and would
            // step off the board.
            if (rank == C::LAST_RANK) return;
            const bool promoting = rank == C::PROMOTE_RANK;
            const int ahead = from + C::FORWARD;
            if constexpr (LEGAL) {
                // The steps and captures of a pawn that does not promote,
                // taken at once where they can be; en passant comes one by
                // one below. At most a step, two captures and two en passant.
                if (!promoting && !w.full_test) {
                    const Bitboard empty = ~sets.occupied;
                    const Bitboard step = square_bit(ahead) & empty;
                    const Bitboard double_step = rank == C::START_RANK ? C::back(step, -C::FORWARD) & empty : 0;
                    const Bitboard at = square_bit(from);
                    const Bitboard takes = (C::back(at & ~FILE_H_SQUARES, -C::TOWARD_H) |
                                            C::back(at & ~FILE_A_SQUARES, -C::TOWARD_A)) & open & sets.occupied;
                    if (w.take_at_once(step | double_step | takes, 5)) {
                        if (rank == C::EN_PASSANT_RANK && double_push_to >= 0) {
                            if (file != FILE_H && double_push_to == from + 1 && pos.board[from + 1] == -pawn)
                                w.add_en_passant(from, from + C::TOWARD_H, pawn, from + 1);
                            if (file != FILE_A && double_push_to == from - 1 && pos.board[from - 1] == -pawn)
                                w.add_en_passant(from, from + C::TOWARD_A, pawn, from - 1);
                        }
                        return;
                    }
                }
            }
            if (pos.board[ahead] == EMPTY) {
                if (promoting) {
                    w.add_promotions(from, ahead, pawn, EMPTY, 0);
                } else if (!CAPTURES_ONLY) {
                    w.add(from, ahead, pawn, EMPTY, MOVE_PAWN);
                    if (rank == C::START_RANK && pos.board[ahead + C::FORWARD] == EMPTY)
                        w.add(from, ahead + C::FORWARD, pawn, EMPTY, MOVE_DOUBLE_PUSH);
                }
            }
            if (file != FILE_H) {
                const int to = from + C::TOWARD_H;
                if (pos.board[to] * SIGN < 0) {
                    if (promoting) w.add_promotions(from, to, pawn, pos.board[to], MOVE_CAPTURE);
                    else w.add(from, to, pawn, pos.board[to], MOVE_PAWN | MOVE_CAPTURE);
                }
                if (rank == C::EN_PASSANT_RANK && double_push_to == from + 1 && pos.board[from + 1] == -pawn)
                    w.add_en_passant(from, to, pawn, from + 1);
            }
            if (file != FILE_A) {
                const int to = from + C::TOWARD_A;
                if (pos.board[to] * SIGN < 0) {
                    if (promoting) w.add_promotions(from, to, pawn, pos.board[to], MOVE_CAPTURE);
                    else w.add(from, to, pawn, pos.board[to], MOVE_PAWN | MOVE_CAPTURE);
                }
                if (rank == C::EN_PASSANT_RANK && double_push_to == from - 1 && pos.board[from - 1] == -pawn)
                    w.add_en_passant(from, to, pawn, from - 1);
            }
        } else if (piece == knight) {
            add_steps<CAPTURES_ONLY, SIGN>(w, from, piece, knight_targets[from], step_masks.knight[from], others, open);
        } else if (piece == bishop) {
            add_lines<CAPTURES_ONLY, SIGN>(w, from, piece, DIR_NORTHEAST, DIR_SOUTHEAST, others, open);
        } else if (piece == rook) {
            add_lines<CAPTURES_ONLY, SIGN>(w, from, piece, DIR_EAST, DIR_SOUTH, others, open);
        } else if (piece == queen) {
            add_lines<CAPTURES_ONLY, SIGN>(w, from, piece, DIR_EAST, DIR_SOUTHEAST, others, open);
        } else if (piece == king) {
            add_steps<CAPTURES_ONLY, SIGN>(w, from, piece, king_targets[from], step_masks.king[from], others, open);
            // Castling starts from the home square only, so a second king on
            // an edited board does not repeat it.
            if (!CAPTURES_ONLY && from == castle_rules[SIDE == WHITE ? 0 : 2].king_from)
                add_castling<SIDE>(w, pos.castle_word[pos.game_ply]);
        }
    };
    if constexpr (!LEGAL) {
        // While the row has room for any one piece's moves, the pieces go
        // to a writer that does not look at the row's end.
        MoveWriter<OUT, false> roomy{list};
        const Move* const last_roomy = list + (MAX_MOVES - ROOM_PER_PIECE);
        for (; pieces && roomy.next <= last_roomy; pieces &= pieces - 1) piece_moves(roomy, lowest_square(pieces));
        out.next = roomy.next;
    }
    for (; pieces; pieces &= pieces - 1) piece_moves(out, lowest_square(pieces));
    if constexpr (LEGAL) {
        if (generated) *generated = out.generated;
    }
    if constexpr (OUT == Output::LEGAL_COUNT) return out.counted;
    return static_cast<int>(out.next - out.list);
}

}  // namespace

int generate_moves(Move* list, int side) {
    return side == WHITE ? side_moves<WHITE, false>(list) : side_moves<BLACK, false>(list);
}

int generate_captures(Move* list, int side) {
    return side == WHITE ? side_moves<WHITE, true>(list) : side_moves<BLACK, true>(list);
}

int generate_evasions(Move* list, const KingSafety& safety, int* generated) {
    return safety.side == WHITE ? side_moves<WHITE, false, Output::LEGAL>(list, &safety, generated)
                                : side_moves<BLACK, false, Output::LEGAL>(list, &safety, generated);
}

int generate_legal_moves(Move* list, int side) { return generate_evasions(list, king_safety(side), nullptr); }

int count_legal_moves(int side) {
    const KingSafety safety = king_safety(side);
    return side == WHITE ? side_moves<WHITE, false, Output::LEGAL_COUNT>(nullptr, &safety)
                         : side_moves<BLACK, false, Output::LEGAL_COUNT>(nullptr, &safety);
}

namespace {

// moves_fit_row for SIDE: the most moves each piece can have (a pawn: a push,
// a double push, two captures and two en passant, or four promotions on
// each of three squares; a king: eight steps and two castlings) add up to
// less than a row holds. With at most one queen and no pawn about to
// promote, the other pieces count as rooks (the queen as a rook and 13 more):
// two counts instead of five.
template <int SIDE>
bool side_moves_fit_row() {
    constexpr int SIGN = Colour<SIDE>::SIGN;
    const PieceSets& sets = pos.piece_sets;
    const Bitboard pawns = sets.of(SIGN * PAWN);
    const Bitboard promoting = pawns & (RANK_1_SQUARES << (8 * Colour<SIDE>::PROMOTE_RANK));
    const Bitboard queens = sets.of(SIGN * QUEEN);
    const Bitboard rooks_bishops = sets.of(SIGN * ROOK) | sets.of(SIGN * BISHOP);
    const Bitboard knights_kings = sets.of(SIGN * KNIGHT) | sets.of(SIGN * KING);
    if (!promoting && !(queens & (queens - 1))) {
        const int most = 14 * count_squares(queens | rooks_bishops | knights_kings) + (queens ? 13 : 0) +
                         6 * count_squares(pawns);
        if (most < MAX_MOVES) return true;
    }
    const int most = 27 * count_squares(queens) + 14 * count_squares(rooks_bishops) +
                     10 * count_squares(knights_kings) + 6 * count_squares(pawns) +
                     (promoting ? 6 * count_squares(promoting) : 0);
    return most < MAX_MOVES;
}

}  // namespace

bool moves_fit_row(int side) { return side == WHITE ? side_moves_fit_row<WHITE>() : side_moves_fit_row<BLACK>(); }

namespace {

// generated_move for SIDE: the generator's rules for one piece and one
// destination, in the order side_moves applies them.
template <int SIDE>
bool side_generated_move(Move candidate, Move* move) {
    using C = Colour<SIDE>;
    constexpr int SIGN = C::SIGN;
    const int from = candidate.from, to = candidate.to;
    const uint16_t flags = candidate.flags;
    if (from >= 64 || to >= 64) return false;
    const int piece = pos.board[from];
    const int victim = pos.board[to];
    const bool takes = victim * SIGN < 0;  // what the generator counts as a capture
    const PieceSets& sets = pos.piece_sets;
    int captured = victim, ep_square = 0, promoted = 0;

    switch (piece * SIGN) {
    case PAWN: {
        const int rank = rank_of(from), file = file_of(from);
        if (rank == C::LAST_RANK) return false;
        const int ahead = from + C::FORWARD;
        const bool diagonal = (to == from + C::TOWARD_H && file != FILE_H) || (to == from + C::TOWARD_A && file != FILE_A);
        if (rank == C::PROMOTE_RANK) {
            const uint16_t kind_flag = flags & ~MOVE_CAPTURE;
            const int kind = kind_flag == MOVE_PROMOTE_KNIGHT ? KNIGHT
                             : kind_flag == MOVE_PROMOTE_ROOK ? ROOK
                             : kind_flag == MOVE_PROMOTE_BISHOP ? BISHOP
                             : kind_flag == MOVE_PROMOTE_QUEEN ? QUEEN
                                                               : EMPTY;
            if (kind == EMPTY) return false;
            if (flags & MOVE_CAPTURE) {
                if (!diagonal || !takes) return false;
            } else if (to != ahead || victim != EMPTY) {
                return false;
            }
            promoted = SIGN * kind;
            break;
        }
        if (flags == MOVE_PAWN) {
            if (to != ahead || victim != EMPTY) return false;
        } else if (flags == MOVE_DOUBLE_PUSH) {
            if (rank != C::START_RANK || to != ahead + C::FORWARD || pos.board[ahead] != EMPTY || victim != EMPTY)
                return false;
        } else if (flags == (MOVE_PAWN | MOVE_CAPTURE)) {
            if (!diagonal || !takes) return false;
        } else if (flags == (MOVE_EN_PASSANT | MOVE_CAPTURE)) {
            const Move previous = pos.move_history[pos.game_ply - 1];
            if (rank != C::EN_PASSANT_RANK || !diagonal || !(previous.flags & MOVE_DOUBLE_PUSH)) return false;
            // The pawn taken stands beside, on the destination's file.
            ep_square = to - C::FORWARD;
            if (previous.to != ep_square || pos.board[ep_square] != -piece) return false;
            captured = -piece;
        } else {
            return false;
        }
        break;
    }
    case KNIGHT:
    case KING: {
        if (piece * SIGN == KING && (flags & MOVE_CASTLE_MASK)) {
            const CastleRule* r = castle_rule_of(flags);
            if (!r || r->side != SIDE || from != r->king_from || to != r->king_to ||
                !castling_open<SIDE>(*r, pos.castle_word[pos.game_ply]))
                return false;
            break;
        }
        const Bitboard targets = piece * SIGN == KNIGHT ? step_masks.knight[from] : step_masks.king[from];
        if (!((targets >> to) & 1) || flags != (takes ? MOVE_CAPTURE : 0) || (victim != EMPTY && !takes)) return false;
        break;
    }
    case BISHOP:
    case ROOK:
    case QUEEN: {
        // The piece's lines as add_lines takes them; on the one through to,
        // every square before it must be empty.
        const int kind = piece * SIGN;
        const int first_dir = kind == BISHOP ? DIR_NORTHEAST : DIR_EAST;
        const int last_dir = kind == ROOK ? DIR_SOUTH : DIR_SOUTHEAST;
        bool reached = false;
        for (int d = first_dir; d <= last_dir; d++) {
            const Bitboard line = line_masks.squares[from][d];
            if (!((line >> to) & 1)) continue;
            const Bitboard before = line & ~line_masks.squares[to][d] & ~square_bit(to);
            reached = !(before & sets.occupied);
            break;
        }
        if (!reached || flags != (takes ? MOVE_CAPTURE : 0) || (victim != EMPTY && !takes)) return false;
        break;
    }
    default:
        return false;
    }

    // A row that could be full might have dropped the move.
    if (!moves_fit_row(SIDE)) return false;

    *move = Move{static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<int8_t>(piece),
                 static_cast<int8_t>(captured), static_cast<int8_t>(ep_square), static_cast<int8_t>(promoted), flags};
    return true;
}

}  // namespace

bool generated_move(Move candidate, int side, Move* move) {
    return side == WHITE ? side_generated_move<WHITE>(candidate, move) : side_generated_move<BLACK>(candidate, move);
}

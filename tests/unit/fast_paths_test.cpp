// The faster forms used at every node against the plain forms they replace,
// on positions reached by random play from varied starts: the piece sets and
// line masks against board[] and the geometry tables, evaluate against the
// plain sums of the attack counters, the legality test after a move against
// is_attacked, and the move picker against a stable sort.
#include <algorithm>
#include <climits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "eval_test_board.h"
#include "search_test_util.h"
#include "eval/eval.h"
#include "eval/phase.h"
#include "movegen/attack.h"
#include "movegen/bitboard.h"
#include "movegen/geometry.h"
#include "search/node_sets.h"
#include "search/ordering.h"
#include "search/quiesce.h"

namespace {

class FastPathsTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        std::memcpy(saved_white_, white_attack_weight, sizeof saved_white_);
        std::memcpy(saved_black_, black_attack_weight, sizeof saved_black_);
        saved_phase_ = game_phase;
    }
    void TearDown() override {
        std::memcpy(white_attack_weight, saved_white_, sizeof saved_white_);
        std::memcpy(black_attack_weight, saved_black_, sizeof saved_black_);
        game_phase = saved_phase_;
    }
    int saved_white_[64];
    int saved_black_[64];
    int saved_phase_ = 0;
};

const std::vector<std::string> start_fens = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/8/8/3QQ3/3qq3/8/8/4K3 w - - 0 1",
};

// Calls check() at every position of a few random games from each start.
template <typename Check>
void for_random_positions(Check check) {
    std::mt19937 random(2024);
    for (const std::string& fen : start_fens) {
        for (int game = 0; game < 4; game++) {
            ASSERT_TRUE(load_fen(fen.c_str())) << fen;
            for (int ply = 0; ply < 60; ply++) {
                check();
                const int count = generate_legal_moves(move_list[0], move_score[0], side_to_move);
                if (count == 0) break;
                make_move(move_list[0][random() % count]);
                side_to_move ^= 1;
            }
        }
    }
}

TEST_F(FastPathsTest, LineMasksHoldTheRaySquares) {
    for (int s = A1; s <= H8; s++) {
        for (int d = 0; d < 8; d++) {
            Bitboard expected = 0;
            for (int i = 1; i <= ray[s][d][0]; i++) expected |= square_bit(ray[s][d][i]);
            EXPECT_EQ(line_masks.squares[s][d], expected) << "square " << s << " direction " << d;
            const int n = ray[s][d][0];
            EXPECT_EQ(line_masks.end[s][d], n == 0 ? s : ray[s][d][n]) << "square " << s << " direction " << d;
        }
    }
}

TEST_F(FastPathsTest, PieceSetsAndLineStopsMatchTheBoard) {
    for_random_positions([] {
        PieceSets fast, plain;
        collect_piece_sets(fast);
        collect_piece_sets_plain(plain);
        for (int s = A1; s <= H8; s++) {
            EXPECT_TRUE(fast.of(board[s]) & square_bit(s)) << "square " << s;
            EXPECT_EQ((fast.occupied >> s) & 1, board[s] != EMPTY ? 1u : 0u) << "square " << s;
        }
        for (int code = -KING; code <= KING; code++) EXPECT_EQ(fast.of(code), plain.of(code)) << "code " << code;
        EXPECT_EQ(fast.occupied, plain.occupied);

        // The stop of every line is where a walk along the ray ends.
        for (int s = A1; s <= H8; s++) {
            for (int d = 0; d < 8; d++) {
                const int* line = ray[s][d];
                int walked = s;
                for (int i = 1; i <= line[0]; i++) {
                    walked = line[i];
                    if (board[walked] != EMPTY) break;
                }
                ASSERT_EQ(line_stop(s, d, fast.occupied), walked) << "square " << s << " direction " << d;
            }
        }
    });
}

// A value that is no piece code (only a corrupted board holds one) is in no
// set but blocks lines, in both forms; large values do not wrap into a code.
TEST_F(FastPathsTest, ValuesOutsideThePieceCodesAreInNoSet) {
    for (int odd : {7, -7, 127, 128, 257, -129, 65536 + 1, -65536 - 1}) {
        place({{E1, KING}, {E8, -KING}});
        board[D4] = odd;
        PieceSets fast, plain;
        collect_piece_sets(fast);
        collect_piece_sets_plain(plain);
        for (int code = -KING; code <= KING; code++) {
            EXPECT_EQ(fast.of(code) & square_bit(D4), 0u) << "value " << odd << " code " << code;
            EXPECT_EQ(fast.of(code), plain.of(code)) << "value " << odd << " code " << code;
        }
        EXPECT_TRUE(fast.occupied & square_bit(D4)) << "value " << odd;
        EXPECT_EQ(fast.occupied, plain.occupied) << "value " << odd;
        board[D4] = EMPTY;
    }
}

TEST_F(FastPathsTest, EvaluateEqualsThePlainSumsWithAnyWeights) {
    std::srand(99);
    init_eval_weights(400);
    for_random_positions([] {
        for (int phase = 0; phase <= 3; phase++) {
            game_phase = phase;
            ASSERT_EQ(evaluate(), eval_test::plain_sum_score()) << "phase " << phase;
        }
    });
}

// Line pieces find their reach from the occupancy of each line: boards of
// line pieces and pawns scattered at random put every kind of blocker on
// every line, edges and short diagonals included.
TEST_F(FastPathsTest, EvaluateEqualsThePlainSumsOnScatteredLinePieces) {
    std::srand(7);
    init_eval_weights(300);
    game_phase = 0;
    std::mt19937 random(77);
    const int codes[] = {BISHOP, ROOK, QUEEN, PAWN, -BISHOP, -ROOK, -QUEEN, -PAWN};
    long long bounds_width = 0;
    for (int trial = 0; trial < 3000; trial++) {
        for (int& square : board) square = EMPTY;
        const int pieces = 1 + static_cast<int>(random() % 24);
        for (int i = 0; i < pieces; i++) board[random() % 64] = codes[random() % 8];
        side_to_move = static_cast<int>(random() % 2);
        const int score = eval_test::plain_sum_score();
        ASSERT_EQ(evaluate(), score) << "trial " << trial;
        // The bounds from the pieces' squares alone hold the score.
        PieceSets sets;
        collect_piece_sets(sets);
        int low, high;
        evaluation_bounds(eval_terms_of(sets), low, high);
        ASSERT_LE(low, score) << "trial " << trial;
        ASSERT_GE(high, score) << "trial " << trial;
        bounds_width += high - low;
    }
    EXPECT_GT(bounds_width, 0);  // the line pieces' control is not fixed by the squares
}

// Weights written directly, not through init_eval_weights, are seen by the
// next evaluation all the same.
TEST_F(FastPathsTest, EvaluateFollowsDirectWritesToTheWeights) {
    ASSERT_TRUE(load_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"));
    init_eval_weights(0);
    game_phase = 0;
    const int before = evaluate();
    EXPECT_EQ(before, eval_test::plain_sum_score());

    for (int& w : white_attack_weight) w += 1;  // every square White attacks counts once more
    EXPECT_EQ(evaluate(), eval_test::plain_sum_score());
    EXPECT_NE(evaluate(), before);

    for (int& w : white_attack_weight) w = 0;
    for (int& w : black_attack_weight) w = 0;
    EXPECT_EQ(evaluate(), eval_test::plain_sum_score());
}

// Every square, both sides: the mask form answers as the line walk does.
TEST_F(FastPathsTest, IsAttackedInAnswersAsIsAttacked) {
    auto check_all_squares = [] {
        PieceSets sets;
        collect_piece_sets(sets);
        for (int side : {WHITE, BLACK})
            for (int s = A1; s <= H8; s++)
                ASSERT_EQ(is_attacked_in(sets, s, side), is_attacked(s, side)) << "side " << side << " square " << s;
    };
    for_random_positions(check_all_squares);
    // Pawns on every rank (edited boards), kings side by side, a crowded board.
    for (const char* fen : {"P6p/pP4Pp/8/3Kk3/8/8/Pp4pP/p6P w - - 0 1", "qqqqkqqq/pppppppp/8/8/8/8/PPPPPPPP/QQQQKQQQ w - - 0 1",
                            "8/8/8/8/8/2nkn3/2NKN3/8 w - - 0 1"}) {
        ASSERT_TRUE(load_fen(fen)) << fen;
        check_all_squares();
    }
}

// Every pseudo-legal move of both sides, check evasions and en passant
// included: the test after the move answers as is_attacked does.
TEST_F(FastPathsTest, AttackedAfterMoveAnswersAsIsAttacked) {
    int moves_tried = 0, illegal_seen = 0;
    for_random_positions([&] {
        for (int side : {WHITE, BLACK}) {
            const int before = is_attacked(king_square[side], side);
            Move* list = move_list[1];
            const int count = generate_moves(list, move_score[1], 0, side);
            for (int i = 0; i < count; i++) {
                make_move(list[i]);
                const int expected = is_attacked(king_square[side], side);
                const int fast = attacked_after_move(list[i], side, before);
                unmake_move();
                ASSERT_EQ(fast, expected) << "side " << side << " move " << int(list[i].from) << "-"
                                          << int(list[i].to) << " flags " << list[i].flags;
                moves_tried++;
                illegal_seen += expected;
            }
        }
    });
    EXPECT_GT(moves_tried, 10000);
    EXPECT_GT(illegal_seen, 100);  // the positions do put kings in danger
}

// Pinned pieces, an en-passant capture that opens the king's rank, a king
// walking along a checking line, and a side without its king on king_square
// (an edited board keeps the old entry).
TEST_F(FastPathsTest, AttackedAfterMoveOnEditedBoards) {
    for (const char* fen : {"4k3/8/8/1b6/8/3N4/8/5K2 w - - 0 1", "8/8/8/K2R3q/8/8/8/7k w - - 0 1",
                            "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "8/8/8/8/k7/8/2p5/1N1K4 w - - 0 1",
                            "8/8/8/KPp4r/8/8/8/7k w - c6 0 1", "7k/8/8/8/r3K3/8/8/8 w - - 0 1"}) {
        ASSERT_TRUE(load_fen(fen)) << fen;
        for (int side : {WHITE, BLACK}) {
            const int before = is_attacked(king_square[side], side);
            const int count = generate_moves(move_list[1], move_score[1], 0, side);
            for (int i = 0; i < count; i++) {
                const Move m = move_list[1][i];
                make_move(m);
                EXPECT_EQ(attacked_after_move(m, side, before), is_attacked(king_square[side], side)) << fen;
                unmake_move();
            }
        }
    }
    // No white king: king_square[WHITE] keeps naming e1 from the first
    // set-up, and a rook stands there in the second.
    place({{E1, KING}, {E8, -KING}});
    place({{E1, ROOK}, {A1, -ROOK}, {E8, -KING}, {H5, -BISHOP}});
    ASSERT_EQ(king_square[WHITE], E1);
    const int before = is_attacked(E1, WHITE);
    const int count = generate_moves(move_list[1], move_score[1], 0, WHITE);
    for (int i = 0; i < count; i++) {
        const Move m = move_list[1][i];
        make_move(m);
        EXPECT_EQ(attacked_after_move(m, WHITE, before), is_attacked(E1, WHITE));
        unmake_move();
    }
}

// The tests made before the move (from the piece sets, with or without the
// checks and pins) and the filter built on them answer as make_move and
// is_attacked do, for every pseudo-legal move of both sides.
void check_tests_before_the_move() {
    PieceSets sets;
    collect_piece_sets(sets);
    for (int side : {WHITE, BLACK}) {
        KingSafety safety;
        find_king_safety(sets, side, safety);
        Move* list = move_list[1];
        const int count = generate_moves(list, move_score[1], 0, side);
        std::vector<Move> legal;
        std::vector<int> legal_scores;
        const int attacked_before = is_attacked(king_square[side], side);
        for (int i = 0; i < count; i++) {
            make_move(list[i]);
            const int expected = is_attacked(king_square[side], side);
            const int after_made = attacked_after_made_move(sets, list[i], side, attacked_before);
            unmake_move();
            ASSERT_EQ(after_made != 0, expected != 0)
                << "side " << side << " move " << int(list[i].from) << "-" << int(list[i].to);
            ASSERT_EQ(attacked_after_move_in(sets, list[i], side), expected)
                << "side " << side << " move " << int(list[i].from) << "-" << int(list[i].to);
            ASSERT_EQ(attacked_after_move_safe(sets, safety, list[i], side), expected)
                << "side " << side << " move " << int(list[i].from) << "-" << int(list[i].to);
            if (!expected) {
                legal.push_back(list[i]);
                legal_scores.push_back(move_score[1][i]);
            }
        }
        const int kept = keep_legal_moves(list, move_score[1], count, side, sets);
        ASSERT_EQ(kept, static_cast<int>(legal.size()));
        for (int i = 0; i < kept; i++) {
            EXPECT_TRUE(same_move(list[i], legal[i])) << "index " << i;
            EXPECT_EQ(move_score[1][i], legal_scores[i]) << "index " << i;
        }

        // The one-pass form, in check or not: the same moves, scores and
        // order, and the full list's count.
        int generated = -1;
        const int evasions = generate_evasions_in(move_list[2], move_score[2], 0, side, sets, &generated);
        EXPECT_EQ(generated, count);
        ASSERT_EQ(evasions, static_cast<int>(legal.size()));
        for (int i = 0; i < evasions; i++) {
            const Move& m = move_list[2][i];
            EXPECT_TRUE(same_move(m, legal[i]) && m.piece == legal[i].piece && m.captured == legal[i].captured &&
                        m.promoted == legal[i].promoted && m.ep_square == legal[i].ep_square)
                << "index " << i;
            EXPECT_EQ(move_score[2][i], legal_scores[i]) << "index " << i;
        }
    }
}

TEST_F(FastPathsTest, TestsBeforeTheMoveAnswerAsMakeAndIsAttacked) {
    for_random_positions(check_tests_before_the_move);
    // Checks of every kind: double check, a pinned piece that could take the
    // checker, en passant out of a pawn's check and into a discovered one,
    // a block between king and queen, castling rights under attack, adjacent
    // kings and pawns on the last ranks.
    for (const char* fen : {"4k3/8/8/8/8/5n2/3PPq2/4K3 w - - 0 1", "4k3/4r3/8/8/1b6/8/3R4/4K3 w - - 0 1",
                            "8/8/8/2k5/3Pp3/8/8/7K b - d3 0 1", "8/8/8/K2pP2q/8/8/8/7k w - d6 0 1",
                            "4k3/8/8/8/q7/8/8/R3K2R w KQ - 0 1", "r3k2r/8/8/8/8/8/8/R3K1R1 b kq - 0 1",
                            "8/8/8/3kK3/8/8/8/8 w - - 0 1", "P3k2P/8/8/8/8/8/8/p3K2p b - - 0 1",
                            "4k3/8/8/8/7b/8/4R3/r3K3 w - - 0 1", "4k3/8/8/8/8/3n4/8/r3K3 w - - 0 1"}) {
        ASSERT_TRUE(load_fen(fen)) << fen;
        check_tests_before_the_move();
    }
    // Edited boards with two kings of one colour: king_square names the last
    // one set up, and a move of either makes it the one named.
    place({{A8, KING}, {B1, KING}, {H8, -KING}, {D5, -ROOK}});
    check_tests_before_the_move();
    place({{A1, KING}, {C1, KING}, {A2, ROOK}, {A8, -KING}, {H1, -KING}, {E5, -BISHOP}});
    check_tests_before_the_move();
    // In check with more moves than a row holds: the first MAX_MOVES of the
    // full list are the ones filtered.
    place({{A1, KING}, {B3, -KNIGHT}, {H5, -KING}, {C1, QUEEN}, {D1, QUEEN}, {G1, QUEEN}, {H1, QUEEN}, {A2, QUEEN},
           {F2, QUEEN}, {H3, QUEEN}, {B4, QUEEN}, {H4, QUEEN}, {B5, QUEEN}, {E5, QUEEN}, {C6, QUEEN}, {H6, QUEEN},
           {A7, QUEEN}, {F7, QUEEN}, {H7, QUEEN}, {C8, QUEEN}, {D8, QUEEN}, {G8, QUEEN}});
    ASSERT_EQ(generate_moves(move_list[1], move_score[1], 0, WHITE), MAX_MOVES);
    check_tests_before_the_move();
}

// The capture generator's list is the full list's captures and promotions,
// in the same order, with the same records; with given sets both generators
// give what they give without, and the unscored one the same moves.
TEST_F(FastPathsTest, CaptureListIsTheFullListsTacticalPart) {
    int captures_seen = 0;
    for_random_positions([&] {
        PieceSets sets;
        collect_piece_sets(sets);
        for (int side : {WHITE, BLACK}) {
            const int all = generate_moves(move_list[1], move_score[1], 0, side);
            ASSERT_EQ(generate_moves_in(move_list[4], move_score[4], 0, side, sets), all);
            ASSERT_EQ(generate_unscored_moves(move_list[5], side), all);
            for (int i = 0; i < all; i++) {
                ASSERT_EQ(move_bits(move_list[4][i]), move_bits(move_list[1][i])) << "index " << i;
                ASSERT_EQ(move_score[4][i], move_score[1][i]) << "index " << i;
                ASSERT_EQ(move_bits(move_list[5][i]), move_bits(move_list[1][i])) << "index " << i;
            }
            std::vector<Move> expected;
            for (int i = 0; i < all; i++)
                if (move_list[1][i].flags & (MOVE_CAPTURE | MOVE_PROMOTION_MASK)) expected.push_back(move_list[1][i]);
            const int plain = generate_captures(move_list[2], move_score[2], side);
            const int given = generate_captures_in(move_list[3], move_score[3], side, sets);
            ASSERT_EQ(plain, static_cast<int>(expected.size()));
            ASSERT_EQ(given, plain);
            for (int i = 0; i < plain; i++) {
                ASSERT_EQ(move_bits(move_list[2][i]), move_bits(expected[i])) << "index " << i;
                ASSERT_EQ(move_bits(move_list[3][i]), move_bits(move_list[2][i])) << "index " << i;
                ASSERT_EQ(move_score[3][i], move_score[2][i]) << "index " << i;
            }
            captures_seen += plain;
        }
    });
    EXPECT_GT(captures_seen, 1000);
}

// The sets brought up to date over the squares a move writes are the sets
// collected after it, for every pseudo-legal move (castling, en passant and
// promotions included).
// So are the sets and piece terms the searches hand down to a child, and the
// evaluation from them is evaluate's.
TEST_F(FastPathsTest, UpdatedSetsAreTheSetsCollectedAfterTheMove) {
    std::srand(5);
    init_eval_weights(200);
    refresh_eval_tables();
    game_phase = 2;
    int moves_tried = 0;
    auto check = [&] {
        PieceSets before_move;
        collect_piece_sets(before_move);
        node_sets_ready[0] = false;
        sets_of_node(0);
        const EvalTerms collected_terms = eval_terms_of(before_move);
        ASSERT_EQ(node_eval_terms[0].pieces, collected_terms.pieces);
        for (int side : {WHITE, BLACK}) {
            const int count = generate_moves(move_list[1], move_score[1], 0, side);
            for (int i = 0; i < count; i++) {
                const Move m = move_list[1][i];
                const WrittenSquares written = squares_written_by(m);
                int before[4];
                for (int k = 0; k < written.count; k++) before[k] = board[written.square[k]];
                make_move(m);
                PieceSets updated = before_move, collected;
                update_piece_sets(updated, written, before);
                collect_piece_sets(collected);
                hand_down_sets(0, written, before);
                node_sets_ready[1] = false;
                const EvalTerms handed = node_eval_terms[1];
                const EvalTerms expected = eval_terms_of(collected);
                const int handed_score = evaluate_with_terms(node_sets[1], handed);
                const int score = evaluate();
                int low, high;
                evaluation_bounds(handed, low, high);
                unmake_move();
                ASSERT_EQ(handed.pieces, expected.pieces) << "flags " << m.flags;
                ASSERT_EQ(handed.lines_low, expected.lines_low) << "flags " << m.flags;
                ASSERT_EQ(handed.lines_high, expected.lines_high) << "flags " << m.flags;
                ASSERT_EQ(handed_score, score) << "flags " << m.flags;
                ASSERT_LE(low, score) << "flags " << m.flags;
                ASSERT_GE(high, score) << "flags " << m.flags;
                for (int code = -KING; code <= KING; code++)
                    ASSERT_EQ(node_sets[1].of(code), collected.of(code)) << "code " << code << " flags " << m.flags;
                for (int code = -KING; code <= KING; code++)
                    ASSERT_EQ(updated.of(code), collected.of(code)) << "code " << code << " flags " << m.flags;
                ASSERT_EQ(updated.occupied, collected.occupied) << "flags " << m.flags;
                moves_tried++;
            }
        }
    };
    for_random_positions(check);
    for (const char* fen : {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "8/8/8/KPp4r/8/8/8/7k w - c6 0 1",
                            "1n2k3/P7/8/8/8/8/7p/4K1N1 b - - 0 1"}) {
        ASSERT_TRUE(load_fen(fen)) << fen;
        check();
    }
    EXPECT_GT(moves_tried, 10000);
}

// The picker returns the indices in the order of a stable sort by falling
// score, whatever the scores (ties, negative ones, a single move).
TEST_F(FastPathsTest, PickerFollowsAStableSortByScore) {
    std::mt19937 random(7);
    for (int round = 0; round < 500; round++) {
        const int count = 1 + static_cast<int>(random() % MAX_MOVES);
        std::vector<int> scores(count);
        const int spread = round % 3 == 0 ? 3 : 2000000;  // many ties, or few
        for (int& v : scores) v = static_cast<int>(random() % (2 * spread)) - spread;
        if (round % 7 == 0) scores[random() % count] = INT_MIN + 1;
        if (round % 11 == 0) scores[random() % count] = INT_MAX;

        std::vector<int> expected(count);
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return scores[a] > scores[b]; });

        std::vector<int> working = scores;
        for (int n = 0; n < count; n++) ASSERT_EQ(pick_best_move(working.data(), count), expected[n]) << "round " << round;

        // The searches' picker: lazy picks first, then the sorted rest.
        working = scores;
        MovePicker picker(working.data(), count);
        for (int n = 0; n < count; n++) ASSERT_EQ(picker.next(), expected[n]) << "round " << round << " pick " << n;
    }
}

// The searches with a quiet input and the weights put back afterwards.
class FastSearchTest : public search_test::SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        std::memcpy(saved_white_, white_attack_weight, sizeof saved_white_);
        std::memcpy(saved_black_, black_attack_weight, sizeof saved_black_);
    }
    void TearDown() override {
        std::memcpy(white_attack_weight, saved_white_, sizeof saved_white_);
        std::memcpy(black_attack_weight, saved_black_, sizeof saved_black_);
        SearchTest::TearDown();
    }
    int saved_white_[64];
    int saved_black_[64];
};

// A search started after a direct write to the weights evaluates with them:
// the node that starts the tree refreshes the evaluation's tables. Each
// search is compared with the same search run after evaluate() has
// refreshed the tables for sure, on cleared tables.
TEST_F(FastSearchTest, SearchesSeeDirectWritesToTheWeights) {
    const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    auto fresh_start = [&] {
        dev_init(search_test::TEST_HASH_BYTES);
        load(fen);
    };
    int bump = 0;
    for (int depth : {0, 1, 2}) {
        fresh_start();
        init_eval_weights(0);
        quiescence(-INF_SCORE, INF_SCORE);  // the tables now hold the ordinary weights
        bump++;
        for (int& w : white_attack_weight) w += 2 * bump;
        for (int& w : black_attack_weight) w += bump;
        const int searched = depth == 0 ? quiescence(-INF_SCORE, INF_SCORE) : search(-INF_SCORE, INF_SCORE, depth);

        fresh_start();
        evaluate();
        const int expected = depth == 0 ? quiescence(-INF_SCORE, INF_SCORE) : search(-INF_SCORE, INF_SCORE, depth);
        EXPECT_EQ(searched, expected) << "depth " << depth;
    }
}

// Handed-down sets are marked only while the parent's call runs: after a
// search nothing is left marked, so a node started directly collects its own.
TEST_F(FastSearchTest, NoHandedDownSetsOutliveTheSearch) {
    load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    init_eval_weights(0);
    quiescence(-INF_SCORE, INF_SCORE);
    for (int p = 0; p < MAX_PLY; p++) ASSERT_FALSE(node_sets_ready[p]) << "ply " << p;
    search(-INF_SCORE, INF_SCORE, 3);
    for (int p = 0; p < MAX_PLY; p++) EXPECT_FALSE(node_sets_ready[p]) << "ply " << p;
}

}  // namespace

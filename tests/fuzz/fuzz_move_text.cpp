// SPDX-License-Identifier: GPL-3.0-or-later
// Move parsing of arbitrary text in a set of positions.
//
// The first byte of the input picks the position, the rest is the text given
// to parse_move. A parsed move must be one of the generated legal moves, and
// making and unmaking it must restore the position exactly (board, king
// squares, castle words, game ply, history). A rejected text must leave the
// position as it was. The move's own coordinate text must parse back to it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "board/notation.h"
#include "driver/engine.h"
#include "driver/options.h"
#include "fuzz_check.h"

namespace {

struct Sample {
    const char* ranks;  // 64 characters from a8 to h1, rank 8 first: PNBRQK White, pnbrqk Black, "." empty
    int side;           // side to move after the moves below
    const char* moves;  // coordinate moves played from the placement (blank-separated), for en passant
};

// White to move unless said otherwise.
const Sample POSITIONS[] = {
    // The start position, both sides to move.
    {"rnbqkbnr" "pppppppp" "........" "........" "........" "........" "PPPPPPPP" "RNBQKBNR", WHITE, ""},
    {"rnbqkbnr" "pppppppp" "........" "........" "........" "........" "PPPPPPPP" "RNBQKBNR", BLACK, "e2e4"},
    // Promotions, quiet and capturing, for both sides.
    {"r.n.k..r" ".P..P.P." "........" "........" "........" "........" ".p.p..p." "R.N.K..R", WHITE, ""},
    {"r.n.k..r" ".P..P.P." "........" "........" "........" "........" ".p.p..p." "R.N.K..R", BLACK, ""},
    // En passant available to White (exd6) and then to Black (after c2c4: dxc3).
    {"rnbqkbnr" "pppppppp" "........" "........" "........" "........" "PPPPPPPP" "RNBQKBNR", WHITE,
     "e2e4 a7a6 e4e5 d7d5"},
    {"rnbqkbnr" "pppppppp" "........" "........" "........" "........" "PPPPPPPP" "RNBQKBNR", BLACK,
     "e2e4 d7d5 e4e5 d5d4 c2c4"},
    // Castling both ways for both sides, with knights able to reach the same squares.
    {"r...k..r" "pppppppp" "........" "........" "........" ".N...N.." "PPPPPPPP" "R...K..R", WHITE, ""},
    {"r...k..r" "pppppppp" ".n...n.." "........" "........" "........" "PPPPPPPP" "R...K..R", BLACK, ""},
    // An edited position with nine queens a side: more moves than a row holds.
    {"qqqqqqqq" "...q...k" "........" "........" "........" "........" "K...Q..." "QQQQQQQQ", WHITE, ""},
    {"qqqqqqqq" "...q...k" "........" "........" "........" "........" "K...Q..." "QQQQQQQQ", BLACK, ""},
    // Kings missing; kings doubled; pawns on their own first and last ranks.
    {"........" "...q...." "........" "..n....." "........" "...N...." "....Q..." "R......R", WHITE, ""},
    {"k......k" "pp....pp" "........" "........" "........" "........" "PP....PP" "K..K...K", BLACK, ""},
    {"P..pk..p" "........" "........" "........" "........" "........" "........" "p..PK..P", WHITE, ""},
    {"P..pk..p" "........" "........" "........" "........" "........" "........" "p..PK..P", BLACK, ""},
    // The side to move can take the opponent's king.
    {"....k..." "........" "........" "........" "........" "........" "........" "....R..K", WHITE, ""},
    {"....k..." "........" "........" "........" "........" "........" "........" "....R..K", BLACK, ""},
};
constexpr int POSITION_COUNT = sizeof POSITIONS / sizeof POSITIONS[0];

int piece_of_char(char c) {
    switch (c) {
        case 'P': return PAWN;
        case 'N': return KNIGHT;
        case 'B': return BISHOP;
        case 'R': return ROOK;
        case 'Q': return QUEEN;
        case 'K': return KING;
        case 'p': return -PAWN;
        case 'n': return -KNIGHT;
        case 'b': return -BISHOP;
        case 'r': return -ROOK;
        case 'q': return -QUEEN;
        case 'k': return -KING;
        default: return EMPTY;
    }
}

void set_up(const Sample& p) {
    for (int i = 0; i < 64; i++) pos.board[(7 - i / 8) * 8 + i % 8] = piece_of_char(p.ranks[i]);
    // A stale king square from the last input must not leak into this one.
    pos.king_square[WHITE] = E1;
    pos.king_square[BLACK] = E8;
    setup_position();
    int moves = 0;
    for (const char* m = p.moves; *m != '\0'; m++) moves += *m != ' ' && (m == p.moves || m[-1] == ' ');
    pos.side_to_move = p.side ^ (moves & 1);
    const char* m = p.moves;
    while (*m != '\0') {
        if (*m == ' ') {
            m++;
            continue;
        }
        char text[5] = {m[0], m[1], m[2], m[3], '\0'};
        Move move{};
        if (!parse_move(text, &move)) std::abort();  // the table above is wrong
        make_move(move);
        m += 4;
    }
}

struct Snapshot {
    int squares[64];
    int kings[2];
    int ply;
    int side;
    int castle[HISTORY_SIZE];
    Move history[HISTORY_SIZE];

    void take() {
        std::memcpy(squares, pos.board, sizeof squares);
        kings[0] = pos.king_square[0];
        kings[1] = pos.king_square[1];
        ply = pos.game_ply;
        side = pos.side_to_move;
        std::memcpy(castle, pos.castle_word, sizeof(int) * (ply + 1));
        std::memcpy(history, &pos.move_history[0], sizeof(Move) * ply);
    }
    bool same() const {
        return std::memcmp(squares, pos.board, sizeof squares) == 0 && kings[0] == pos.king_square[0] &&
               kings[1] == pos.king_square[1] && ply == pos.game_ply && side == pos.side_to_move &&
               std::memcmp(castle, pos.castle_word, sizeof(int) * (ply + 1)) == 0 &&
               std::memcmp(history, &pos.move_history[0], sizeof(Move) * ply) == 0;
    }
};

Snapshot before;

// What making m must do to its squares.
void check_made(Move m) {
    FUZZ_CHECK(pos.board[m.from] == EMPTY || (m.flags & MOVE_CASTLE_MASK) != 0);
    const int arrived = (m.flags & MOVE_PROMOTION_MASK) ? m.promoted : m.piece;
    FUZZ_CHECK(pos.board[m.to] == arrived);
    if (m.flags & MOVE_EN_PASSANT) FUZZ_CHECK(pos.board[m.ep_square] == EMPTY);
    FUZZ_CHECK(pos.game_ply == before.ply + 1);
    FUZZ_CHECK(fuzz::identical(pos.move_history[pos.game_ply - 1], m));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The board print and other output are of no interest here.
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
    char arg0[] = "velmarch", arg1[] = "-h", arg2[] = "98304";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    parse_options(3, argv);
    if (!init_engine()) std::abort();
    new_game();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    set_up(POSITIONS[data[0] % POSITION_COUNT]);
    // The text as its own allocation, so a read past its end is seen.
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');

    before.take();
    Move m{};
    const int parsed = parse_move(text.data(), &m);
    if (!parsed) {
        FUZZ_CHECK(before.same());
        return 0;
    }
    FUZZ_CHECK(parsed == 1);
    FUZZ_CHECK(before.same());
    FUZZ_CHECK(fuzz::is_generated_legal_move(m, pos.side_to_move));

    make_move(m);
    check_made(m);
    unmake_move();
    FUZZ_CHECK(before.same());

    // The coordinate text of the move names it again; the algebraic text
    // (no disambiguation) names a legal move of the same piece to the same square.
    char coord[8];
    FUZZ_CHECK(format_move_coord(coord, m) == 1);
    FUZZ_CHECK(std::strlen(coord) == 5);
    Move again{};
    FUZZ_CHECK(parse_move(coord, &again) == 1);
    FUZZ_CHECK(fuzz::identical(again, m));

    char san[8];
    FUZZ_CHECK(format_move_san(san, m) == 1);
    FUZZ_CHECK(std::strlen(san) < sizeof san);
    Move named{};
    FUZZ_CHECK(parse_move(san, &named) == 1);
    FUZZ_CHECK(named.to == m.to && named.piece == m.piece);
    FUZZ_CHECK(before.same());
    return 0;
}

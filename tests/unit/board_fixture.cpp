// SPDX-License-Identifier: GPL-3.0-or-later
// The board fixture's writer of boards that no loader takes.
#include "board_fixture.h"

#include <cctype>
#include <cstring>

// Writes the placement of a FEN onto pos.board in the text's own order, a8 to h1, with no check on
// kings or pawns, and lets setup_position() derive the rest from the squares.
void BoardFixture::place_fen(const char* fen) {
    for (int& sq : pos.board) sq = EMPTY;
    const char* p = fen;
    for (int rank = 7, file = 0; *p != '\0' && *p != ' '; p++) {
        if (*p == '/') {
            rank--;
            file = 0;
        } else if (*p >= '1' && *p <= '8') {
            file += *p - '0';
        } else {
            const char* letters = "pnbrqk";
            const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
            const char* found = std::strchr(letters, lower);
            ASSERT_NE(found, nullptr) << fen;
            ASSERT_TRUE(rank >= 0 && file < 8) << fen;
            const int type = static_cast<int>(found - letters) + 1;
            // 'n' is index 1, so type 2, stored as -2; 'N' is stored as 2.
            pos.board[rank * 8 + file++] = lower == *p ? -type : type;
        }
    }
    pos.side_to_move = p[0] == ' ' && p[1] == 'b' ? BLACK : WHITE;
    setup_position();
    // Must follow setup_position(), which sets this word from the placement.
    pos.castle_word[0] = NO_CASTLE_WHITE | NO_CASTLE_BLACK;
    game_position_changed();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// velmarch-dev eval FEN: the static score (side to move's view) and the game
// phase of one position, with the base weights and no random bumps.
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/fen.h"
#include "eval/eval.h"
#include "eval/phase.h"
#include "tools/dev.h"

// The FEN may be given as one quoted argument or as its fields in separate
// arguments; they are joined with single blanks.
int dev_eval(int argc, char** argv) {
    if (argc < 1) {
        std::fprintf(stderr, "usage: velmarch-dev eval FEN\n");
        return 2;
    }
    char fen[512];
    size_t length = 0;
    for (int i = 0; i < argc; i++) {
        size_t part = std::strlen(argv[i]);
        size_t needed = part + (i > 0 ? 1 : 0);
        if (length + needed >= sizeof fen) {
            std::fprintf(stderr, "velmarch-dev eval: FEN too long (at most %zu characters)\n",
                         sizeof fen - 1);
            return 2;
        }
        if (i > 0) fen[length++] = ' ';
        std::memcpy(fen + length, argv[i], part);
        length += part;
    }
    fen[length] = '\0';

    build_eval_tables();  // the evaluation needs no hash table
    if (!load_fen(fen)) {
        std::fprintf(stderr, "velmarch-dev eval: malformed FEN: %s\n", fen);
        return 2;
    }
    init_eval_weights(0);
    evaluation.game_phase = detect_phase();
    std::printf("score %d phase %d\n", evaluate(), evaluation.game_phase);
    return 0;
}

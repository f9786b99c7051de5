#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a large PGN file of distinct games for measuring book building
// (velmarch-book against polyglot make-book). The games are legal chess played
// by a seeded random policy that prefers captures, checks and promotions, so
// they run to mates, draws and long endings, and almost every line of 20
// half-moves is distinct: the worst case for the book builder's memory. One
// game in 500 is broken on purpose (an ambiguous move, an illegal move, a
// promotion without a piece, an unclosed comment), so that the broken-game
// messages are part of the comparison; polyglot stops at the first broken
// game, so give it the file written with "clean", which leaves them out.
// chess.js writes some 150 games a second: run several seeds at once and
// concatenate the files.
//
//   npm install chess.js@1.4.0        (in any directory on NODE_PATH, or here)
//   node tools/make_book_pgn.js GAMES SEED [clean] > games.pgn
const { Chess } = require("chess.js");

const games = Number(process.argv[2] || 20000);
let seed = Number(process.argv[3] || 1) >>> 0;
const clean = process.argv[4] === "clean";
const MAX_PLIES = 160;

// xorshift32: the same file for the same seed.
function rand() {
    seed ^= seed << 13;
    seed >>>= 0;
    seed ^= seed >>> 17;
    seed ^= seed << 5;
    seed >>>= 0;
    return seed / 4294967296;
}

function pick(moves) {
    let total = 0;
    const weights = moves.map((m) => {
        let w = 1;
        if (m.captured) w += 3;
        if (m.san.endsWith("+") || m.san.endsWith("#")) w += 2;
        if (m.promotion) w += 4;
        total += w;
        return w;
    });
    let r = rand() * total;
    for (let i = 0; i < moves.length; i++) {
        r -= weights[i];
        if (r < 0) return moves[i];
    }
    return moves[moves.length - 1];
}

function playGame() {
    const chess = new Chess();
    const sans = [];
    while (sans.length < MAX_PLIES) {
        const moves = chess.moves({ verbose: true });
        if (moves.length === 0) break;
        const m = pick(moves);
        chess.move(m.san);
        sans.push(m.san);
        if (sans.length % 8 === 0 && chess.isInsufficientMaterial()) break;
    }
    let result;
    if (chess.isCheckmate()) result = chess.turn() === "w" ? "0-1" : "1-0";
    else if (chess.isStalemate() || chess.isInsufficientMaterial()) result = "1/2-1/2";
    else result = ["1-0", "0-1", "1/2-1/2", "*"][Math.floor(rand() * 4)];
    return { sans, result };
}

function moveText(sans) {
    const parts = [];
    sans.forEach((s, i) => {
        if (i % 2 === 0) parts.push(`${i / 2 + 1}.`);
        parts.push(s);
    });
    return parts;
}

const out = [];
const flush = () => {
    process.stdout.write(out.join(""));
    out.length = 0;
};
for (let n = 1; n <= games; n++) {
    const { sans, result } = playGame();
    const parts = moveText(sans);
    if (n % 500 === 0 && clean) continue;
    if (n % 500 === 0) {
        const kind = (n / 500) % 4;
        if (kind === 0) parts.splice(Math.min(parts.length, 6), 0, "Nd2");  // not legal or ambiguous
        if (kind === 1) parts.splice(Math.min(parts.length, 4), 0, "{never closed");
        if (kind === 2) parts.splice(Math.min(parts.length, 3), 0, "e8");
        if (kind === 3) parts.splice(Math.min(parts.length, 5), 0, "Qz9");
    }
    const tags =
        `[Event "Book test ${n}"]\n[Site "?"]\n[Date "2026.12.25"]\n[Round "${n}"]\n` +
        `[White "Random A"]\n[Black "Random B"]\n[Result "${result}"]\n\n`;
    const lines = [];
    let line = "";
    for (const p of parts.concat([result])) {
        if (line.length + p.length + 1 > 79) {
            lines.push(line);
            line = p;
        } else {
            line = line ? `${line} ${p}` : p;
        }
    }
    lines.push(line);
    out.push(tags + lines.join("\n") + "\n\n");
    if (out.length >= 200) flush();
}
flush();

// SPDX-License-Identifier: GPL-3.0-or-later
// The built page (web/dist) in headless Chromium, served by a plain static
// server without cross-origin isolation headers. Screenshots go to
// web/test-output/.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';
import { serve } from './server.mjs';
import { launch } from './browser.mjs';

const DIST = fileURLToPath(new URL('../dist/', import.meta.url));
const OUTPUT = fileURLToPath(new URL('../test-output/', import.meta.url));

let server;
let browser;

before(async () => {
  assert.ok(fs.existsSync(DIST + 'index.html'), 'build the page first: npm run build');
  fs.mkdirSync(OUTPUT, { recursive: true });
  server = await serve(DIST);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function openPage(viewport = { width: 1200, height: 900 }, query = '') {
  const page = await browser.newPage({ viewport });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url + query);
  await page.waitForSelector('body[data-engine=ready]', { timeout: 15000 });
  page.errors = errors;
  return page;
}

const text = (page, selector) => page.locator(selector).textContent();
const pageFen = (page) => text(page, '#fen-now');

// Clicks the centre of a square ("e2") of the board as it is oriented.
async function clickSquare(page, square) {
  const box = await page.locator('#board').boundingBox();
  const flipped = (await page.locator('#board .cg-wrap, #board.cg-wrap').first().getAttribute('class')).includes('orientation-black');
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]) - 1;
  const column = flipped ? 7 - file : file;
  const row = flipped ? rank : 7 - rank;
  await page.mouse.click(box.x + ((column + 0.5) * box.width) / 8, box.y + ((row + 0.5) * box.height) / 8);
}

// Plays a move by clicking its two squares (and the piece of a promotion).
async function clickMove(page, move) {
  await clickSquare(page, move.from);
  await clickSquare(page, move.to);
  if (move.promotion) await page.locator(`#promotion button[data-piece=${move.promotion}]`).click();
}

async function setUp(page, fen) {
  await page.fill('#fen-input', fen);
  await page.click('#fen-form button[type=submit]');
}

// The person's choice in the test game: the move that keeps the most
// material after the engine's best capture in reply (never one after which
// the engine mates at once), ties broken by a shuffle (seeded, so a failure
// can be repeated).
function chooseMove(fen, random) {
  const value = { p: 1, n: 3, b: 3, r: 5, q: 9, k: 0 };
  const moves = new Chess(fen).moves({ verbose: true });
  for (let i = moves.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [moves[i], moves[j]] = [moves[j], moves[i]];
  }
  let best = null;
  let bestScore = -Infinity;
  for (const m of moves) {
    const after = new Chess(fen);
    after.move(m);
    let score = value[m.captured] || 0;
    if (m.promotion) score += value[m.promotion] - 1;
    let worst = 0;
    for (const reply of after.moves({ verbose: true })) {
      const mated = new Chess(after.fen());
      mated.move(reply);
      if (mated.isCheckmate()) {
        worst = 100;
        break;
      }
      worst = Math.max(worst, value[reply.captured] || 0);
    }
    score -= worst;
    if (score > bestScore) {
      bestScore = score;
      best = m;
    }
  }
  return best;
}

function seededRandom(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

// The Worker on its own in the page's origin, each build: the native node
// count, and isready and stop seen during go infinite.
for (const build of ['jspi', 'asyncify']) {
  test(`the Worker script in Chromium (${build} build)`, { timeout: 120000 }, async () => {
    const page = await browser.newPage();
    await page.goto(server.url + 'index.html');
    const result = await page.evaluate(async (url) => {
      const worker = new Worker(url);
      const lines = [];
      let waiting = null;
      worker.onmessage = (event) => {
        lines.push(String(event.data));
        if (waiting && waiting.pattern.test(String(event.data))) waiting.resolve(performance.now());
      };
      const next = (line, pattern) =>
        new Promise((resolve) => {
          waiting = { pattern, resolve };
          if (line) worker.postMessage(line);
        });
      await next('uci', /^uciok$/);
      worker.postMessage('position startpos');
      await next('go depth 5', /^bestmove/);
      const depth5 = lines.filter((l) => l.startsWith('info depth 5 ')).at(-1);
      const best = lines.at(-1);
      worker.postMessage('go infinite');
      await next(null, /^info depth 8 /);
      let sent = performance.now();
      const ready = (await next('isready', /^readyok$/)) - sent;
      sent = performance.now();
      const stopped = (await next('stop', /^bestmove/)) - sent;
      worker.terminate();
      return { depth5, best, ready, stopped, crossOriginIsolated: self.crossOriginIsolated };
    }, `velmarch.js?${build}`);
    assert.match(result.depth5, / nodes 13206 /);
    assert.equal(result.best, 'bestmove d2d4');
    assert.ok(result.ready < 100, `readyok ${result.ready.toFixed(1)} ms after isready`);
    assert.ok(result.stopped < 100, `bestmove ${result.stopped.toFixed(1)} ms after stop`);
    assert.equal(result.crossOriginIsolated, false);
    await page.close();
  });
}

test('the page loads and the engine answers', { timeout: 120000 }, async () => {
  const page = await openPage();
  assert.match(await text(page, '#engine-state'), /ready/);
  assert.match(await text(page, '#status'), /Your move/);
  // No isolation: the engine runs without SharedArrayBuffer.
  assert.equal(await page.evaluate(() => self.crossOriginIsolated), false);
  await page.screenshot({ path: OUTPUT + 'start.png' });
  assert.deepEqual(page.errors, []);
  await page.close();
});

// One game of at least 20 moves by the person (the engine answering each),
// or fewer when the game ends first; returns the moves played.
async function playGame(page, seed) {
  await page.selectOption('#depth', '2');
  await page.fill('#move-time', '0.2');
  let played = 0;
  let thinkingChecked = false;
  const random = seededRandom(seed);
  while (played < 20) {
    const fen = await pageFen(page);
    const replay = new Chess(fen);
    if (replay.isGameOver()) break;
    const move = chooseMove(fen, random);
    const plies = Number(await page.locator('body').getAttribute('data-plies'));
    // One answer at full strength, 1 s, for the thinking panel's check.
    const fullAnswer = played === 9;
    if (fullAnswer) {
      await page.selectOption('#depth', '0');
      await page.fill('#move-time', '1');
    }
    await clickMove(page, move);
    replay.move(move);
    // The page took the move as clicked.
    await page.waitForFunction((n) => Number(document.body.dataset.plies) >= n, plies + 1);
    played++;
    if (replay.isGameOver()) break;
    // The engine's answer comes back as a legal move.
    await page.waitForFunction((n) => Number(document.body.dataset.plies) >= n, plies + 2, { timeout: 20000 });
    const answered = new Chess(await pageFen(page));
    const legal = replay.moves({ verbose: true }).some((m) => {
      const trial = new Chess(replay.fen());
      trial.move(m);
      return trial.fen() === answered.fen();
    });
    assert.ok(legal, `the engine's answer to ${move.san} is a legal move`);
    assert.doesNotMatch(await text(page, '#status'), /not a legal move/);

    if (fullAnswer) {
      // The thinking panel of that answer: a speed and a line in SAN that
      // is legal from the position the engine searched.
      const nps = Number((await text(page, '#think-nps')).replace(/,/g, ''));
      const pv = await text(page, '#think-pv');
      assert.ok(nps > 0, `nodes per second shown: ${nps}`);
      const line = pv.split(/\s+/).filter((w) => w && !/^\d+(\.|…)$/.test(w));
      assert.ok(line.length > 0, `a line is shown: "${pv}"`);
      const check = new Chess(replay.fen());
      for (const san of line) assert.ok(check.move(san), `${san} of "${pv}" is legal`);
      await page.waitForTimeout(300); // the piece's slide ends
      await page.screenshot({ path: OUTPUT + 'game-in-progress.png' });
      thinkingChecked = true;
      await page.selectOption('#depth', '2');
      await page.fill('#move-time', '0.2');
    }
  }
  return { played, thinkingChecked };
}

test('a game of 20 moves played by clicking squares, with no illegal move', { timeout: 120000 }, async () => {
  const page = await openPage();
  // The engine may win before the 20th move: then a new game, another seed.
  let game;
  for (const seed of [27, 28, 29]) {
    game = await playGame(page, seed);
    if (game.played >= 20) break;
    await page.click('#new-game');
  }
  assert.ok(game.played >= 20, `${game.played} moves were played`);
  assert.ok(game.thinkingChecked);

  // The exported PGN replays in chess.js to the page's position.
  await page.click('#pgn-export');
  const pgn = await page.locator('#pgn').inputValue();
  const replayed = new Chess();
  replayed.loadPgn(pgn);
  assert.equal(replayed.fen(), await pageFen(page));
  assert.ok(replayed.history().length >= 39, `${replayed.history().length} plies in the PGN`);
  assert.match(pgn, /\[White "Player"\]/);
  assert.match(pgn, /\[Black "Velmarch"\]/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

for (const build of ['jspi', 'asyncify']) {
test(`analysis shows the thinking, and stop gives a move within 100 ms (${build} build)`, { timeout: 120000 }, async () => {
  const page = await openPage(undefined, `?engine=${build}`);
  await page.selectOption('#mode', 'analyse');
  await setUp(page, 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3');
  const fen = await pageFen(page);
  await page.click('#analyse-start');
  await page.waitForFunction(() => Number(document.getElementById('think-nodes').textContent.replace(/,/g, '')) > 100000);
  await page.waitForTimeout(500);
  const nps = Number((await text(page, '#think-nps')).replace(/,/g, ''));
  assert.ok(nps > 0, `nodes per second shown: ${nps}`);
  const pv = (await text(page, '#think-pv')).split(/\s+/).filter((w) => w && !/^\d+(\.|…)$/.test(w));
  assert.ok(pv.length >= 2, `a line of the analysis: ${pv.join(' ')}`);
  const check = new Chess(fen);
  for (const san of pv) assert.ok(check.move(san), `${san} is legal`);
  await page.screenshot({ path: OUTPUT + `analysis-${build}.png` });

  // Stop, timed in the page from the click to the best move on it.
  const elapsed = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const best = document.getElementById('analysis-best');
        const start = performance.now();
        new MutationObserver(() => {
          if (best.textContent.startsWith('Best move')) resolve(performance.now() - start);
        }).observe(best, { childList: true, characterData: true, subtree: true });
        document.getElementById('analyse-stop').click();
      }),
  );
  assert.ok(elapsed < 100, `stop answered in ${elapsed.toFixed(1)} ms`);
  const best = (await text(page, '#analysis-best')).replace(/^Best move: /, '').split(' (')[0].replace(/^\d+(\.|…) /, '');
  assert.ok(new Chess(fen).move(best), `the best move ${best} is legal`);
  assert.equal(await pageFen(page), fen, 'analysis leaves the position');
  assert.deepEqual(page.errors, []);
  await page.close();
});
}

test('a bad FEN shows its message and leaves the game as it was', { timeout: 120000 }, async () => {
  const page = await openPage();
  await clickMove(page, { from: 'e2', to: 'e4' });
  await page.waitForFunction(() => Number(document.body.dataset.plies) >= 2, null, { timeout: 20000 });
  const fen = await pageFen(page);
  const moves = await text(page, '#moves');
  const bad = [
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1', /Bad FEN/],
    ['not a position', /Bad FEN/],
    ['4k3/8/8/8/8/8/8/4K2R w K - 0 1 extra', /Bad FEN/],
    ['4k3/8/8/8/8/8/4R3/4K3 w - - 0 1', /side not to move is in check/],
    ['8/8/8/8/8/8/8/4K3 w - - 0 1', /Bad FEN/],
  ];
  for (const [text_, message] of bad) {
    await setUp(page, text_);
    assert.match(await text(page, '#fen-error'), message, `message for "${text_}"`);
    assert.match(await text(page, '#fen-error'), /unchanged/);
    assert.equal(await pageFen(page), fen);
    assert.equal(await text(page, '#moves'), moves);
  }
  await page.screenshot({ path: OUTPUT + 'bad-fen.png' });
  // A good FEN clears the message.
  await setUp(page, '4k3/8/8/8/8/8/8/4K2R w K - 0 1');
  assert.equal(await text(page, '#fen-error'), '');
  assert.equal(await pageFen(page), '4k3/8/8/8/8/8/8/4K2R w K - 0 1');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a mate ends the game on the page; a promotion asks for its piece', { timeout: 120000 }, async () => {
  const page = await openPage();
  // White mates with Qh5xf7.
  await setUp(page, 'r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4');
  await clickMove(page, { from: 'h5', to: 'f7' });
  await page.waitForSelector('body[data-over=yes]');
  assert.match(await text(page, '#status'), /Checkmate: White wins/);
  await page.waitForTimeout(300);
  await page.screenshot({ path: OUTPUT + 'mate.png' });
  await page.click('#pgn-export');
  assert.match(await page.locator('#pgn').inputValue(), /Qxf7# 1-0/);
  // The engine does not move after the end.
  await page.waitForTimeout(300);
  assert.equal(await page.locator('body').getAttribute('data-plies'), '1');

  // The engine mates: after a2a3 it plays Rb1#.
  await setUp(page, '1r4k1/5ppp/8/8/8/8/P4PPP/6K1 w - - 0 1');
  await clickMove(page, { from: 'a2', to: 'a3' });
  await page.waitForSelector('body[data-over=yes]', { timeout: 20000 });
  assert.match(await text(page, '#status'), /Checkmate: Black wins/);
  assert.match(await text(page, '#moves'), /Rb1#/);

  // Promotion: the dialog offers the pieces; a knight is chosen.
  await setUp(page, '8/4P1k1/8/8/8/8/8/4K3 w - - 0 1');
  await clickSquare(page, 'e7');
  await clickSquare(page, 'e8');
  await page.waitForSelector('#promotion:not([hidden])');
  await page.locator('#promotion button[data-piece=n]').click();
  await page.waitForFunction(() => Number(document.body.dataset.plies) >= 1);
  assert.match(await pageFen(page), /^4N3\//);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('keyboard and phone width: a move typed into the move field, no sideways scrolling', { timeout: 120000 }, async () => {
  const page = await openPage({ width: 390, height: 844 });
  await page.focus('#move-input');
  await page.keyboard.type('Nf3');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Number(document.body.dataset.plies) >= 2, null, { timeout: 20000 });
  assert.match(await text(page, '#moves li:first-child'), /^Nf3 /);
  assert.ok((await page.evaluate(() => document.documentElement.scrollWidth)) <= 390);
  // Every control is reachable with Tab.
  const reached = new Set();
  for (let i = 0; i < 40; i++) {
    await page.keyboard.press('Tab');
    reached.add(await page.evaluate(() => document.activeElement.id));
  }
  for (const id of ['new-game', 'take-back', 'flip', 'analyse-start', 'fen-input', 'pgn-export', 'depth', 'colour'])
    assert.ok(reached.has(id), `${id} is reached with Tab`);
  await page.screenshot({ path: OUTPUT + 'phone.png', fullPage: true });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('white.bin beside the page is the engine\'s book', { timeout: 120000 }, async () => {
  // A copy of the site with a book of one line, 1. a3 (from a2 = 8 to
  // a3 = 16, then the line's end marker), which no search would choose.
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'velmarch-site-'));
  for (const name of fs.readdirSync(DIST)) fs.copyFileSync(DIST + name, path.join(site, name));
  fs.writeFileSync(path.join(site, 'white.bin'), Buffer.from([8, 16, 64]));
  const bookServer = await serve(site);
  const page = await browser.newPage();
  try {
    await page.goto(bookServer.url + '?colour=b');
    await page.waitForFunction(() => Number(document.body.dataset.plies) >= 1, null, { timeout: 15000 });
    assert.match(await text(page, '#moves li:first-child'), /^a3/);
  } finally {
    await page.close();
    await bookServer.close();
    fs.rmSync(site, { recursive: true });
  }
});

test('the game\'s end is stated: stalemate, the fifty-move rule, repetition', { timeout: 120000 }, async () => {
  const page = await openPage();
  const cases = [
    // Qc7 leaves Black's king no move and no check.
    ['k7/8/3Q4/8/8/8/8/7K w - - 0 1', [{ from: 'd6', to: 'c7' }], /Stalemate/],
    // The hundredth half-move without a capture or a pawn move.
    ['4k3/8/8/8/8/8/8/4K2R w - - 99 80', [{ from: 'e1', to: 'd1' }], /fifty-move rule/],
  ];
  for (const [fen, moves, message] of cases) {
    await setUp(page, fen);
    for (const move of moves) await clickMove(page, move);
    await page.waitForSelector('body[data-over=yes]');
    assert.match(await text(page, '#status'), message);
  }
  // Repetition, both sides moved by the person in analysis mode: the start
  // position comes back a third time.
  await page.selectOption('#mode', 'analyse');
  await page.click('#new-game');
  const shuffle = [
    ['g1', 'f3'], ['g8', 'f6'], ['f3', 'g1'], ['f6', 'g8'],
    ['g1', 'f3'], ['g8', 'f6'], ['f3', 'g1'], ['f6', 'g8'],
  ];
  for (const [i, [from, to]] of shuffle.entries()) {
    await clickMove(page, { from, to });
    await page.waitForFunction((n) => Number(document.body.dataset.plies) === n, i + 1, { timeout: 5000 });
  }
  await page.waitForSelector('body[data-over=yes]');
  assert.match(await text(page, '#status'), /threefold repetition/);
  await page.click('#pgn-export');
  assert.match(await page.locator('#pgn').inputValue(), /1\/2-1\/2\s*$/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

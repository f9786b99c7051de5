// SPDX-License-Identifier: GPL-3.0-or-later
// The Worker script's protocol, under node (test/worker-host.cjs gives it
// the Worker's global names): the same nodes as the native engine, input
// seen during a search, xboard from the shared interpreter.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { DIST, startEngine } from './engine-node.mjs';

assert.ok(fs.existsSync(path.join(DIST, 'velmarch.wasm')), 'build first: npm run build');

test('UCI: go depth 5 from the start searches 13206 nodes and plays d2d4', async () => {
  const engine = startEngine();
  try {
    engine.send('uci');
    await engine.waitFor(/^uciok$/);
    assert.ok(engine.lines.some(({ line }) => /^id name Velmarch /.test(line)));
    engine.send('position startpos');
    engine.send('go depth 5');
    assert.equal(await engine.waitFor(/^bestmove/), 'bestmove d2d4');
    const last = engine.lines.filter(({ line }) => line.startsWith('info depth')).at(-1).line;
    assert.match(last, /^info depth 5 .* nodes 13206 /);
    // Each message is one line.
    assert.ok(engine.lines.every(({ line }) => !line.includes('\n')));
  } finally {
    await engine.stop();
  }
});

test('UCI: isready is answered during go infinite, and stop ends it', async () => {
  const engine = startEngine();
  try {
    engine.send('uci');
    await engine.waitFor(/^uciok$/);
    engine.send('position startpos moves e2e4');
    engine.send('go infinite');
    await engine.waitFor(/^info depth 6 /);
    let sent = performance.now();
    engine.send('isready');
    await engine.waitFor(/^readyok$/);
    const ready = performance.now() - sent;
    assert.ok(!engine.lines.some(({ line }) => line.startsWith('bestmove')), 'the search goes on after isready');
    sent = performance.now();
    engine.send('stop');
    const best = await engine.waitFor(/^bestmove/);
    const stopped = performance.now() - sent;
    assert.match(best, /^bestmove [a-h][1-8][a-h][1-8]/);
    // Loose bounds for a loaded machine: the point is that the lines are
    // seen while the search runs, not after it.
    assert.ok(ready < 1000, `readyok after ${ready.toFixed(0)} ms`);
    assert.ok(stopped < 1000, `bestmove after ${stopped.toFixed(0)} ms`);
    // The engine takes the next command at once.
    engine.send('isready');
    await engine.waitFor(/^readyok$/);
  } finally {
    await engine.stop();
  }
});

test('xboard protocol 2 through the same Worker: "?" during its thinking makes it move', async () => {
  const engine = startEngine();
  try {
    engine.send('xboard');
    engine.send('protover 2');
    await engine.waitFor(/^feature .*done=1/);
    engine.send('new');
    engine.send('st 30');
    engine.send('ping 7');
    await engine.waitFor(/^pong 7$/);
    engine.send('e2e4');
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.ok(!engine.lines.some(({ line }) => line.startsWith('move ')), 'still thinking');
    const sent = performance.now();
    engine.send('?');
    assert.match(await engine.waitFor(/^move /), /^move [a-h][1-8][a-h][1-8]$/);
    const moved = performance.now() - sent;
    assert.ok(moved < 1000, `moved ${moved.toFixed(0)} ms after "?", of 30 s`);
  } finally {
    await engine.stop();
  }
});

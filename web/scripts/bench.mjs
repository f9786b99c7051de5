// SPDX-License-Identifier: GPL-3.0-or-later
// The web build's figures (a benchmark, not a test):
//  1. speed: nodes per second over "go movetime 3000" from the start
//     position, in headless Chromium and in the native Release build
//     (build/velmarch, or the path given with --native), in one run; also a
//     Worker built without the input yielding, to show what it costs;
//  2. size of velmarch.wasm + velmarch.js, plain and gzipped;
//  3. time from page load to the engine's first move at 1 s per move.
// Run after npm run build:  npm run bench [-- --native ../build/velmarch] [-- --rounds N]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { serve } from '../test/server.mjs';
import { launch } from '../test/browser.mjs';
import { buildEngine } from './build.mjs';

const web = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const dist = path.join(web, 'dist');
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const nativeEngine = path.resolve(arg('--native', path.join(web, '..', 'build', 'velmarch')));
const rounds = Number(arg('--rounds', '3'));
const COMMANDS = ['uci', 'setoption name OwnBook value false', 'isready', 'position startpos', 'go movetime 3000'];

// nodes and time of the last "info ... nodes N ... time T" line: the speed.
function speedOf(lines) {
  let best = null;
  for (const line of lines) {
    const nodes = /\bnodes (\d+)/.exec(line);
    const time = /\btime (\d+)/.exec(line);
    if (line.startsWith('info') && nodes && time) best = { nodes: Number(nodes[1]), ms: Number(time[1]) };
  }
  return best ? Math.round((best.nodes * 1000) / best.ms) : 0;
}

function nativeNps() {
  // A directory without books.
  const cwd = fs.mkdtempSync(path.join(os.tmpdir(), 'velmarch-bench-'));
  return new Promise((resolve, reject) => {
    const child = spawn(nativeEngine, [], { cwd, stdio: ['pipe', 'pipe', 'ignore'] });
    let out = '';
    child.on('error', reject);
    child.stdout.on('data', (data) => {
      out += data;
      if (/^bestmove/m.test(out)) {
        child.stdin.end('quit\n');
        resolve(speedOf(out.split('\n')));
      }
    });
    child.stdin.write(COMMANDS.join('\n') + '\n');
  });
}

async function browserNps(browser, url) {
  const page = await browser.newPage();
  await page.goto(url + 'bench.html');
  const lines = await page.evaluate(
    (commands) =>
      new Promise((resolve) => {
        const lines = [];
        const worker = new Worker('velmarch.js');
        worker.onmessage = (event) => {
          lines.push(String(event.data));
          if (String(event.data).startsWith('bestmove')) {
            worker.terminate();
            resolve(lines);
          }
        };
        for (const c of commands) worker.postMessage(c);
      }),
    COMMANDS,
  );
  await page.close();
  return speedOf(lines);
}

async function firstMoveMs(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  // Marks the moment the first move is on the page.
  await page.addInitScript(() => {
    document.addEventListener('DOMContentLoaded', () => {
      new MutationObserver(() => {
        if (document.body.dataset.plies === '1' && !window.firstMoveAt) window.firstMoveAt = performance.now();
      }).observe(document.body, { attributes: true, attributeFilter: ['data-plies'] });
    });
  });
  await page.goto(url + 'index.html?colour=b&movetime=1&depth=0');
  await page.waitForFunction(() => window.firstMoveAt, null, { timeout: 10000 });
  const ms = await page.evaluate(() => window.firstMoveAt);
  await context.close();
  return ms;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kb = (bytes) => (bytes / 1024).toFixed(1) + ' KB';

// The Worker without yielding, built beside the real one.
const plainDir = path.join(web, 'build-bench', 'no-yield');
buildEngine(path.join(web, 'build-bench', 'cmake-no-yield'), plainDir, ['-DVELMARCH_WORKER_YIELD=OFF']);
for (const root of [dist, plainDir]) fs.writeFileSync(path.join(root, 'bench.html'), '<!doctype html><title>bench</title>\n');

const site = await serve(dist);
const plainSite = await serve(plainDir);
const browser = await launch();
const results = { native: [], worker: [], noYield: [] };
for (let i = 0; i < rounds; i++) {
  results.native.push(await nativeNps());
  results.worker.push(await browserNps(browser, site.url));
  results.noYield.push(await browserNps(browser, plainSite.url));
  console.log(`round ${i + 1}: native ${results.native[i]}, Worker ${results.worker[i]}, Worker without yielding ${results.noYield[i]}`);
}
const loads = [];
for (let i = 0; i < rounds; i++) loads.push(await firstMoveMs(browser, site.url));
await browser.close();
await site.close();
await plainSite.close();

const native = median(results.native);
const worker = median(results.worker);
const noYield = median(results.noYield);
console.log(`\nnodes per second, go movetime 3000 from the start (median of ${rounds}):`);
console.log(`  native ${nativeEngine}: ${native}`);
console.log(`  Chromium Worker: ${worker} (${((100 * worker) / native).toFixed(1)} % of native; target 75 %)`);
console.log(`  Chromium Worker without yielding: ${noYield}; the input mechanism costs ${((100 * (noYield - worker)) / noYield).toFixed(1)} %`);
let plain = 0;
let gzipped = 0;
for (const name of ['velmarch.wasm', 'velmarch.js']) {
  const bytes = fs.readFileSync(path.join(dist, name));
  const gz = zlib.gzipSync(bytes, { level: 9 }).length;
  console.log(`  ${name}: ${kb(bytes.length)}, gzipped ${kb(gz)}`);
  plain += bytes.length;
  gzipped += gz;
}
console.log(`size: ${kb(plain)} (target under 300 KB), gzipped ${kb(gzipped)} (target under 80 KB)`);
console.log(`page load to the engine's first move at 1 s per move: ${loads.map((ms) => ms.toFixed(0)).join(', ')} ms; median ${median(loads).toFixed(0)} ms (target under 1500 ms)`);

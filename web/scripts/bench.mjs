// SPDX-License-Identifier: GPL-3.0-or-later
// The web build's figures (a benchmark, not a test):
//  1. speed: nodes per second over "go movetime 3000" from the start
//     position, in headless Chromium and in the native Release build
//     (build/velmarch, or the path given with --native), in one run: the
//     jspi and asyncify builds, and a build that never waits (none), which
//     shows what each way of taking input during a search costs;
//  2. size of what a browser loads (velmarch.js, and the build's .js and
//     .wasm), plain and gzipped;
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

async function browserNps(browser, url, script) {
  const page = await browser.newPage();
  await page.goto(url + 'index.html');
  const lines = await page.evaluate(
    ([commands, script]) =>
      new Promise((resolve) => {
        const lines = [];
        const worker = new Worker(script);
        worker.onmessage = (event) => {
          lines.push(String(event.data));
          if (String(event.data).startsWith('bestmove')) {
            worker.terminate();
            resolve(lines);
          }
        };
        for (const c of commands) worker.postMessage(c);
      }),
    [COMMANDS, script],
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
const kb = (bytes) => (bytes / 1000).toFixed(1) + ' kB';

// The site, with the build that never waits beside it.
const site = fs.mkdtempSync(path.join(os.tmpdir(), 'velmarch-bench-site-'));
for (const name of fs.readdirSync(dist)) fs.copyFileSync(path.join(dist, name), path.join(site, name));
buildEngine('none', path.join(web, 'build-bench', 'none'), site);

const server = await serve(site);
const browser = await launch();
const builds = ['jspi', 'asyncify', 'none'];
const results = { native: [], jspi: [], asyncify: [], none: [] };
for (let i = 0; i < rounds; i++) {
  results.native.push(await nativeNps());
  for (const build of builds) results[build].push(await browserNps(browser, server.url, `velmarch-${build}.js`));
  console.log(`round ${i + 1}: native ${results.native[i]}, ` + builds.map((b) => `${b} ${results[b][i]}`).join(', '));
}
const loads = [];
for (let i = 0; i < rounds; i++) loads.push(await firstMoveMs(browser, server.url));
await browser.close();
await server.close();
fs.rmSync(site, { recursive: true });

const native = median(results.native);
const none = median(results.none);
console.log(`\nnodes per second, go movetime 3000 from the start (median of ${rounds}):`);
console.log(`  native ${nativeEngine}: ${native}`);
for (const build of builds) {
  const nps = median(results[build]);
  const cost = build === 'none' ? '' : `; waiting for input this way costs ${((100 * (none - nps)) / none).toFixed(1)} %`;
  console.log(`  Chromium, ${build} build: ${nps} (${((100 * nps) / native).toFixed(1)} % of native; target 75 %)${cost}`);
}
for (const build of ['jspi', 'asyncify']) {
  let plain = 0;
  let gzipped = 0;
  const parts = [];
  for (const name of ['velmarch.js', `velmarch-${build}.js`, build === 'asyncify' ? 'velmarch.wasm' : `velmarch-${build}.wasm`]) {
    const bytes = fs.readFileSync(path.join(dist, name));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    parts.push(`${name} ${kb(bytes.length)} (${kb(gz)})`);
    plain += bytes.length;
    gzipped += gz;
  }
  console.log(`size loaded with the ${build} build: ${kb(plain)} (target under 300 kB), gzipped ${kb(gzipped)} (target under 80 kB): ${parts.join(', ')}`);
}
console.log(`page load to the engine's first move at 1 s per move: ${loads.map((ms) => ms.toFixed(0)).join(', ')} ms; median ${median(loads).toFixed(0)} ms (target under 1500 ms)`);

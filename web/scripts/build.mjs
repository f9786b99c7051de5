// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the site into web/dist/: the engine through Emscripten and CMake,
// twice (velmarch-asyncify.js with velmarch.wasm, velmarch-jspi.js with
// velmarch-jspi.wasm) with the Worker script velmarch.js that picks one, then the page (app.js, app.css,
// index.html) with esbuild. dist/ is a static folder that any file
// server can serve. `--page` rebuilds the page only.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const web = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const root = path.dirname(web);
const dist = path.join(web, 'dist');

function run(command, args, env = process.env) {
  console.log('$', command, args.join(' '));
  execFileSync(command, args, { stdio: 'inherit', env });
}

// One build of the engine (velmarch-INPUT.js, .wasm; see web/worker.cmake)
// into outDir, built in buildDir.
export function buildEngine(input, buildDir = path.join(web, 'build-worker', input), outDir = dist) {
  // Debian's emscripten runs its JavaScript tools with the node on PATH and
  // needs Debian's node modules (acorn) when that node is another one.
  const env = { ...process.env };
  if (fs.existsSync('/usr/share/nodejs/acorn')) {
    env.NODE_PATH = ['/usr/share/nodejs', env.NODE_PATH].filter(Boolean).join(path.delimiter);
  }
  run(
    'emcmake',
    [
      'cmake', '-S', root, '-B', buildDir,
      '-DCMAKE_BUILD_TYPE=Release', '-DVELMARCH_WEB_WORKER=ON', '-DVELMARCH_TESTS=OFF', '-DVELMARCH_PGO=OFF',
      `-DVELMARCH_WORKER_INPUT=${input}`,
    ],
    env,
  );
  const jobs = String(Math.min(8, os.availableParallelism ? os.availableParallelism() : os.cpus().length));
  run('cmake', ['--build', buildDir, '--target', 'velmarch', '-j', jobs], env);
  fs.mkdirSync(outDir, { recursive: true });
  // The Asyncify build's WebAssembly, which every browser runs, is
  // velmarch.wasm (pre.js points its glue there).
  const wasmName = input === 'asyncify' ? 'velmarch.wasm' : `velmarch-${input}.wasm`;
  fs.copyFileSync(path.join(buildDir, `velmarch-${input}.js`), path.join(outDir, `velmarch-${input}.js`));
  fs.copyFileSync(path.join(buildDir, `velmarch-${input}.wasm`), path.join(outDir, wasmName));
  // The Worker script that pages start, which picks a build.
  fs.copyFileSync(path.join(web, 'worker', 'velmarch.js'), path.join(outDir, 'velmarch.js'));
}

async function buildPage() {
  await esbuild.build({
    entryPoints: { app: path.join(web, 'src/main.js') },
    bundle: true,
    minify: true,
    format: 'iife',
    target: ['es2020'],
    outdir: dist,
    legalComments: 'none',
    logLevel: 'warning',
  });
  await esbuild.build({
    entryPoints: { app: path.join(web, 'src/style.css') },
    bundle: true,
    minify: true,
    outdir: dist,
    logLevel: 'warning',
  });
  fs.copyFileSync(path.join(web, 'src/index.html'), path.join(dist, 'index.html'));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  // A full build starts from an empty folder, so that no file of an earlier
  // build is served with it.
  if (!process.argv.includes('--page')) fs.rmSync(dist, { recursive: true, force: true });
  fs.mkdirSync(dist, { recursive: true });
  if (!process.argv.includes('--page')) {
    buildEngine('asyncify');
    buildEngine('jspi');
  }
  await buildPage();
  console.log('built', dist);
}

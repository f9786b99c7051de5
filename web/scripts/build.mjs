// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the site into web/dist/: the engine's Worker script through
// Emscripten and CMake (velmarch.js, velmarch.wasm), then the page (app.js,
// app.css, index.html) with esbuild. dist/ is a static folder that any file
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

// The Worker script into outDir (built in buildDir, with extra CMake settings).
export function buildEngine(buildDir = path.join(web, 'build-worker'), outDir = dist, extra = []) {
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
      ...extra,
    ],
    env,
  );
  const jobs = String(Math.min(8, os.availableParallelism ? os.availableParallelism() : os.cpus().length));
  run('cmake', ['--build', buildDir, '--target', 'velmarch', '-j', jobs], env);
  fs.mkdirSync(outDir, { recursive: true });
  for (const name of ['velmarch.js', 'velmarch.wasm']) fs.copyFileSync(path.join(buildDir, name), path.join(outDir, name));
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
  fs.mkdirSync(dist, { recursive: true });
  if (!process.argv.includes('--page')) buildEngine();
  await buildPage();
  console.log('built', dist);
}

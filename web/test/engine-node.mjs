// SPDX-License-Identifier: GPL-3.0-or-later
// The Worker script under node, with a line-at-a-time conversation.
import { Worker } from 'node:worker_threads';
import { fileURLToPath } from 'node:url';

// VELMARCH_WEB_DIST names another build of the Worker to test.
export const DIST = process.env.VELMARCH_WEB_DIST || fileURLToPath(new URL('../dist/', import.meta.url));

export function startEngine(dist = DIST) {
  const worker = new Worker(fileURLToPath(new URL('./worker-host.cjs', import.meta.url)), { workerData: { dist } });
  const lines = [];
  let waiters = [];
  worker.on('message', (line) => {
    lines.push({ line: String(line), at: performance.now() });
    const still = [];
    for (const w of waiters) (w.test(String(line)) ? w.resolve : () => still.push(w))(String(line));
    waiters = still;
  });
  return {
    lines,
    send(line) {
      worker.postMessage(line);
    },
    // The first line from now on that matches pattern.
    waitFor(pattern, timeoutMs = 30000) {
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no line matching ${pattern} in ${timeoutMs} ms`)), timeoutMs);
        waiters.push({
          test: (line) => pattern.test(line),
          resolve: (line) => {
            clearTimeout(timer);
            resolve(line);
          },
        });
      });
    },
    stop: () => worker.terminate(),
  };
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Runs dist/velmarch.js under node as a browser would run it in a Worker:
// inside a worker thread whose global scope gets the few Worker names the
// script uses (self, postMessage, onmessage, location).
const { parentPort, workerData } = require('node:worker_threads');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const script = path.join(workerData.dist, 'velmarch.js');
globalThis.self = globalThis;
globalThis.location = { href: 'file://' + script, search: workerData.search || '' };
globalThis.importScripts = (...names) => {
  for (const name of names) {
    const file = path.join(workerData.dist, name);
    vm.runInThisContext(fs.readFileSync(file, 'utf8'), { filename: file });
  }
};
globalThis.postMessage = (message) => parentPort.postMessage(message);
parentPort.on('message', (data) => globalThis.onmessage && globalThis.onmessage({ data }));
// The Worker fetches its wasm and books beside itself; here they come from
// files. (Node has no promise integration for WebAssembly: velmarch.js
// loads the asyncify build.)
globalThis.fetch = async (url) => {
  const file = path.join(workerData.dist, path.basename(String(url)));
  if (!fs.existsSync(file)) return { ok: false, status: 404 };
  const bytes = fs.readFileSync(file);
  return { ok: true, status: 200, arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length) };
};
// Node drains a MessagePort's queue, messages posted meanwhile included,
// before it turns to other ports, so the Worker's zero-delay turn of the
// event loop would starve the parent's messages. setImmediate makes the same
// turn here.
globalThis.MessageChannel = class {
  constructor() {
    this.port1 = { onmessage: null };
    this.port2 = { postMessage: (data) => setImmediate(() => this.port1.onmessage && this.port1.onmessage({ data })) };
  }
};
vm.runInThisContext(fs.readFileSync(script, 'utf8'), { filename: script });

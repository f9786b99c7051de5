// SPDX-License-Identifier: GPL-3.0-or-later
// The Worker side of Velmarch in a browser, placed before the compiled
// engine's own script (velmarch-asyncify.js or velmarch-jspi.js, which
// velmarch.js loads). A page starts it with new Worker('velmarch.js') and
// talks to it as to the engine on a console: each message it posts is one
// input line, and each output line comes back as one message (a string).
//
// Lines that arrive while the engine computes wait in a queue here; the
// engine's input reads (platform/web_worker.cpp) take them from it and, when
// it is empty or a search's time slice is over, hand control to the event
// loop so that messages come in (through Asyncify or through the browser's
// promise integration). No SharedArrayBuffer is needed.
//
// white.bin and black.bin beside this script, when there, are the engine's
// books; they are fetched before the engine starts.

var velmarchWorker = (function () {
  const encoder = new TextEncoder();
  const queue = [];      // Uint8Arrays of input not yet read, oldest first
  let queueOffset = 0;   // bytes of queue[0] already read
  let queuedBytes = 0;
  let wake = null;       // resolves the engine's wait for a message
  const books = {};      // name: Uint8Array

  // A zero-delay turn of the event loop: a message on a channel of our own
  // runs after the messages already delivered, without a timer's clamping.
  const channel = new MessageChannel();
  let turnDone = null;
  channel.port1.onmessage = () => {
    const done = turnDone;
    turnDone = null;
    if (done) done();
  };

  function wakeEngine() {
    const w = wake;
    wake = null;
    if (w) w();
  }

  self.onmessage = (event) => {
    const text = String(event.data);
    const bytes = encoder.encode(text.endsWith('\n') ? text : text + '\n');
    queue.push(bytes);
    queuedBytes += bytes.length;
    wakeEngine();
  };

  return {
    queuedBytes: () => queuedBytes,

    // Copies up to size queued bytes to the engine's memory at buffer.
    takeBytes(buffer, size) {
      let n = 0;
      while (n < size && queue.length > 0) {
        const head = queue[0];
        const take = Math.min(size - n, head.length - queueOffset);
        HEAPU8.set(head.subarray(queueOffset, queueOffset + take), buffer + n);
        n += take;
        queueOffset += take;
        if (queueOffset === head.length) {
          queue.shift();
          queueOffset = 0;
        }
      }
      queuedBytes -= n;
      return n;
    },

    waitForMessage(timeoutMs) {
      if (timeoutMs === 0) {
        return new Promise((resolve) => {
          turnDone = resolve;
          channel.port2.postMessage(0);
        });
      }
      return new Promise((resolve) => {
        wake = resolve;
        if (timeoutMs > 0) {
          setTimeout(() => {
            if (wake === resolve) wakeEngine();  // this wait's own time, not a later wait's
          }, timeoutMs);
        }
      });
    },

    bookSize: (name) => (books[name] ? books[name].length : -1),
    copyBook(name, buffer) {
      HEAPU8.set(books[name], buffer);
    },

    // Fetches the books; a missing one is simply absent.
    loadBooks() {
      const names = ['white.bin', 'black.bin'];
      return Promise.all(
        names.map((name) =>
          fetch(name)
            .then((response) => (response.ok ? response.arrayBuffer() : null))
            .then((data) => {
              if (data && data.byteLength > 0) books[name] = new Uint8Array(data);
            })
            .catch(() => {}),
        ),
      );
    },
  };
})();

// Module is the compiled script's settings object (declared just before this).
// The Asyncify build, which runs in every browser, is the velmarch.wasm
// beside velmarch.js; the promise-integration build keeps its own name.
Module.locateFile = (file, prefix) => prefix + (file === 'velmarch-asyncify.wasm' ? 'velmarch.wasm' : file);
Module.print = (line) => postMessage(line);
Module.printErr = (line) => postMessage(line);
Module.preRun = [
  () => {
    addRunDependency('velmarch-books');
    velmarchWorker.loadBooks().then(() => removeRunDependency('velmarch-books'));
  },
];

// The jspi build (jspi.js, placed before this, says so): its wait is a plain
// import returning a promise. Made a suspending import, it suspends the
// engine's stack until the promise settles; main, made a promising export,
// then returns a promise. The glue names imports and exports by minified
// keys: the wait is found as the function it is, main by its key in the
// glue's own call of it.
if (typeof velmarchJspi !== 'undefined') {
  Module.instantiateWasm = (imports, receive) => {
    for (const module of Object.values(imports)) {
      for (const name of Object.keys(module)) {
        if (module[name] === worker_wait_for_message) module[name] = new WebAssembly.Suspending(worker_wait_for_message);
      }
    }
    const instantiate = () =>
      fetch(wasmBinaryFile, { credentials: 'same-origin' })
        .then((response) => WebAssembly.instantiateStreaming(response, imports))
        .catch(() =>
          fetch(wasmBinaryFile, { credentials: 'same-origin' })
            .then((response) => response.arrayBuffer())
            .then((bytes) => WebAssembly.instantiate(bytes, imports)),
        );
    instantiate().then(({ instance, module }) => {
      const exports = Object.assign({}, instance.exports);
      const mainCall = String(Module._main);
      for (const name of Object.keys(exports)) {
        if (mainCall.includes(`["${name}"]`)) exports[name] = WebAssembly.promising(instance.exports[name]);
      }
      receive({ exports }, module);
    });
    return {};
  };
}

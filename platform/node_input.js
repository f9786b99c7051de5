// SPDX-License-Identifier: GPL-3.0-or-later
// Standard input for the engine built with Emscripten and run by node
// (platform/emscripten.cpp declares these functions). node makes a pipe on
// standard input non-blocking once process.stdin is opened (it is never read
// through the stream), so a synchronous read returns what has arrived, or
// fails with EAGAIN when nothing has; a file reads as usual.
mergeInto(LibraryManager.library, {
  $velmarchInput: {
    chunk: null,
    pause: null,
  },
  velmarch_input_read__deps: ['$velmarchInput'],
  velmarch_input_read: function (buffer, size) {
    var fs = require('fs');
    if (velmarchInput.chunk === null) {
      velmarchInput.chunk = Buffer.alloc(65536);
      process.stdin;  // opens the stream, which makes a pipe non-blocking
    }
    var n;
    try {
      n = fs.readSync(0, velmarchInput.chunk, 0, Math.min(size, velmarchInput.chunk.length), null);
    } catch (e) {
      if (e.code === 'EAGAIN' || e.code === 'EWOULDBLOCK') return -2;
      if (e.code === 'EOF') return 0;
      return -1;
    }
    HEAPU8.set(velmarchInput.chunk.subarray(0, n), buffer);
    return n;
  },
  velmarch_sleep__deps: ['$velmarchInput'],
  velmarch_sleep: function (ms) {
    if (velmarchInput.pause === null) velmarchInput.pause = new Int32Array(new SharedArrayBuffer(4));
    Atomics.wait(velmarchInput.pause, 0, 0, ms);
  },
});

// SPDX-License-Identifier: GPL-3.0-or-later
// Velmarch as a classic Web Worker script: new Worker('velmarch.js'). Each
// message posted to it is one input line; each output line comes back as one
// message. It loads the engine build for this browser from beside itself:
// velmarch-jspi.js where WebAssembly's promise integration is there (the
// engine's waits for input then cost nothing), velmarch-asyncify.js (with
// velmarch.wasm) elsewhere. 'velmarch.js?asyncify' or '?jspi' asks for one of them.
(() => {
  const asked = self.location.search.slice(1);
  const jspi = typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function';
  const build = asked === 'asyncify' || asked === 'jspi' ? asked : jspi ? 'jspi' : 'asyncify';
  // Messages posted meanwhile wait until this script has run.
  importScripts(`velmarch-${build}.js`);
})();

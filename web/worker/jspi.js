// SPDX-License-Identifier: GPL-3.0-or-later
// Placed before pre.js in the build whose waits use the browser's promise
// integration for WebAssembly.
var velmarchJspi = true;

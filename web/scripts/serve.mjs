// SPDX-License-Identifier: GPL-3.0-or-later
// Serves the built page (web/dist) on http://127.0.0.1:PORT/ (default 8080),
// as a plain static host does: no special headers.  npm run serve [-- PORT]
import { fileURLToPath } from 'node:url';
import { serve } from '../test/server.mjs';

const port = Number(process.argv[2] || 8080);
const site = await serve(fileURLToPath(new URL('../dist/', import.meta.url)), port);
console.log(`Velmarch is at ${site.url} (Ctrl-C stops the server)`);

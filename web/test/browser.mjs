// SPDX-License-Identifier: GPL-3.0-or-later
// Debian's Chromium, headless, through playwright-core (it never downloads a browser).
import { chromium } from 'playwright-core';
import fs from 'node:fs';

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = `${dir}/${name}`;
      if (fs.existsSync(file)) return file;
    }
  }
  return '/usr/bin/chromium';
}

export function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

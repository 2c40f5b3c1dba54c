// The page is one static folder: every script, style and the core's WebAssembly are bundled into it,
// so it needs nothing from elsewhere at run time and any static web server can host it. Its service
// worker, written last, keeps all of it for visits without a network.
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

import { siteWorker } from './offline/site_worker.ts';

const here = dirname(fileURLToPath(import.meta.url));

// Where scripts/web_build.sh put the emscripten build of the core (QUORVEL_WEB_CORE overrides it).
const core = process.env.QUORVEL_WEB_CORE ?? resolve(here, '../build-web/core/web/core');
const site = process.env.QUORVEL_WEB_SITE ?? resolve(here, '../build-web/site');
const { version } = JSON.parse(readFileSync(resolve(here, 'package.json'), 'utf8')) as { version: string };

export default defineConfig({
  root: here,
  base: './',
  resolve: { alias: { '@core': core } },
  plugins: [siteWorker(version)],
  build: {
    outDir: site,
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 1024,
  },
  test: { include: ['test/**/*.test.ts'], environment: 'node' },
});

// The page is one static folder: every script, style and the core's WebAssembly are bundled into it,
// so it needs nothing from elsewhere at run time and any static web server can host it. Its service
// worker, written last, keeps all of it for visits without a network; then each file worth it gets its
// compressed copies beside it, for the server to send.
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

import { siteWorker } from './offline/site_worker.ts';
import { precompress } from './precompress.ts';
import { contentSecurityPolicy } from './site_policy.mjs';

const here = dirname(fileURLToPath(import.meta.url));

// Where scripts/web_build.sh put the emscripten build of the core (QUORVEL_WEB_CORE overrides it).
const core = process.env.QUORVEL_WEB_CORE ?? resolve(here, '../build-web/core/web/core');
const site = process.env.QUORVEL_WEB_SITE ?? resolve(here, '../build-web/site');
const { version } = JSON.parse(readFileSync(resolve(here, 'package.json'), 'utf8')) as { version: string };

export default defineConfig({
  root: here,
  base: './',
  resolve: { alias: { '@core': core } },
  plugins: [
    siteWorker(version),
    // The built page carries its policy itself: a school's server sends no header for it. (Vite's own
    // development server runs scripts of its own in the page, so only the build has it.)
    {
      name: 'quorvel-policy',
      apply: 'build',
      transformIndexHtml: (html: string) =>
        html.replace(
          '<meta charset="utf-8" />',
          `<meta charset="utf-8" />\n    <meta http-equiv="Content-Security-Policy" content="${contentSecurityPolicy}" />`,
        ),
    },
    // The core's WebAssembly is asked for by the script only once the script has run: named in the page,
    // it loads alongside the script instead. The script's own request (fetch, same-origin credentials)
    // is the one a crossorigin preload as="fetch" answers.
    {
      name: 'quorvel-core-preload',
      apply: 'build',
      transformIndexHtml(_html: string, context) {
        const wasm = Object.keys(context.bundle ?? {}).filter((file) => file.endsWith('.wasm'));
        if (wasm.length !== 1) throw new Error(`the site should hold one WebAssembly module, not ${wasm.length}`);
        return [
          {
            tag: 'link',
            attrs: { rel: 'preload', href: `./${wasm[0]}`, as: 'fetch', type: 'application/wasm', crossorigin: true },
            injectTo: 'head',
          },
        ];
      },
    },
    precompress(),
  ],
  build: {
    outDir: site,
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 1024,
  },
  test: { include: ['test/**/*.test.ts'], environment: 'node' },
});

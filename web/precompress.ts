// Writes a compressed copy beside each file of the built site that a server sends better compressed
// (NAME.br and NAME.gz): a host sends the copy its client takes (scripts/serve_web.mjs, nginx's
// gzip_static and brotli_static, Apache's rules in docs/hosting.md) without compressing anything per
// request. Runs after everything else is written, the service worker included; the copies stay out of
// the worker's list and of the site's version (site_worker.ts leaves them out).
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { extname, join, resolve } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

import type { Plugin } from 'vite';

// Text and the core's WebAssembly; images are compressed already.
const compressible = new Set(['.html', '.js', '.mjs', '.css', '.wasm', '.svg', '.json', '.webmanifest', '.txt', '.task']);
const precompressed = /\.(gz|br)$/;

export interface Copy {
  file: string; // the copy's path
  bytes: number;
}

// The copies of one file: each coding whose copy is smaller than the file itself (a tiny file's is not).
export function compressedCopies(path: string): Copy[] {
  const bytes = readFileSync(path);
  const text = extname(path) !== '.wasm';
  const coded: [string, Buffer][] = [
    [
      '.br',
      brotliCompressSync(bytes, {
        params: {
          [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
          [constants.BROTLI_PARAM_MODE]: text ? constants.BROTLI_MODE_TEXT : constants.BROTLI_MODE_GENERIC,
          [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
        },
      }),
    ],
    ['.gz', gzipSync(bytes, { level: 9 })],
  ];
  const copies: Copy[] = [];
  for (const [suffix, body] of coded) {
    if (body.length >= bytes.length) continue;
    writeFileSync(path + suffix, body);
    copies.push({ file: path + suffix, bytes: body.length });
  }
  return copies;
}

// Every compressible file under the folder, copies of an earlier run left alone.
export function precompressSite(site: string): Copy[] {
  const copies: Copy[] = [];
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (!precompressed.test(entry.name) && compressible.has(extname(entry.name))) copies.push(...compressedCopies(path));
    }
  };
  walk(site);
  return copies;
}

export function precompress(): Plugin {
  let site = '';
  return {
    name: 'quorvel-precompress',
    apply: 'build',
    configResolved(config) {
      site = resolve(config.root, config.build.outDir);
    },
    // Last of all: after the site worker (a plugin before this one) wrote sw.js.
    writeBundle: {
      order: 'post',
      sequential: true,
      handler() {
        precompressSite(site);
      },
    },
  };
}

// Writes a compressed copy beside each file of the built site that a server sends better compressed
// (NAME.br and NAME.gz): a host sends the copy its client takes (scripts/serve_web.mjs, nginx's
// gzip_static and brotli_static, Apache's rules in docs/hosting.md) without compressing anything per
// request. Runs after everything else is written, the service worker included; the copies stay out of
// the worker's list and of the site's version (site_worker.ts leaves them out).
import { readdirSync } from 'node:fs';
import { readFile, writeFile } from 'node:fs/promises';
import { extname, join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { brotliCompress, constants, gzip } from 'node:zlib';

import type { Plugin } from 'vite';

// Text and the core's WebAssembly; images are compressed already.
const compressible = new Set(['.html', '.js', '.mjs', '.css', '.wasm', '.svg', '.json', '.webmanifest', '.txt', '.task']);
const precompressed = /\.(gz|br)$/;

export interface Copy {
  file: string; // the copy's path
  bytes: number;
}

const brotli = promisify(brotliCompress);
const gzipped = promisify(gzip);

// The copies of one file: each coding whose copy is smaller than the file itself (a tiny file's is not).
// Compressed off the main thread, the files side by side.
export async function compressedCopies(path: string): Promise<Copy[]> {
  const bytes = await readFile(path);
  const text = extname(path) !== '.wasm';
  const coded: [string, Buffer][] = await Promise.all([
    (async (): Promise<[string, Buffer]> => [
      '.br',
      await brotli(bytes, {
        params: {
          [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
          [constants.BROTLI_PARAM_MODE]: text ? constants.BROTLI_MODE_TEXT : constants.BROTLI_MODE_GENERIC,
          [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
        },
      }),
    ])(),
    (async (): Promise<[string, Buffer]> => ['.gz', await gzipped(bytes, { level: 9 })])(),
  ]);
  const copies: Copy[] = [];
  for (const [suffix, body] of coded) {
    if (body.length >= bytes.length) continue;
    await writeFile(path + suffix, body);
    copies.push({ file: path + suffix, bytes: body.length });
  }
  return copies;
}

// Every compressible file under the folder, copies of an earlier run left alone.
export async function precompressSite(site: string): Promise<Copy[]> {
  const files: string[] = [];
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (!precompressed.test(entry.name) && compressible.has(extname(entry.name))) files.push(path);
    }
  };
  walk(site);
  return (await Promise.all(files.map(compressedCopies))).flat();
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
      async handler() {
        await precompressSite(site);
      },
    },
  };
}

import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

import { afterEach, describe, expect, it } from 'vitest';

import { describeSite } from '../offline/site_worker';
import { precompressSite } from '../precompress';

const folders: string[] = [];
afterEach(() => {
  for (const folder of folders.splice(0)) rmSync(folder, { recursive: true, force: true });
});

const script = 'export const words = ["порт_1", "реле_2", "ключ_3"];\n'.repeat(200);
const wasm = Buffer.concat([Buffer.from('\0asm\x01\0\0\0'), Buffer.alloc(4000, 7)]);

function site(): string {
  const dir = mkdtempSync(join(tmpdir(), 'quorvel-precompress-'));
  folders.push(dir);
  mkdirSync(join(dir, 'assets'));
  mkdirSync(join(dir, 'icons'));
  writeFileSync(join(dir, 'index.html'), '<!doctype html>\n<title>t</title>\n'.repeat(30));
  writeFileSync(join(dir, 'assets/index-a1.js'), script);
  writeFileSync(join(dir, 'assets/quorvel_core-b2.wasm'), wasm);
  writeFileSync(join(dir, 'assets/tiny-c3.txt'), 'a'); // no copy is smaller than one byte
  writeFileSync(join(dir, 'icons/quorvel-192.png'), Buffer.alloc(3000, 0)); // an image: compressed already
  return dir;
}

const listed = (dir: string, sub = ''): string[] =>
  readdirSync(join(dir, sub), { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? listed(dir, `${sub}${e.name}/`) : [`${sub}${e.name}`],
  );

describe('the build writes compressed copies', () => {
  it('beside each text and the core, each decoding to its file; none of an image or where none is smaller', async () => {
    const dir = site();
    await precompressSite(dir);
    const decode = { br: brotliDecompressSync, gz: gunzipSync };
    // [file, copies written]
    const cases: [string, boolean][] = [
      ['index.html', true],
      ['assets/index-a1.js', true],
      ['assets/quorvel_core-b2.wasm', true],
      ['assets/tiny-c3.txt', false],
      ['icons/quorvel-192.png', false],
    ];
    const files = listed(dir);
    for (const [file, copied] of cases) {
      for (const coding of ['br', 'gz'] as const) {
        const copy = `${file}.${coding}`;
        expect(files.includes(copy), copy).toBe(copied);
        if (!copied) continue;
        const bytes = readFileSync(join(dir, copy));
        expect(bytes.length, copy).toBeLessThan(readFileSync(join(dir, file)).length);
        expect(decode[coding](bytes).equals(readFileSync(join(dir, file))), copy).toBe(true);
      }
    }
  });

  it('makes no copy of a copy, and leaves the site, its worker list and version as they were', async () => {
    const dir = site();
    const before = describeSite(dir, '2.0.0');
    await precompressSite(dir);
    const once = listed(dir).sort();
    await precompressSite(dir);
    expect(listed(dir).sort()).toEqual(once);
    expect(once.filter((f) => /\.(br|gz)\.(br|gz)$/.test(f))).toEqual([]);
    expect(describeSite(dir, '2.0.0')).toEqual(before);
  });
});

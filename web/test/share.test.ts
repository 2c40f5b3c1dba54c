import { describe, expect, it } from 'vitest';

import { deflate, inflate } from '../src/share';
import { testCore } from './core';

const core = await testCore();
const limit = core.maxSharedBytes;
const bytes = (size: number, fill = 0x41) => new Uint8Array(size).fill(fill);

describe('the browser side of a link: its zlib, within the core limit', () => {
  it('inflates what it deflated, up to the limit and not a byte beyond', async () => {
    const cases: [string, Uint8Array, boolean][] = [
      ['nothing', bytes(0), true],
      ['every byte', Uint8Array.from({ length: 256 }, (_, i) => i), true],
      ['the limit exactly', bytes(limit), true],
      ['one byte beyond', bytes(limit + 1), false],
      ['sixteen megabytes of one byte (a zlib bomb)', bytes(16 * 1024 * 1024), false],
    ];
    for (const [what, input, fits] of cases) {
      const back = await inflate(await deflate(input), limit);
      if (fits) expect(back, what).toEqual(input);
      else expect(back, what).toBeUndefined();
    }
  });

  it('refuses a stream that is not whole', async () => {
    const good = await deflate(bytes(1000));
    const cases: [string, Uint8Array][] = [
      ['not zlib', new TextEncoder().encode('plain text')],
      ['cut short', good.slice(0, -3)],
      ['bytes after it', Uint8Array.from([...good, 0x78])],
      ['empty', new Uint8Array(0)],
    ];
    for (const [what, input] of cases) expect(await inflate(input, limit), what).toBeUndefined();
  });

  it('frames through the core: what the page makes, the core reads back', async () => {
    const program = await deflate(new Uint8Array([0xb8, 0xb9, 0xbb, 0x0d, 0x0a]));
    const task = await deflate(bytes(10));
    const fragment = core.shareFragment(program, task);
    expect(fragment).toMatch(/^p1=[A-Za-z0-9_-]+&t1=[A-Za-z0-9_-]+$/);
    const read = core.readShareFragment(`#${fragment}`);
    expect(read?.program).toEqual(program);
    expect(read?.task).toEqual(task);
    expect(core.readShareFragment(core.shareFragment(program, null))?.task).toBeNull();
    expect(core.readShareFragment('p2=AA')).toBeNull();
    // CP1251, whatever the bytes look like: these two are "Р°" there, though they are "а" in UTF-8.
    expect(core.readSharedProgram(new Uint8Array([0xb8, 0xb9, 0xbb, 0x0d, 0x0a, 0xd0, 0xb0]))?.text).toBe('ё№»\nР°');
    expect(core.readSharedProgram(bytes(limit + 1))).toBeNull();
  });
});

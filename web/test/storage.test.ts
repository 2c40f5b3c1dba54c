import { describe, expect, it } from 'vitest';

import { WorkStore, storageKey } from '../src/storage';
import { MemoryStorage } from './memory_storage';

describe('work kept in the browser', () => {
  it('gives back the text and its file, blanks and line ends as they were', () => {
    const storage = new MemoryStorage();
    const work = { text: '  порт_1 = вкл\r\n\n// ё\t', file: 'прог_0001.txt' };
    new WorkStore(storage).keep(work);
    expect(new WorkStore(storage).read()).toEqual(work);
    new WorkStore(storage).remove();
    expect(new WorkStore(storage).read()).toBeUndefined();
  });

  it.each([
    ['not JSON', '{'],
    ['no text', '{"file":"a.txt"}'],
    ['text not a string', '{"text":5}'],
  ])('ignores a damaged entry: %s', (_name, raw) => {
    const storage = new MemoryStorage();
    storage.items.set(storageKey, raw);
    expect(new WorkStore(storage).read()).toBeUndefined();
  });

  it('reads an entry without its file as new work', () => {
    const storage = new MemoryStorage();
    storage.items.set(storageKey, '{"text":"x"}');
    expect(new WorkStore(storage).read()).toEqual({ text: 'x', file: '' });
  });

  it('goes on when the storage refuses to write, and without any storage', () => {
    const storage = new MemoryStorage();
    storage.failWrites = true;
    expect(() => new WorkStore(storage).keep({ text: 'x', file: '' })).not.toThrow();
    const none = new WorkStore(undefined);
    none.keep({ text: 'x', file: '' });
    expect(none.read()).toBeUndefined();
  });
});

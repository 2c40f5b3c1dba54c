// The store of kept programs and each tab's unsaved work in it, on an IndexedDB in memory
// (fake-indexeddb) and a lock manager in memory that knows which tab holds what.
import 'fake-indexeddb/auto';

import { IDBFactory } from 'fake-indexeddb';
import { openDB } from 'idb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { askToPersist, KeptWork, keepIntervalMs, legacyKey, type Work } from '../src/kept_work';
import { databaseName, ProgramStore, type KeptProgram } from '../src/program_store';
import { MemoryStorage } from './memory_storage';

// Web Locks in memory: each tab's view of one manager; a tab that closes lets go of all it holds. A
// request for a held lock waits for it, up to its signal.
class Locks {
  private held = new Map<string, object>();
  private waiting = new Map<string, Array<() => void>>();

  tab(): LockManager & { close(): void } {
    const owner = {};
    const release = (name: string) => {
      if (this.held.get(name) !== owner) return;
      this.held.delete(name);
      this.waiting.get(name)?.shift()?.();
    };
    const manager = {
      request: async (name: string, options: LockOptions, callback: LockGrantedCallback<unknown>) => {
        while (this.held.has(name)) {
          if (options.ifAvailable) return callback(null);
          await new Promise<void>((granted, refused) => {
            const queue = this.waiting.get(name) ?? [];
            this.waiting.set(name, queue);
            queue.push(granted);
            options.signal?.addEventListener('abort', () => {
              queue.splice(queue.indexOf(granted), 1);
              refused(new DOMException('aborted', 'AbortError'));
            });
          });
        }
        this.held.set(name, owner);
        try {
          return await callback({ name, mode: 'exclusive' } as Lock);
        } finally {
          release(name);
        }
      },
      query: async () => ({}),
      close: () => {
        for (const [name, holder] of [...this.held]) if (holder === owner) release(name);
      },
    };
    return manager as unknown as LockManager & { close(): void };
  }
}

let locks: Locks;
let clock: number;
beforeEach(() => {
  globalThis.indexedDB = new IDBFactory(); // a fresh browser profile
  locks = new Locks();
  clock = 1_000_000;
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }); // AbortSignal.timeout keeps real time
});
afterEach(() => {
  vi.useRealTimers();
});

let ids = 0;
// A tab of the page: its own KeptWork on the shared store, with what it said on failure.
function openTab(options: { store?: () => Promise<ProgramStore>; local?: Storage } = {}) {
  const said: string[] = [];
  const tabLocks = locks.tab();
  const kept = new KeptWork({
    store: options.store ?? (() => ProgramStore.open()),
    locks: tabLocks,
    local: options.local,
    now: () => clock,
    newId: () => `id-${++ids}`,
    failed: (text) => void said.push(text),
  });
  return { kept, said, close: () => tabLocks.close() };
}

const work = (text: string, file = ''): Work => ({ name: file || 'прог_0001.txt', file, text });

// Runs the timers due after ms, as the page's clock moves on.
async function passes(ms: number) {
  clock += ms;
  await vi.advanceTimersByTimeAsync(ms);
}

async function stored(): Promise<KeptProgram[]> {
  return (await ProgramStore.open()).newestFirst();
}

// The texts a new tab is offered, in order, answering each as told (true: take it).
async function offers(answers: boolean[]) {
  const tab = openTab();
  const asked: string[] = [];
  const taken = await tab.kept.takeBack(async (p) => {
    asked.push(p.text);
    return answers[asked.length - 1] ?? false;
  });
  return { tab, asked, taken: taken?.text };
}

describe('each tab keeps its own work', () => {
  it("offers only a closed tab's work, newest first; a refused one is not offered again, a taken one is the tab's own", async () => {
    const a = openTab();
    const b = openTab();
    a.kept.keep(work('порт_1 = вкл\nпауза', 'a.txt'));
    await a.kept.flush();
    await passes(10);
    b.kept.keep(work('порт_2 = вкл'));
    await b.kept.flush();
    expect((await stored()).map((p) => p.text)).toEqual(['порт_2 = вкл', 'порт_1 = вкл\nпауза']);

    // Both tabs live: a new one is offered neither, and opening it removes nothing.
    expect((await offers([])).asked).toEqual([]);
    expect(await stored()).toHaveLength(2);

    // Both closed: newest first; B refused goes, A taken stays, now the new tab's own.
    a.close();
    b.close();
    const next = await offers([false, true]);
    expect(next.asked).toEqual(['порт_2 = вкл', 'порт_1 = вкл\nпауза']);
    expect(next.taken).toBe('порт_1 = вкл\nпауза');
    // The refused one stays in the list, given up.
    expect((await stored()).map((p) => [p.text, p.file, p.unsaved])).toEqual([
      ['порт_2 = вкл', '', false],
      ['порт_1 = вкл\nпауза', 'a.txt', true],
    ]);
    // The tab writes on into the record it took, and another tab is not offered it meanwhile.
    await passes(keepIntervalMs);
    next.tab.kept.keep(work('порт_1 = вкл\nпауза\nпауза', 'a.txt'));
    await next.tab.kept.flush();
    expect((await stored()).map((p) => p.text)).toEqual(['порт_1 = вкл\nпауза\nпауза', 'порт_2 = вкл']);
    expect((await offers([])).asked).toEqual([]);
  });

  it("a tab whose work is saved marks its own record saved, never another's", async () => {
    const a = openTab();
    const b = openTab();
    a.kept.keep(work('A'));
    b.kept.keep(work('B'));
    await a.kept.flush();
    await b.kept.flush();
    await passes(10);
    a.kept.settle(work('A', 'a.txt'));
    await a.kept.flush();
    expect((await stored()).map((p) => [p.text, p.file, p.unsaved])).toEqual([
      ['A', 'a.txt', false],
      ['B', '', true],
    ]);
    // Settled again with nothing new: no write (its time stays).
    const time = (await stored())[0]!.time;
    await passes(keepIntervalMs);
    a.kept.settle(work('A', 'a.txt'));
    await a.kept.flush();
    expect((await stored())[0]!.time).toBe(time);
  });

  it('keeps nothing of a program that is none of the pupil\'s work yet, and every opened file', async () => {
    const a = openTab();
    // A new program not written in (or an example as opened): settled before any write, no record.
    a.kept.keep(work('//------- программа Quorvel -------\nпа'));
    a.kept.settle(work('//------- программа Quorvel -------'));
    await passes(keepIntervalMs);
    await a.kept.flush();
    expect(await stored()).toEqual([]);
    // A file opened: kept at once, saved.
    a.kept.settle(work('порт_1 = вкл', 'огни.txt'));
    await a.kept.flush();
    expect((await stored()).map((p) => [p.text, p.file, p.unsaved])).toEqual([['порт_1 = вкл', 'огни.txt', false]]);
  });

  it('puts each program the tab goes on to in a record of its own; given-up work is not offered back', async () => {
    const a = openTab();
    a.kept.keep(work('первая'));
    await a.kept.flush();
    a.kept.another(); // the question before New answered "Не сохранять"
    await passes(keepIntervalMs);
    a.kept.keep(work('вторая'));
    await a.kept.flush();
    expect((await stored()).map((p) => [p.text, p.unsaved])).toEqual([
      ['вторая', true],
      ['первая', false],
    ]);
    a.close();
    expect((await offers([])).asked).toEqual(['вторая']);
  });

  it('a removal and a rename in the list hold against the tab\'s next writes, until the text or its file changes', async () => {
    const a = openTab();
    a.kept.keep(work('пауза'));
    await a.kept.flush();
    const id = a.kept.current()!;
    // Removed from the list while open here: not kept again until it changes.
    await (await ProgramStore.open()).remove(id);
    a.kept.forget(id);
    a.kept.settle(work('пауза', 'a.txt'));
    await a.kept.flush();
    expect(await stored()).toEqual([]);
    await passes(keepIntervalMs);
    a.kept.keep(work('пауза'));
    await a.kept.flush();
    expect(await stored()).toEqual([]);
    a.kept.keep(work('пауза '));
    await a.kept.flush();
    a.kept.keep(work('пауза'));
    await a.kept.flush();
    const newId = a.kept.current()!;
    expect(newId).not.toBe(id);
    expect(await (await ProgramStore.open()).rename(newId, 'Светофор')).toBe(true);
    await passes(keepIntervalMs);
    a.kept.keep(work('пауза\nпауза'));
    await a.kept.flush();
    expect((await stored()).map((p) => [p.name, p.text])).toEqual([['Светофор', 'пауза\nпауза']]);
    a.kept.settle({ name: 'огни.txt', file: 'огни.txt', text: 'пауза\nпауза' });
    await a.kept.flush();
    expect((await stored()).map((p) => [p.name, p.file])).toEqual([['огни.txt', 'огни.txt']]);
  });

  it('a kept program opened in a second tab is written there only while no live tab holds it', async () => {
    const a = openTab();
    a.kept.keep(work('из A'));
    await a.kept.flush();
    const [program] = await stored();
    // A is live: B edits a record of its own.
    const b = openTab();
    const adopt = b.kept.adopt(program!);
    await passes(400); // the lock's wait
    expect(await adopt).toBe(false);
    // Not copied until it is changed there.
    b.kept.keep(work('из A'));
    await b.kept.flush();
    expect(await stored()).toHaveLength(1);
    b.kept.keep(work('из A, в B'));
    await b.kept.flush();
    expect(await stored()).toHaveLength(2);
    // A gone on to another program: C takes A's record over.
    a.kept.another();
    await a.kept.flush();
    const c = openTab();
    expect(await c.kept.adopt(program!)).toBe(true);
    await passes(keepIntervalMs);
    c.kept.keep(work('из A, в C'));
    await c.kept.flush();
    expect((await (await ProgramStore.open()).get(program!.id))?.text).toBe('из A, в C');
  });

  it('a tab that goes on to other work leaves the record it had (a downloaded text) as it was', async () => {
    const a = openTab();
    a.kept.keep(work('скачанная'));
    a.kept.detach();
    a.kept.keep(work('новая')); // the next program, in a record of its own
    a.kept.settle(work('новая')); // ...and saved before it was written: none of the pupil's work yet
    await a.kept.flush();
    expect((await stored()).map((p) => p.text)).toEqual(['скачанная']);
    // Offered back once the tab is closed.
    expect((await offers([])).asked).toEqual([]);
    a.close();
    expect((await offers([])).asked).toEqual(['скачанная']);
  });

  it('records what the pupil list needs: id, name, file, time, text', async () => {
    const a = openTab();
    a.kept.keep({ name: 'Светофор', file: '', text: 'пауза' });
    await a.kept.flush();
    const [record] = await stored();
    expect(record).toEqual({ id: 'id-' + ids, name: 'Светофор', file: '', time: clock, text: 'пауза', unsaved: true });
  });
});

describe('a tab that is left', () => {
  it('puts what it had not written yet in the local storage, which the next tab moves into the store', async () => {
    const local = new MemoryStorage();
    const a = openTab({ local });
    a.kept.keep(work('п'));
    await a.kept.flush();
    a.kept.keep(work('порт_1 = вкл')); // due only in half a second
    a.kept.leave();
    a.close(); // the page is gone: its timer never fires
    expect([...local.items.keys()]).toEqual([`${legacyKey} id-${ids}`]);
    const next = openTab({ local });
    let offered: string[] = [];
    await next.kept.takeBack(async (p) => {
      offered = [...offered, p.text];
      return true;
    });
    expect(offered).toEqual(['порт_1 = вкл']);
    expect(local.items.size).toBe(0);
    // All written before it was left: nothing goes to the local storage.
    next.kept.keep(work('порт_1 = вкл\nпауза'));
    await next.kept.flush();
    next.kept.leave();
    expect(local.items.size).toBe(0);
  });

  it("a tab reloaded lets go of its lock a moment after the new page asks: its work is offered all the same", async () => {
    const a = openTab();
    a.kept.keep(work('пауза'));
    await a.kept.flush();
    setTimeout(() => a.close(), 100);
    const next = openTab();
    const asked: string[] = [];
    const taking = next.kept.takeBack(async (p) => {
      asked.push(p.text);
      return true;
    });
    await passes(100);
    await taking;
    expect(asked).toEqual(['пауза']);
  });
});

describe('writes while typing', () => {
  it('at most one every half second, the last text always written', async () => {
    const store = await ProgramStore.open();
    const put = vi.spyOn(store, 'write');
    const a = openTab({ store: async () => store });
    let text = '';
    // Two seconds of typing, a key every 50 ms.
    for (let key = 0; key < 40; key++) {
      text += 'ф';
      a.kept.keep(work(text));
      await passes(50);
    }
    await a.kept.flush();
    expect(put.mock.calls.length).toBeLessThanOrEqual(2000 / keepIntervalMs + 1);
    expect(put.mock.calls.length).toBeGreaterThanOrEqual(2000 / keepIntervalMs);
    expect((await stored()).map((p) => p.text)).toEqual([text]);
  });
});

describe('a store that fails', () => {
  it('is said once, and again after a write succeeded in between', async () => {
    const store = await ProgramStore.open();
    let fail = true;
    const write = store.write.bind(store);
    vi.spyOn(store, 'write').mockImplementation(async (p, renamed) => {
      if (fail) throw new DOMException('full', 'QuotaExceededError');
      return write(p, renamed);
    });
    const a = openTab({ store: async () => store });
    for (const text of ['a', 'ab', 'abc']) {
      a.kept.keep(work(text));
      await passes(keepIntervalMs);
    }
    await a.kept.flush();
    expect(a.said).toEqual(['программа не сохраняется в браузере: место для данных сайта кончилось']);
    expect(a.kept.failure()).toBe(a.said[0]);
    fail = false;
    a.kept.keep(work('abcd'));
    await a.kept.flush();
    expect(a.kept.failure()).toBeUndefined();
    fail = true;
    await passes(keepIntervalMs);
    a.kept.keep(work('abcde'));
    await a.kept.flush();
    expect(a.said).toHaveLength(2);
  });

  it.each([
    ['no IndexedDB', new DOMException('none', 'NotSupportedError'), 'браузер не даёт сайту хранилища (приватное окно или запрет в настройках)'],
    ['a newer page took the store', new DOMException('newer', 'VersionError'), 'в другой вкладке открыта новая версия страницы, обновите эту вкладку'],
    ['anything else', new DOMException('?', 'UnknownError'), 'браузер отказал в записи (UnknownError)'],
  ])('is said with its reason: %s', async (_what, error, reason) => {
    const a = openTab({ store: () => Promise.reject(error) });
    expect(await a.kept.takeBack(async () => true)).toBeUndefined();
    a.kept.keep(work('x'));
    await a.kept.flush();
    expect(a.said).toEqual([`программа не сохраняется в браузере: ${reason}`]);
  });
});

describe('what earlier pages kept', () => {
  it("the one copy of the page before moves into the store, is offered, and leaves its old place", async () => {
    const local = new MemoryStorage();
    local.items.set(legacyKey, JSON.stringify({ text: 'порт_1 = вкл\nпауза', file: 'прог_0001.txt' }));
    const a = openTab({ local });
    let asked: KeptProgram | undefined;
    await a.kept.takeBack(async (p) => {
      asked = p;
      return true;
    });
    expect([asked?.text, asked?.file]).toEqual(['порт_1 = вкл\nпауза', 'прог_0001.txt']);
    expect(local.items.has(legacyKey)).toBe(false);
    expect((await stored()).map((p) => p.text)).toEqual(['порт_1 = вкл\nпауза']);
  });

  it('skips records it cannot read', async () => {
    const db = await openDB(databaseName, 1, {
      upgrade(d) {
        d.createObjectStore('programs', { keyPath: 'id' }).createIndex('time', 'time');
      },
    });
    for (const record of [
      { id: 'a', time: 3 }, // no text
      { id: 'b', time: 2, text: 5 },
      { id: 'c', time: '1', text: 'x' },
      { id: 'd', time: 1, text: 'пауза' }, // no name, no file: still work
    ])
      await db.put('programs', record);
    db.close();
    expect(await stored()).toEqual([{ id: 'd', name: '', file: '', time: 1, text: 'пауза', unsaved: true }]);
  });
});

describe('asking the browser to keep the data', () => {
  it.each([
    ['not yet persisted: asked', false, 1],
    ['persisted already: not asked', true, 0],
  ])('%s', async (_what, persisted, asks) => {
    const persist = vi.fn(async () => true);
    await askToPersist({ persisted: async () => persisted, persist } as unknown as StorageManager);
    expect(persist).toHaveBeenCalledTimes(asks);
  });

  it('goes on when the browser has no such thing or refuses', async () => {
    await expect(askToPersist(undefined)).resolves.toBeUndefined();
    const refusing = { persisted: async () => false, persist: () => Promise.reject(new Error('no')) };
    await expect(askToPersist(refusing as unknown as StorageManager)).resolves.toBeUndefined();
  });
});

// A tab's program, kept in the browser's store of programs (program_store.ts) so that a reload, a
// crash or a closed tab loses nothing: the next visit offers unsaved work back, as the desktop offers its
// recovery file, and the pupil's list shows every program kept, saved or not. Each program the tab
// holds (a new one once it is written in, a file opened, an example changed) is a record of its own;
// its saves mark it saved, and the next program goes into another. Each tab writes records of its own,
// and holds a lock named after the one it writes while it lives, so another tab neither offers that
// work back nor writes into it. While the text changes it is written at most every
// half second (typing in a long text is not slowed by storage), and at once when the tab is hidden. A
// tab that is left may be gone before a write to the store ends: what it had not written yet goes to the
// local storage at once, and the next visit moves it into the store. A write that fails is said once,
// until one succeeds again.
import type { KeptProgram, ProgramStore } from './program_store';
import { storageTexts } from './texts';

export interface Work {
  name: string;
  file: string;
  text: string;
}

export const keepIntervalMs = 500;

// Where the page before this one kept its one copy of unsaved work (all tabs shared it), and where a
// tab that is left puts what it had not written yet ("quorvel.unsavedWork <id>").
export const legacyKey = 'quorvel.unsavedWork';
const leftKey = (id: string) => `${legacyKey} ${id}`;

const lockName = (id: string) => `quorvel.program ${id}`;
// How long a record's lock is waited for before its tab counts as live: a tab just reloaded lets go of
// its locks a moment after the new page started.
const lockWaitMs = 300;

export interface KeptWorkOptions {
  store: () => Promise<ProgramStore>; // opened at the first use; rejects where the browser has none
  locks?: LockManager; // none where the page is not in a secure context: no tab can tell another is live
  local?: Storage; // the local storage, for what a tab that is left had not written yet
  now?: () => number;
  newId?: () => string;
  failed: (reason: string) => void;
  written?: () => void; // a write of the tab's program ended well (the list shows it)
}

export class KeptWork {
  private id: string | undefined; // this tab's record, from its first write or its adoption
  private readonly owned = new Set<string>(); // the records whose locks this tab holds
  private readonly releases = new Map<string, () => void>();
  private written = false; // the record is in the store
  private unwritten: { work: Work; unsaved: boolean } | undefined; // the latest work given, until written
  private lastWritten: (Work & { unsaved: boolean }) | undefined; // what the record holds, as this tab wrote it
  private givenName: string | undefined; // the name this tab last gave the record (a rename in the list keeps)
  // A text that is kept in a record this tab does not write (removed from the list, or held by another
  // live tab): not kept again as a record of this tab's until it changes.
  private untouched: string | undefined;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private lastWrite = -Infinity;
  private queue: Promise<void> = Promise.resolve();
  private failing: string | undefined; // what was said of the failed write, until one succeeds
  private storePromise: Promise<ProgramStore> | undefined;
  private readonly now: () => number;
  private readonly newId: () => string;

  constructor(private readonly options: KeptWorkOptions) {
    this.now = options.now ?? (() => Date.now());
    this.newId = options.newId ?? (() => crypto.randomUUID());
  }

  // The latest text of unsaved work; written now if the last write is half a second old, else then.
  keep(work: Work): void {
    this.unwritten = { work, unsaved: true };
    if (this.timer !== undefined) return;
    const wait = Math.max(0, this.lastWrite + keepIntervalMs - this.now());
    this.timer = setTimeout(() => {
      this.timer = undefined;
      this.write();
    }, wait);
  }

  // Nothing unsaved any more (saved, or back to what its file holds): the record says so now. A program
  // with neither a file nor a record (a new one not written in, an example as it was opened) is none
  // of the pupil's work yet: nothing is written.
  settle(work: Work): void {
    this.cancelTimer();
    if (!this.written && !work.file) {
      this.unwritten = undefined;
      return;
    }
    this.unwritten = { work, unsaved: false };
    this.write();
  }

  // The text is replaced by another program, which goes into a record of its own; the one so far stays
  // in the list. Its unsaved work, given up (the question before the text was replaced), is no longer
  // offered back on a later visit.
  another(): void {
    const last = this.unwritten ?? (this.lastWritten && { work: this.lastWritten, unsaved: this.lastWritten.unsaved });
    if (this.written && last?.unsaved) {
      this.cancelTimer();
      this.unwritten = { work: last.work, unsaved: false };
      this.write();
    }
    this.cancelTimer();
    this.unwritten = undefined;
    this.letGo();
  }

  // A kept program opened from the list: this tab writes its record from now on, unless a live tab
  // holds it (then its edits here go into a record of their own, the other tab's stays as it is).
  async adopt(program: KeptProgram): Promise<boolean> {
    const release = await this.hold(program.id, lockWaitMs);
    if (!release) {
      this.untouched = program.text;
      return false;
    }
    this.untouched = undefined;
    this.id = program.id;
    this.owned.add(program.id);
    this.releases.set(program.id, release);
    this.written = true;
    this.lastWritten = { name: program.name, file: program.file, text: program.text, unsaved: program.unsaved };
    this.givenName = undefined;
    return true;
  }

  // A record removed from the list: when it is this tab's program, the next edit keeps it afresh.
  forget(id: string): void {
    if (this.id !== id) return;
    const text = this.unwritten?.work.text ?? this.lastWritten?.text;
    this.cancelTimer();
    this.unwritten = undefined;
    this.letGo();
    this.untouched = text;
  }

  // The id of the record this tab writes, once it has one.
  current(): string | undefined {
    return this.written ? this.id : undefined;
  }

  private letGo(): void {
    const id = this.id;
    this.id = undefined;
    this.written = false;
    this.lastWritten = undefined;
    this.givenName = undefined;
    this.untouched = undefined;
    if (id === undefined) return;
    const release = this.releases.get(id);
    this.releases.delete(id);
    this.enqueue(async () => {
      this.owned.delete(id);
      release?.();
    });
  }

  // The tab's work goes on in a record of its own; the one written so far stays as it is (its text went
  // to a download the page cannot follow) and is offered back once this tab is closed.
  detach(): void {
    void this.flush();
    this.unwritten = undefined;
    this.id = undefined;
    this.written = false;
    this.lastWritten = undefined;
    this.givenName = undefined;
    this.untouched = undefined;
  }

  // Writes what waits now; resolves once every write asked for so far has ended.
  flush(): Promise<void> {
    if (this.timer !== undefined) {
      this.cancelTimer();
      this.write();
    }
    return this.queue;
  }

  // The tab is being left: what is not written yet goes to the local storage now, as a write to the
  // store may not outlive the page. Returns the id of the tab's record.
  leave(): string {
    this.id ??= this.newId();
    const work = this.unwritten?.unsaved ? this.unwritten.work : undefined;
    if (!work || !this.options.local) return this.id;
    try {
      this.options.local.setItem(
        leftKey(this.id),
        JSON.stringify({ id: this.id, ...work, time: this.now() } satisfies Omit<KeptProgram, 'unsaved'>),
      );
    } catch {
      // Nowhere left to put it; the leave question asked first.
    }
    return this.id;
  }

  // What was said when the last write failed, while none has succeeded since.
  failure(): string | undefined {
    return this.failing;
  }

  // The work other tabs left unsaved and no live tab holds, newest first: each is asked about in turn;
  // the first taken becomes this tab's own record and is returned; a refused one stays in the list,
  // given up (not offered again).
  async takeBack(ask: (program: KeptProgram) => Promise<boolean>): Promise<KeptProgram | undefined> {
    let candidates: KeptProgram[];
    try {
      const store = await this.store();
      await this.moveLeftBehind(store);
      candidates = (await store.newestFirst()).filter((p) => p.unsaved && p.id !== this.id);
    } catch (error) {
      this.report(error);
      return undefined;
    }
    for (const program of candidates) {
      const release = await this.hold(program.id, lockWaitMs);
      if (!release) continue; // a live tab's
      if (await ask(program)) {
        // This tab writes it from now on, under its lock; a record this tab had written meanwhile is no
        // longer its own.
        this.another();
        await this.queue;
        this.id = program.id;
        this.owned.add(program.id);
        this.releases.set(program.id, release);
        this.written = true;
        this.lastWritten = { name: program.name, file: program.file, text: program.text, unsaved: true };
        this.givenName = undefined;
        return program;
      }
      this.enqueue(async (s) => s.put({ ...program, unsaved: false }));
      await this.queue;
      release();
    }
    return undefined;
  }

  private store(): Promise<ProgramStore> {
    this.storePromise ??= this.options.store();
    return this.storePromise;
  }

  // What tabs that were left put in the local storage, and the one copy the page before this one kept:
  // records of the store from now on.
  private async moveLeftBehind(store: ProgramStore): Promise<void> {
    const local = this.options.local;
    if (!local) return;
    const keys: string[] = [];
    for (let i = 0; i < local.length; i++) {
      const key = local.key(i);
      if (key === legacyKey || key?.startsWith(`${legacyKey} `)) keys.push(key);
    }
    for (const key of keys) {
      let left: Partial<Record<keyof KeptProgram, unknown>> = {};
      try {
        left = JSON.parse(local.getItem(key) ?? '') as typeof left;
      } catch {
        // damaged: nothing to move
      }
      if (typeof left.text === 'string') {
        const file = typeof left.file === 'string' ? left.file : '';
        await store.put({
          id: typeof left.id === 'string' ? left.id : this.newId(),
          name: typeof left.name === 'string' ? left.name : file,
          file,
          time: typeof left.time === 'number' ? left.time : this.now(),
          text: left.text,
          unsaved: true,
        });
      }
      local.removeItem(key);
    }
  }

  private cancelTimer(): void {
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = undefined;
  }

  private write(): void {
    const given = this.unwritten;
    if (!given) return;
    const { work, unsaved } = given;
    const last = this.lastWritten;
    if (!this.written && work.text === this.untouched) {
      this.unwritten = undefined;
      return;
    }
    if (
      this.written &&
      last &&
      last.text === work.text &&
      last.name === work.name &&
      last.file === work.file &&
      last.unsaved === unsaved
    ) {
      this.unwritten = undefined;
      return;
    }
    this.lastWrite = this.now();
    const time = this.lastWrite;
    const id = (this.id ??= this.newId());
    const renamed = this.givenName !== undefined && this.givenName !== work.name;
    this.written = true;
    this.lastWritten = { ...work, unsaved };
    this.givenName = work.name;
    this.enqueue(async (store) => {
      if (!this.owned.has(id)) {
        this.owned.add(id);
        const release = await this.hold(id, undefined);
        if (release) this.releases.set(id, release);
      }
      try {
        await store.write({ id, ...work, time, unsaved }, renamed);
      } catch (error) {
        if (this.id === id) this.lastWritten = undefined; // written again at the next chance
        throw error;
      }
      if (this.unwritten === given) this.unwritten = undefined;
      this.options.written?.();
    });
  }

  // One store operation after another, in the order asked: a removal never overtakes a write.
  private enqueue(operation: (store: ProgramStore) => Promise<void>): void {
    this.queue = this.queue
      .then(async () => operation(await this.store()))
      .then(
        () => {
          this.failing = undefined;
        },
        (error: unknown) => this.report(error),
      );
  }

  private report(error: unknown): void {
    if (this.failing) return;
    this.failing = storageTexts.notKept(reasonOf(error));
    this.options.failed(this.failing);
  }

  // Takes the record's lock for the rest of the page's life, or until the returned release is called.
  // With waitMs: undefined when the lock is not free within that time (a live tab holds it).
  private hold(id: string, waitMs: number | undefined): Promise<(() => void) | undefined> {
    const locks = this.options.locks;
    if (!locks) return Promise.resolve(() => {});
    return new Promise((resolve) => {
      const options: LockOptions = waitMs === undefined ? {} : { signal: AbortSignal.timeout(waitMs) };
      locks
        .request(lockName(id), options, () => new Promise<void>((release) => resolve(release)))
        .catch(() => resolve(undefined));
    });
  }
}

function reasonOf(error: unknown): string {
  const name = error instanceof DOMException || error instanceof Error ? error.name : '';
  return storageTexts.reasons[name as keyof typeof storageTexts.reasons] ?? storageTexts.refused(name || String(error));
}

// Asked once a visit: a browser may keep the site's data through a clean-up of its storage. Whether it
// promised to (undefined: not known), which the list of programs says once when it did not.
export async function askToPersist(storage: StorageManager | undefined): Promise<boolean | undefined> {
  try {
    if (!storage?.persist) return undefined;
    if (await storage.persisted()) return true;
    return await storage.persist();
  } catch {
    // Not known: the work is kept all the same, only perhaps not protected from a clean-up.
    return undefined;
  }
}

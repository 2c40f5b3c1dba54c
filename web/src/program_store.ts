// The programs the browser keeps, in one IndexedDB store: a record a program, known by an id of its
// own, so each tab writes its own and none touches another's. Each program a tab holds has one, saved
// or not (kept_work.ts); the pupil's list (programs_panel.ts) shows them all, renames, deletes, exports
// and imports them.
//
// Schema, version 1: database "quorvel", store "programs" (key: id), index "time". A later version adds
// what it needs in `upgrade`, from the version the browser has; a tab of an older page then closes its
// connection (`blocking`) and says its writes fail, rather than hold the newer page up.
import { openDB, type DBSchema, type IDBPDatabase, type IDBPObjectStore } from 'idb';

export interface KeptProgram {
  id: string;
  name: string; // what the program is called: its file's name, an example's title, the default name
  file: string; // the file its text belongs to; '' for a program that has none
  time: number; // when it was last written, ms since 1970
  text: string; // as the editor holds it: LF between lines
  // Its text has changes that no file holds: offered back on a later visit. False once saved, or once
  // the pupil gave the changes up (the question before the text was replaced): kept, not offered.
  unsaved: boolean;
}

interface ProgramsSchema extends DBSchema {
  programs: { key: string; value: KeptProgram; indexes: { time: number } };
}

type ProgramsStore = IDBPObjectStore<ProgramsSchema, ['programs'], 'programs', 'readwrite'>;

export const databaseName = 'quorvel';
const version = 1;

// A stored record as this page reads it; undefined for one it cannot use (damaged, or written by a
// page that knows fields of other kinds).
export function programOf(value: unknown): KeptProgram | undefined {
  if (typeof value !== 'object' || value === null) return undefined;
  const v = value as Record<string, unknown>;
  if (typeof v.id !== 'string' || typeof v.text !== 'string' || typeof v.time !== 'number') return undefined;
  return {
    id: v.id,
    name: typeof v.name === 'string' ? v.name : '',
    file: typeof v.file === 'string' ? v.file : '',
    time: v.time,
    text: v.text,
    unsaved: v.unsaved !== false,
  };
}

export class ProgramStore {
  private closed = false;

  private constructor(private readonly db: IDBPDatabase<ProgramsSchema>) {}

  // Rejects where the browser gives no IndexedDB (or refuses it).
  static async open(): Promise<ProgramStore> {
    if (typeof indexedDB === 'undefined') throw new DOMException('no IndexedDB', 'NotSupportedError');
    let store: ProgramStore | undefined = undefined;
    const db = await openDB<ProgramsSchema>(databaseName, version, {
      upgrade(database, oldVersion) {
        if (oldVersion < 1) {
          const programs = database.createObjectStore('programs', { keyPath: 'id' });
          programs.createIndex('time', 'time');
        }
      },
      // A newer page wants the database: this one lets go and says so at its next write.
      blocking() {
        store?.close();
      },
    });
    store = new ProgramStore(db);
    return store;
  }

  // The reason a write fails from now on, for a store a newer page took over.
  private check(): void {
    if (this.closed) throw new DOMException('a newer version of the page holds the store', 'VersionError');
  }

  close(): void {
    this.closed = true;
    this.db.close();
  }

  async put(program: KeptProgram): Promise<void> {
    this.check();
    await this.db.put('programs', program);
  }

  // The tab's write of its program: the name the record has now stays unless the program's own name
  // changed (it was saved under another file), so a rename in the list is not undone by the next edit.
  async write(program: KeptProgram, renamed: boolean): Promise<void> {
    await this.change(async (store) => {
      const old = renamed ? undefined : programOf(await store.get(program.id));
      await store.put({ ...program, name: old?.name ?? program.name });
    });
  }

  // All of them or none: an import that cannot be kept whole leaves the store as it was.
  async putAll(programs: KeptProgram[]): Promise<void> {
    await this.change(async (store) => {
      const puts = programs.map((p) => {
        const put = store.put(p);
        put.catch(() => {}); // judged below, with the others
        return put;
      });
      await Promise.all(puts);
    });
  }

  // False when there is no such record (another tab removed it).
  async rename(id: string, name: string): Promise<boolean> {
    let found = false;
    await this.change(async (store) => {
      const old = programOf(await store.get(id));
      found = old !== undefined;
      if (old) await store.put({ ...old, name });
    });
    return found;
  }

  // One read-write transaction: what the work did is kept once the transaction ends, or nothing of it
  // (a write refused at once, as one refused later, undoes the writes before it).
  private async change(work: (store: ProgramsStore) => Promise<void>): Promise<void> {
    this.check();
    const tx = this.db.transaction('programs', 'readwrite');
    const done = tx.done;
    done.catch(() => {}); // judged below
    try {
      await work(tx.store);
      await done;
    } catch (error) {
      try {
        tx.abort();
      } catch {
        // ended already
      }
      throw error;
    }
  }

  async get(id: string): Promise<KeptProgram | undefined> {
    this.check();
    return programOf(await this.db.get('programs', id));
  }

  async remove(id: string): Promise<void> {
    this.check();
    await this.db.delete('programs', id);
  }

  // Every usable record, the one written last first.
  async newestFirst(): Promise<KeptProgram[]> {
    this.check();
    const found: KeptProgram[] = [];
    let cursor = await this.db.transaction('programs').store.index('time').openCursor(null, 'prev');
    while (cursor) {
      const program = programOf(cursor.value);
      if (program) found.push(program);
      cursor = await cursor.continue();
    }
    return found;
  }
}

// Unsaved work kept in the browser's storage at every change, so a reload, a crash or a closed tab
// loses nothing: the next visit offers it back, as the desktop offers its recovery file.

export interface KeptWork {
  text: string;
  file: string; // the file the text belongs to; empty for a new program
}

export const storageKey = 'quorvel.unsavedWork';

export class WorkStore {
  constructor(private readonly storage: Storage | undefined = safeLocalStorage()) {}

  keep(work: KeptWork): void {
    try {
      this.storage?.setItem(storageKey, JSON.stringify(work));
    } catch {
      // Storage full or refused (a private window): the work is still on the screen.
    }
  }

  remove(): void {
    try {
      this.storage?.removeItem(storageKey);
    } catch {
      // nothing kept, nothing to remove
    }
  }

  read(): KeptWork | undefined {
    let raw: string | null = null;
    try {
      raw = this.storage?.getItem(storageKey) ?? null;
    } catch {
      return undefined;
    }
    if (!raw) return undefined;
    try {
      const work = JSON.parse(raw) as Partial<KeptWork>;
      if (typeof work.text !== 'string') return undefined;
      return { text: work.text, file: typeof work.file === 'string' ? work.file : '' };
    } catch {
      return undefined;
    }
  }
}

function safeLocalStorage(): Storage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

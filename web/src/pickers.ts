// Choosing a file to open or to save to: the File System Access API where the browser has it (the
// chosen file itself is written), else a file input and a download named after the file.
import { messages } from './texts';

interface PickerType {
  description: string;
  accept: Record<string, string[]>;
}
interface PickerOptions {
  types?: PickerType[];
  excludeAcceptAllOption?: boolean;
  suggestedName?: string;
  startIn?: FileSystemHandle;
  id?: string;
}
interface Pickers {
  showOpenFilePicker?: (options?: PickerOptions) => Promise<FileSystemFileHandle[]>;
  showSaveFilePicker?: (options?: PickerOptions) => Promise<FileSystemFileHandle>;
}

// What a chooser offers: program files, or another kind of text file (a lesson task) in a folder the
// browser remembers apart.
export interface FileKind {
  description: string;
  extension: string;
  id: string;
  type?: string; // its media type; text/plain when none
}

const programFiles: FileKind = { description: messages.fileFilter, extension: '.txt', id: 'programs' };
// The timeline's table, saved where the user chooses as a program is.
// The archive of every kept program (programs_archive.ts).
export const zipFiles: FileKind = { description: 'Архив ZIP (*.zip)', extension: '.zip', id: 'archives', type: 'application/zip' };
export const csvFiles: FileKind = { description: 'CSV (*.csv)', extension: '.csv', id: 'timeline', type: 'text/csv' };

function typesOf(kind: FileKind): PickerType[] {
  return [{ description: kind.description, accept: { [kind.type ?? 'text/plain']: [kind.extension] } }];
}

export interface OpenedFile {
  name: string;
  read(): Promise<Uint8Array>; // rejects when the file cannot be read
  handle?: FileSystemFileHandle;
}

export interface SaveTarget {
  name: string;
  write(bytes: Uint8Array): Promise<void>; // rejects when the file cannot be written
  handle?: FileSystemFileHandle;
  // A download: the browser saves it where it saves downloads, or the user refuses it, and the page
  // cannot tell which.
  download?: boolean;
}

function cancelled(error: unknown): boolean {
  return error instanceof DOMException && error.name === 'AbortError';
}

// undefined: the user cancelled. Rejects when the browser refuses the chooser (a policy, a lost
// permission).
export async function pickFileToOpen(
  startIn?: FileSystemFileHandle,
  kind: FileKind = programFiles,
): Promise<OpenedFile | undefined> {
  const w = window as unknown as Pickers;
  if (w.showOpenFilePicker) {
    let handles: FileSystemFileHandle[];
    try {
      handles = await w.showOpenFilePicker({ types: typesOf(kind), id: kind.id, ...(startIn ? { startIn } : {}) });
    } catch (error) {
      if (cancelled(error)) return undefined;
      throw error;
    }
    const handle = handles[0];
    if (!handle) return undefined;
    return {
      name: handle.name,
      handle,
      read: async () => new Uint8Array(await (await handle.getFile()).arrayBuffer()),
    };
  }
  const file = await chooseWithInput(`${kind.extension},${kind.type ?? 'text/plain'}`);
  if (!file) return undefined;
  return { name: file.name, read: async () => new Uint8Array(await file.arrayBuffer()) };
}

function chooseWithInput(accept: string): Promise<File | undefined> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = accept;
    input.hidden = true;
    input.addEventListener('change', () => {
      resolve(input.files?.[0]);
      input.remove();
    });
    input.addEventListener('cancel', () => {
      resolve(undefined);
      input.remove();
    });
    document.body.append(input);
    input.click();
  });
}

// undefined: the user cancelled. Rejects when the browser refuses the chooser.
export async function pickFileToSave(
  suggestedName: string,
  startIn?: FileSystemFileHandle,
  kind: FileKind = programFiles,
): Promise<SaveTarget | undefined> {
  const w = window as unknown as Pickers;
  if (w.showSaveFilePicker) {
    let handle: FileSystemFileHandle;
    try {
      handle = await w.showSaveFilePicker({
        types: typesOf(kind),
        suggestedName,
        id: kind.id,
        ...(startIn ? { startIn } : {}),
      });
    } catch (error) {
      if (cancelled(error)) return undefined;
      throw error;
    }
    return {
      name: handle.name,
      handle,
      write: async (bytes) => {
        const stream = await handle.createWritable();
        try {
          await stream.write(bytes as Uint8Array<ArrayBuffer>);
          await stream.close();
        } catch (error) {
          await stream.abort().catch(() => undefined);
          throw error;
        }
      },
    };
  }
  // Without the API the browser saves a download under the file's name.
  return {
    name: suggestedName,
    write: async (bytes) => download(suggestedName, bytes, kind.type ?? 'text/plain'),
    download: true,
  };
}

function download(name: string, bytes: Uint8Array, type: string): void {
  const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  window.setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

// Every kept program as one ZIP archive, and back: each program a file of its own, as Save writes a
// program file (the core's encoding: CP1251, CR LF after every line), under its name made safe and
// unique (program_names.ts), dated by when it was last written. An archive read back gives a program for
// each .txt file in it, read as Open reads a file (CP1251, or UTF-8 where it is valid).
import { unzipSync, zipSync, type Zippable } from 'fflate';

import type { KeptProgram } from './program_store';
import { programNameOfEntry, uniqueFileNames } from './program_names';

// The core's program files, as Save and Open use them.
export interface ProgramFileCodec {
  encodeFile(text: string): { invalidLine: number; bytes?: Uint8Array };
  readFileBytes(bytes: Uint8Array): { status: string; text?: string };
  fitsProgramFile(text: string): boolean;
  maxProgramFileBytes: number;
}

// An archive larger than this is refused before it is read: a thousand programs of the largest kind.
export const maxArchiveBytes = 20 * 1024 * 1024;
const maxEntries = 2000;

export type Archived =
  | { bytes: Uint8Array; count: number }
  | { invalid: { program: KeptProgram; line: number } }; // a line Save would refuse: no archive

export function archiveOf(programs: readonly KeptProgram[], codec: ProgramFileCodec): Archived {
  const names = uniqueFileNames(programs.map((p) => p.name || p.file));
  const entries: Zippable = {};
  for (const [i, program] of programs.entries()) {
    const encoded = codec.encodeFile(program.text);
    if (encoded.invalidLine !== 0 || !encoded.bytes) return { invalid: { program, line: encoded.invalidLine } };
    entries[names[i]!] = [encoded.bytes, { mtime: new Date(program.time) }];
  }
  return { bytes: zipSync(entries, { level: 6 }), count: programs.length };
}

export interface ReadArchive {
  programs: { name: string; text: string; time: number }[];
  tooLarge: string[]; // program files beyond the program files' limit, left out
}

// Throws on an archive that cannot be read (damaged, not a ZIP, too many entries).
export function programsOfArchive(bytes: Uint8Array, codec: ProgramFileCodec): ReadArchive {
  const tooLarge: string[] = [];
  const times = new Map<string, number>();
  let entries = 0;
  const files = unzipSync(bytes, {
    filter: (entry) => {
      if (++entries > maxEntries) throw new RangeError('too many entries');
      const name = programNameOfEntry(entry.name);
      if (!name) return false;
      if (entry.originalSize > codec.maxProgramFileBytes) {
        tooLarge.push(name);
        return false;
      }
      times.set(entry.name, entry.mtime instanceof Date ? entry.mtime.getTime() : Number(entry.mtime));
      return true;
    },
  });
  const programs: ReadArchive['programs'] = [];
  for (const [path, content] of Object.entries(files)) {
    const name = programNameOfEntry(path)!;
    const read = codec.readFileBytes(content);
    if (read.status !== 'read' || read.text === undefined || !codec.fitsProgramFile(read.text)) {
      tooLarge.push(name);
      continue;
    }
    const time = times.get(path);
    programs.push({ name, text: read.text, time: time !== undefined && Number.isFinite(time) ? time : Date.now() });
  }
  return { programs, tooLarge };
}

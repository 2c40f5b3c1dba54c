// The archive of kept programs: the names its files get, and a round trip through the core's program
// files (CP1251 bytes, CR LF), with what an archive that cannot be taken whole says.
import { strToU8, unzipSync, zipSync } from 'fflate';
import { describe, expect, it } from 'vitest';

import { programNameOfEntry, safeFileName, uniqueFileNames } from '../src/program_names';
import { archiveOf, programsOfArchive } from '../src/programs_archive';
import type { KeptProgram } from '../src/program_store';
import { testCore } from './core';

describe('file names in the archive', () => {
  it.each([
    ['огни.txt', 'огни.txt'],
    ['огни', 'огни.txt'],
    ['пример: Бегущий огонь', 'пример_ Бегущий огонь.txt'],
    ['a/b\\c', 'a_b_c.txt'],
    ['  ..скрытый.  ', 'скрытый.txt'],
    ['что?<>|*"', 'что______.txt'],
    ['tab\there', 'tab_here.txt'],
    ['', 'программа.txt'],
    ['...', 'программа.txt'],
    ['.txt', 'программа.txt'],
    ['CON', 'CON_.txt'],
    ['lpt1.TXT', 'lpt1_.txt'],
    ['Я'.repeat(100), `${'Я'.repeat(80)}.txt`],
  ])('%j is written as %j', (name, file) => {
    expect(safeFileName(name)).toBe(file);
  });

  it.each([
    [['а', 'а', 'а.txt'], ['а.txt', 'а (2).txt', 'а (3).txt']],
    [['Огни', 'огни.txt', 'ОГНИ (2)'], ['Огни.txt', 'огни (2).txt', 'ОГНИ (2) (2).txt']],
    [['x:y', 'x_y'], ['x_y.txt', 'x_y (2).txt']],
    [['', ''], ['программа.txt', 'программа (2).txt']],
  ])('%j are told apart as %j', (names, files) => {
    expect(uniqueFileNames(names)).toEqual(files);
  });

  it.each([
    ['огни.txt', 'огни.txt'],
    ['папка/огни.TXT', 'огни.TXT'],
    ['a\\b.txt', 'b.txt'],
    ['папка/', undefined],
    ['рисунок.png', undefined],
    ['.txt', undefined],
    ['__MACOSX/._огни.txt', undefined],
  ])('the entry %j is the program %j', (path, name) => {
    expect(programNameOfEntry(path)).toBe(name);
  });
});

const program = (name: string, text: string, time = 1_700_000_000_000): KeptProgram => ({
  id: name,
  name,
  file: name,
  time,
  text,
  unsaved: false,
});

describe('the archive', () => {
  it('holds each program as Save writes it, and gives back the same names and texts', async () => {
    const core = await testCore();
    const programs = [
      program('огни.txt', '// Ёлка, ёж, №1, Ґ ґ Є є І і Ї ї Ў ў\nпорт_1 = вкл'),
      program('огни', 'пауза', 1_600_000_000_000),
    ];
    const archived = archiveOf(programs, core);
    if (!('bytes' in archived)) throw new Error('not archived');
    const entries = unzipSync(archived.bytes);
    expect(Object.keys(entries)).toEqual(['огни.txt', 'огни (2).txt']);
    for (const [i, p] of programs.entries()) {
      const saved = core.encodeFile(p.text).bytes!;
      expect(entries[Object.keys(entries)[i]!]).toEqual(saved);
    }
    // Ё is 0xA8 and ё 0xB8 in CP1251; every line ends in CR LF.
    const first = entries['огни.txt']!;
    expect([...first.slice(0, 5)]).toEqual([0x2f, 0x2f, 0x20, 0xa8, 0xeb]);
    expect([...first.slice(-2)]).toEqual([0x0d, 0x0a]);

    const back = programsOfArchive(archived.bytes, core);
    expect(back.tooLarge).toEqual([]);
    expect(back.programs.map((p) => [p.name, p.text])).toEqual([
      ['огни.txt', programs[0]!.text],
      ['огни (2).txt', 'пауза'],
    ]);
  });

  it('refuses a program with a character CP1251 cannot write, naming it and its line', async () => {
    const core = await testCore();
    const archived = archiveOf([program('a.txt', 'пауза'), program('b.txt', 'пауза\n// ☺')], core);
    expect('invalid' in archived && [archived.invalid.program.name, archived.invalid.line]).toEqual(['b.txt', 2]);
  });

  it('reads only program files, leaves out one beyond the limit by name, and throws on a damaged archive', async () => {
    const core = await testCore();
    const big = new Uint8Array(core.maxProgramFileBytes + 1).fill(0x20);
    const bytes = zipSync({
      'a.txt': strToU8('пауза'), // UTF-8, read as Open reads it
      'b/большой.txt': big,
      'c.png': new Uint8Array([1, 2, 3]),
    });
    const read = programsOfArchive(bytes, core);
    expect(read.programs.map((p) => [p.name, p.text])).toEqual([['a.txt', 'пауза']]);
    expect(read.tooLarge).toEqual(['большой.txt']);
    expect(() => programsOfArchive(bytes.slice(0, bytes.length - 30), core)).toThrow();
    expect(() => programsOfArchive(strToU8('не архив'), core)).toThrow();
    const cut = bytes.slice();
    cut.fill(0, 30, 60); // the first entry's data
    expect(() => programsOfArchive(cut, core)).toThrow();
  });
});

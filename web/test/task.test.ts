// The lesson tasks through the page's core, compiled with emscripten: the ten tasks read and are done by
// their solutions, a pupil's broken line is caught by the check the desktop's tests name, a bad file
// gives its errors on their lines, and the sentence the page says of a verdict.
import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { describe, expect, it } from 'vitest';

import type { LessonTask } from '../src/core_types';
import { testCore } from './core';

const core = await testCore();
const tasksFolder = resolve(__dirname, '../../examples/tasks');

function taskOf(bytes: Uint8Array | string): LessonTask {
  return new core.LessonTask(typeof bytes === 'string' ? new TextEncoder().encode(bytes) : bytes);
}

function lessonTask(stem: string): LessonTask {
  return taskOf(new Uint8Array(readFileSync(resolve(tasksFolder, `${stem}.task`))));
}

// A solution as the editor holds it once opened (CP1251 with CR LF on disk).
function solutionText(stem: string): string {
  const read = core.readFileBytes(new Uint8Array(readFileSync(resolve(tasksFolder, 'solutions', `${stem}.txt`))));
  if (read.status !== 'read') throw new Error(stem);
  return read.text;
}

// The ways pupils err, each caught by the check tests/task_examples_test.cpp names for it: the line of
// the solution replaced, its remark kept.
const broken: [string, number, string, number][] = [
  ['01_porty', 4, 'пауза+', 3],
  ['02_migalka', 4, 'пауза++++', 2],
  ['03_perehody', 11, 'переход метка_9', 3],
  ['04_ogon', 11, 'порт_3 = 00010000', 5],
  ['05_knopki', 3, 'если кн_2==вкл тогда порт_3 = вкл', 2],
  ['06_schet', 7, 'если А<9 тогда переход метка_1', 5],
  ['07_rele', 5, 'реле_2 = выкл', 3],
  ['08_melodiya', 6, 'звук = си', 4],
  ['09_sohr', 6, 'порт_1 = сохр_1', 4],
  ['10_svetofor', 9, 'если кн_1==вкл тогда переход метка_2', 1],
];

describe('the lesson tasks in the page', () => {
  it('are the ten of the examples folder', () => {
    const files = readdirSync(tasksFolder).filter((f) => f.endsWith('.task'));
    expect(files.map((f) => f.replace(/\.task$/, '')).sort()).toEqual(broken.map(([stem]) => stem));
  });

  it.each(broken)('%s: done by its solution, not with line %i as "%s" (check %i)', (stem, line, replacement, caught) => {
    const task = lessonTask(stem);
    try {
      expect(task.errors()).toEqual([]);
      const right = task.check(solutionText(stem));
      expect(right.program.passed).toBe(true);
      expect(right.checks.filter((c) => !c.passed)).toEqual([]);
      expect(right.allPassed).toBe(true);
      expect(right.passed).toBe(task.checks());

      const lines = solutionText(stem).split('\n');
      const old = lines[line - 1] ?? '';
      const remark = old.indexOf('//');
      lines[line - 1] = remark < 0 ? replacement : `${replacement} ${old.slice(remark)}`;
      const wrong = task.check(lines.join('\n'));
      expect(wrong.program.passed).toBe(true);
      expect(wrong.allPassed).toBe(false);
      expect(wrong.checks.find((c) => !c.passed)?.number).toBe(caught);
    } finally {
      task.delete();
    }
  });

  it("gives the starter as the editor's text and the text's lines", () => {
    const task = lessonTask('02_migalka');
    try {
      expect(task.title()).toBe('Своя мигалка');
      expect(task.text()).toEqual(['Порт 2 мигает без конца: 0,3 секунды горит,', '0,2 секунды не горит. Остальные порты не горят.']);
      expect(task.starter()).toBe('метка_1:\nпорт_2 = вкл\nпереход метка_1');
    } finally {
      task.delete();
    }
  });

  // As quorvel-cli task reports the starter of 02_migalka.task.
  it("judges the starter as the teacher's tool does", () => {
    const task = lessonTask('02_migalka');
    try {
      const verdict = task.check(task.starter());
      expect(verdict.passed).toBe(2);
      expect(verdict.total).toBe(3);
      expect(verdict.endMs).toBe(520);
      expect(verdict.checks.map((c) => [c.number, c.passed, c.reached])).toEqual([
        [1, true, true],
        [2, false, true],
        [3, true, true],
      ]);
      const failed = verdict.checks[1]!;
      expect(failed.expected).toBe('порт_2 мигает: вкл 300 мс, выкл 200 мс, 5 раз, допуск 20 мс');
      expect(failed.seen).toBe('не выключается: вкл уже 520 мс');
      expect([failed.atMs, failed.atText, failed.line]).toEqual([520, '520 мс', 14]);
      expect(verdict.said).toBe(
        'задание: пройдено 2 из 3; не пройдена проверка 2: Порт 2 мигает: 0,3 с горит, 0,2 с не горит.',
      );
    } finally {
      task.delete();
    }
  });

  it('runs no check of a program that fails its own check, and says the check with its line', () => {
    const task = lessonTask('02_migalka');
    try {
      const verdict = task.check('метка_1:\nпорт_2 = вкл\nпереход метка_9');
      expect(verdict.program).toEqual({ text: 'ОШИБКА: неверная метка [ 9 ] !', passed: false, line: 3 });
      expect(verdict.checks.every((c) => !c.reached && !c.passed)).toBe(true);
      expect(verdict.checks[0]?.seen).toBe('не проверено: программа не прошла проверку');
      expect(verdict.said).toBe(
        'задание: программа не прошла проверку: ОШИБКА: неверная метка [ 9 ] !',
      );
    } finally {
      task.delete();
    }
  });

  const head = 'задача: т\nтекст:\nт\nпроверки:\nстарт\n'; // the script starts on line 6
  it.each([
    [head + '1. с\nпорт_8 = 1\n', ['стр. 7: порт: номер от 1 до 7']],
    [head + '1. с\nреле_1 = 2\n', ['стр. 7: значение «реле_1»: вкл, выкл, 1 или 0']],
    [
      head + '1. с\nпорт_8 = 1\n2. с\nреле_1 = 2\n',
      ['стр. 7: порт: номер от 1 до 7', 'стр. 9: значение «реле_1»: вкл, выкл, 1 или 0'],
    ],
  ])('a bad file gives every error on its line and nothing else: %j', (file, errors) => {
    const task = taskOf(file);
    try {
      expect(task.errors()).toEqual(errors);
      expect(task.title()).toBe('');
      expect(task.checks()).toBe(0);
    } finally {
      task.delete();
    }
  });

  it('takes a file beyond the limit for no task', () => {
    const task = taskOf(new Uint8Array(64 * 1024 + 1).fill(0x20));
    try {
      expect(task.errors()).toEqual(['файл больше 65536 байт: это не задача']);
    } finally {
      task.delete();
    }
  });
});

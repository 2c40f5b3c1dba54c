import { describe, expect, it } from 'vitest';

import { messages } from '../src/texts';
import { numberedLines, printDate } from '../src/print';
import { useCommandKeys } from '../src/keys';
import { hintOf, toolButtons } from '../src/toolbar';
import { testCore } from './core';

useCommandKeys((await testCore()).commandKeys());

describe('tool bar hints', () => {
  it("are the desktop's hints with the page's keys", () => {
    expect(Object.fromEntries(toolButtons.map((b) => [b.action, hintOf(b)]))).toEqual({
      new: 'новый... ( Alt+N )',
      open: 'открыть файл с программой ( Ctrl+O )',
      examples: 'открыть пример ( Ctrl+E )',
      openTask: 'задание ( Ctrl+D )',
      programs: 'мои программы, примеры и задания ( Alt+M )',
      save: 'записать программу в файл ( Ctrl+S )',
      print: 'распечатать программу ( Ctrl+P )',
      share: 'поделиться ссылкой на программу',
      timeline: 'временная диаграмма ( Alt+T )',
      settings: 'настройки',
      help: 'справка ( F1 )',
      check: 'проверить программу ( F5 )',
      run: 'проверить, загрузить и запустить ( Ctrl+Enter )',
      upload: 'загрузить программу в плату ( F8 ) ',
      connect: 'Подключить плату…',
    });
  });
});

describe('the window texts built from numbers', () => {
  it.each([
    [1, 1, 'стр.=  1 /   1'],
    [12, 345, 'стр.= 12 / 345'],
    [1000, 1000, 'стр.=1000 / 1000'],
  ])('line counter %i of %i', (line, lines, text) => {
    expect(messages.lineCounter(line, lines)).toBe(text);
  });

  it.each([
    [7, '[стр.  7] ОШИБКА: недопустимый символ'],
    [123, '[стр.123] ОШИБКА: недопустимый символ'],
  ])('a line Save cannot write: %i', (line, text) => {
    expect(messages.invalidLine(line, 'ОШИБКА: недопустимый символ')).toBe(text);
  });
});

describe('the printout', () => {
  it('numbers the lines right-aligned to the widest number', () => {
    expect(numberedLines(['порт_1 = вкл', '', ' пауза'])).toEqual(['1  порт_1 = вкл', '2  ', '3   пауза']);
    const ten = numberedLines(Array.from({ length: 10 }, (_, i) => `l${i + 1}`));
    expect([ten[0], ten[9]]).toEqual([' 1  l1', '10  l10']);
  });

  it('dates its pages as the desktop does', () => {
    expect(printDate(new Date(2026, 0, 5))).toBe('05.01.2026');
  });
});

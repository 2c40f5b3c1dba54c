import { describe, expect, it } from 'vitest';

import { messages } from '../src/texts';
import { hintOf, toolButtons } from '../src/toolbar';

describe('tool bar hints', () => {
  it("are the desktop's hints with the page's keys", () => {
    expect(Object.fromEntries(toolButtons.map((b) => [b.action, hintOf(b)]))).toEqual({
      new: 'новый... ( Alt+N )',
      open: 'открыть файл с программой ( Ctrl+O )',
      save: 'записать программу в файл ( Ctrl+S )',
      timeline: 'временная диаграмма ( Alt+T )',
      help: 'справка ( F1 )',
      check: 'проверить программу ( F5 )',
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

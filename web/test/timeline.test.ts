import { describe, expect, it } from 'vitest';

import { useStatusLayout, type StatusRecord } from '../src/record';
import { TimelinePlot, portOf } from '../src/timeline_view';
import { testCore } from './core';

// The record's signals are where the core's layout puts them.
useStatusLayout((await testCore()).statusLayout());

// The rows alone: no record or canvas is reached while they are built.
const plot = () => new TimelinePlot({} as StatusRecord, {} as CanvasRenderingContext2D, () => 0);
const names = (p: TimelinePlot) => p.rows.map((row) => row.name.trim());

describe("the timeline's rows, as the desktop's", () => {
  it('list the ports (порт_1 open), relays, keys, buttons, А, В and the step', () => {
    const p = plot();
    expect(names(p)).toEqual([
      'порт_1', ...Array.from({ length: 8 }, (_, i) => `порт_1.${i + 1}`),
      'порт_2', 'порт_3', 'порт_4', 'порт_5', 'порт_6', 'порт_7',
      'реле_1', 'реле_2', 'реле_3', 'реле_4',
      'ключ_1', 'ключ_2', 'ключ_3', 'ключ_4', 'ключ_5', 'ключ_6',
      'кн_1', 'кн_2', 'кн_3', 'кн_4',
      'А', 'В', 'шаг',
    ]);
    // Value rows 30 px, bit rows 17, 4 above and below.
    expect(p.contentHeight).toBe(10 * 30 + 22 * 17 + 2 * 4);
    expect(p.rows.filter(portOf).map(portOf)).toEqual([1, 2, 3, 4, 5, 6, 7]);
  });

  it("open and fold a port's bits under its value, and show the note where it is known", () => {
    const p = plot();
    p.setPortOpen(1, false);
    p.setPortOpen(7, true);
    p.setNoteShown(true);
    const rows = names(p);
    expect(rows.slice(0, 7)).toEqual(['порт_1', 'порт_2', 'порт_3', 'порт_4', 'порт_5', 'порт_6', 'порт_7']);
    expect(rows[7]).toBe('порт_7.1');
    expect(rows.slice(-4)).toEqual(['звук', 'А', 'В', 'шаг']);
    const y = p.rows.map((row) => row.y);
    expect(y.slice(1).every((at, i) => at === y[i] + p.rows[i].height)).toBe(true);
  });
});

// The core's view rules as the page receives them through the bindings: the status block's layout
// that the page reads every block by, the monitor's words from the page's state, the line rules on
// the image's word lines.
import { describe, expect, it } from 'vitest';

import type { MonitorState } from '../src/core_types';
import { testCore } from './core';

const core = await testCore();
const layout = core.statusLayout();

describe("the status block's layout, from the core", () => {
  it("names each signal the page reads as the core's table does (the CSV's columns)", () => {
    expect(layout.signalNames).toEqual([
      'step', 'run_state', 'port_1', 'port_2', 'port_3', 'port_4', 'port_5', 'port_6', 'port_7',
      'relays', 'keys', 'buttons', 'А', 'В', 'note',
    ]);
    const names: [keyof typeof layout.signals, string][] = [
      ['step', 'step'], ['runState', 'run_state'], ['port1', 'port_1'], ['relays', 'relays'], ['keys', 'keys'],
      ['buttons', 'buttons'], ['a', 'А'], ['b', 'В'], ['note', 'note'],
    ];
    for (const [signal, name] of names) expect(layout.signalNames[layout.signals[signal]], signal).toBe(name);
    expect(layout.runState).toEqual({ running: 0x02, stopped: 0x04, atInitialState: 0x08 });
  });

  it('reads a block where the board puts each value', () => {
    // Bytes as the board sends them: buttons 0, the ports 2..8, keys 10, relays 11, А 14, В 15, the
    // step 16..17 (low first), the run state 18, the note 19.
    const block = new Uint8Array(layout.size);
    block.set([0x05, 0, 0x01, 0x02, 0xa5, 0, 0, 0, 0x80, 0, 0x21, 0x08, 0, 0, 200, 7, 0x34, 0x12, 0x02, 12]);
    const v = core.statusValues(block);
    const s = layout.signals;
    const rows: [string, number, number][] = [
      ['step', v[s.step]!, 0x1234], ['run state', v[s.runState]!, 0x02], ['порт_1', v[s.port1]!, 0x01],
      ['порт_3', v[s.port1 + 2]!, 0xa5], ['порт_7', v[s.port1 + 6]!, 0x80], ['keys', v[s.keys]!, 0x21],
      ['relays', v[s.relays]!, 0x08], ['buttons', v[s.buttons]!, 0x05], ['А', v[s.a]!, 200], ['В', v[s.b]!, 7],
      ['note', v[s.note]!, 12],
    ];
    for (const [what, got, expected] of rows) expect(got, what).toBe(expected);
    expect(core.statusValues(new Uint8Array(0))).toEqual([]);
  });
});

describe("the session's monitor fields, from the core", () => {
  it('place every field the page reads once, inside the block', () => {
    const { fields, count, boardStatusSize } = core.monitorLayout();
    const places = Object.values(fields);
    // порт_1 takes seven places: the other six ports follow it.
    const taken = [...places, ...[1, 2, 3, 4, 5, 6].map((n) => fields.port1 + n)];
    expect(new Set(taken).size, 'a place read twice').toBe(taken.length);
    expect(Math.min(...taken)).toBe(0);
    expect(Math.max(...taken)).toBe(count - 1);
    expect(boardStatusSize).toBe(layout.size);
  });
});

const state = (fields: Partial<MonitorState>): MonitorState => ({
  ports: [0, 0, 0, 0, 0, 0, 0],
  step: 0,
  keys: 0,
  relays: 0,
  buttons: 0,
  a: 0,
  b: 0,
  runState: 0,
  refresh: true,
  linkUp: true,
  ioCount: 0,
  portOpen: true,
  down: 2,
  virtualBoard: true,
  ...fields,
});

describe("the monitor's words", () => {
  it("are the window's, with the page's own names where its cells differ", () => {
    const t = core.monitorTexts(
      state({ ports: [0xa5, 4, 0, 0, 0, 0, 0], step: 65535, keys: 0x21, relays: 0x08, buttons: 0x02, a: 200, b: 7, runState: 0x04 }),
    );
    const rows: [string, string][] = [
      [t.step.shown, '65535'],
      [t.pageStep, 'ШАГ: 65535'],
      [t.portBits[0]!.shown, '10100101'],
      [t.portValues[0]!.shown, '165'],
      [t.pagePorts[0]!, 'порт_1: 165 (10100101)'],
      [t.pagePorts[1]!, 'порт_2: 4 (00000100)'],
      [t.keys[0]!.shown, 'вкл'],
      [t.keys[0]!.name, 'ключ_1: вкл'],
      [t.relays[3]!.name, 'реле_4: вкл'],
      [t.relays[0]!.name, 'реле_1: выкл'],
      [t.buttons[1]!.shown, 'вкл'],
      [t.pageButtons[1]!, 'кн_2: вкл'],
      [t.pageButtons[0]!, 'кн_1: выкл'],
      [t.a.name, 'А: 200'],
      [t.b.name, 'В: 7'],
      [t.runControl, 'управление: программа остановлена'],
    ];
    for (const [got, expected] of rows) expect(got).toBe(expected);
  });
});

describe('the line rules', () => {
  // The words of an image: lines 2, 4 (two words), 6 and 7.
  const lines = Uint16Array.from([2, 4, 4, 6, 7]);

  it('give the first words of the marked lines, and the first word from a line on', () => {
    expect(core.firstWordsOfLines(lines, [7, 4, 2])).toEqual([0, 1, 4]);
    expect(core.firstWordsOfLines(lines, [3, 5])).toEqual([]);
    const from: [number, number][] = [[1, 0], [3, 1], [5, 3], [7, 4], [8, -1]];
    for (const [line, word] of from) expect(core.firstWordFromLine(lines, line), `line ${line}`).toBe(word);
  });

  it('mark the running line only while the board runs or stands at a word of the program on the screen', () => {
    const rows: [string, number, number, boolean, boolean, number][] = [
      ['running', 0x02, 3, true, true, 6],
      ['stopped', 0x04, 2, true, true, 4],
      ['at the initial state', 0x08, 3, true, true, 0],
      ['no link', 0x02, 3, false, true, 0],
      ['another program', 0x02, 3, true, false, 0],
      ['past the image', 0x02, 5, true, true, 0],
    ];
    for (const [what, runState, step, linkUp, uploaded, line] of rows)
      expect(core.runningLine(runState, step, linkUp, uploaded, lines), what).toBe(line);
  });
});

import { describe, expect, it } from 'vitest';

import { contrastRatio, deriveEditorColours, rgbOf } from '../src/editor_colours';
import { SettingsStore, settingsKey, type PageSettings } from '../src/settings';
import { MemoryStorage } from './memory_storage';

const firstRun = { bgColor: 0, txtColor: 4, highlight: true };

describe('the page settings in the browser', () => {
  it('start from the first run, on the virtual board, until something is stored', () => {
    const store = new SettingsStore(firstRun, new MemoryStorage());
    expect(store.read()).toEqual({ bgColor: 0, txtColor: 4, highlight: true, portName: 'VIRTUAL' });
  });

  it('give back what was saved', () => {
    const storage = new MemoryStorage();
    const saved: PageSettings = { bgColor: 1, txtColor: 3, highlight: false, portName: 'webserial' };
    expect(new SettingsStore(firstRun, storage).write(saved)).toBe(true);
    expect(new SettingsStore(firstRun, storage).read()).toEqual(saved);
  });

  it('take the default for each field that is missing or not of its kind', () => {
    const rows: [string, Partial<PageSettings>][] = [
      ['not json', {}],
      ['null', {}],
      ['{"bgColor": 2}', { bgColor: 2 }],
      ['{"bgColor": "2", "txtColor": 1.5}', {}],
      ['{"highlight": 0, "portName": "COM1"}', {}],
      ['{"txtColor": -1, "portName": "webserial"}', { txtColor: -1, portName: 'webserial' }],
    ];
    for (const [raw, fields] of rows) {
      const storage = new MemoryStorage();
      storage.setItem(settingsKey, raw);
      expect(new SettingsStore(firstRun, storage).read(), raw).toEqual({
        ...firstRun,
        portName: 'VIRTUAL',
        ...fields,
      });
    }
  });

  it('say so when the browser refuses to store them', () => {
    const storage = new MemoryStorage();
    storage.failWrites = true;
    expect(new SettingsStore(firstRun, storage).write({ ...firstRun, portName: 'VIRTUAL' })).toBe(false);
    expect(new SettingsStore(firstRun, undefined).write({ ...firstRun, portName: 'VIRTUAL' })).toBe(false);
  });
});

// The colour table's pairs, as the settings offer them (background × text).
const backgrounds = [0x000000, 0x000080, 0xffffff];
const texts = [0x000000, 0xffff00, 0x00ffff, 0x0000ff, 0xffffff];

describe('the editor colours derived from the settings', () => {
  it('keep every word class and the gutter legible on every background', () => {
    for (const bg of backgrounds) {
      for (const text of texts) {
        const c = deriveEditorColours(bg, text);
        const pair = `${bg.toString(16)} / ${text.toString(16)}`;
        for (const word of [c.keyword, c.value, c.label, c.comment])
          expect(contrastRatio(rgbOf(parseInt(word.slice(1), 16)), rgbOf(bg)), pair).toBeGreaterThanOrEqual(4.5);
        expect(
          contrastRatio(rgbOf(parseInt(c.gutterText.slice(1), 16)), rgbOf(parseInt(c.gutterBackground.slice(1), 16))),
          pair,
        ).toBeGreaterThanOrEqual(4.5);
      }
    }
  });
});

// What the desktop derives for each pair of the table: keyword, value, label, comment, gutter
// background, gutter text, error line, running line.
const desktop: [number, number, string[]][] = [
  [0x000000, 0x000000, ['#68b9f3', '#f3ad68', '#68f368', '#757575', '#000000', '#757575', '#400b0b', '#0c3c18']],
  [0x000000, 0xffff00, ['#68b9f3', '#f368ad', '#68f368', '#8c8c00', '#141400', '#8a8a00', '#400b0b', '#0c3c18']],
  [0x000000, 0x00ffff, ['#a268f3', '#f3ad68', '#68f368', '#008c8c', '#001414', '#009494', '#400b0b', '#0c3c18']],
  [0x000000, 0x0000ff, ['#68f3e7', '#f3ad68', '#68f368', '#6363ff', '#000014', '#6161ff', '#400b0b', '#0c3c18']],
  [0x000000, 0xffffff, ['#68b9f3', '#f3ad68', '#68f368', '#8c8c8c', '#141414', '#808080', '#400b0b', '#0c3c18']],
  [0x000080, 0x000000, ['#68b9f3', '#f3ad68', '#68f368', '#8181ff', '#000076', '#7d7dff', '#400b67', '#0c3c72']],
  [0x000080, 0xffff00, ['#68b9f3', '#f368ad', '#68f368', '#8c8c3a', '#141476', '#94944a', '#400b67', '#0c3c72']],
  [0x000080, 0x00ffff, ['#a871f4', '#f3ad68', '#68f368', '#0093d0', '#00148a', '#009be8', '#400b67', '#0c3c72']],
  [0x000080, 0x0000ff, ['#68f3e7', '#f3ad68', '#68f368', '#7e7eff', '#00008a', '#8282ff', '#400b67', '#0c3c72']],
  [0x000080, 0xffffff, ['#68b9f3', '#f3ad68', '#68f368', '#8c8cc6', '#14148a', '#8d8dc6', '#400b67', '#0c3c72']],
  [0xffffff, 0x000000, ['#0d63a0', '#a0570d', '#0b840b', '#737373', '#ebebeb', '#666666', '#f8c3c3', '#bfefcb']],
  [0xffffff, 0xffff00, ['#0d63a0', '#a00d57', '#0b840b', '#737300', '#ffffeb', '#757500', '#f8c3c3', '#bfefcb']],
  [0xffffff, 0x00ffff, ['#4a0da0', '#a0570d', '#0b840b', '#007d7d', '#ebffff', '#007f7f', '#f8c3c3', '#bfefcb']],
  [0xffffff, 0x0000ff, ['#0b847a', '#a0570d', '#0b840b', '#5e5eff', '#ebebff', '#4c4cff', '#f8c3c3', '#bfefcb']],
  [0xffffff, 0xffffff, ['#0d63a0', '#a0570d', '#0b840b', '#757575', '#ffffff', '#757575', '#f8c3c3', '#bfefcb']],
];

describe('the editor colours', () => {
  it('are the desktop\'s for every pair of the colour table', () => {
    const channels = (css: string) => [1, 3, 5].map((i) => parseInt(css.slice(i, i + 2), 16));
    for (const [bg, text, expected] of desktop) {
      const c = deriveEditorColours(bg, text);
      const got = [c.keyword, c.value, c.label, c.comment, c.gutterBackground, c.gutterText, c.errorLine, c.runningLine];
      got.forEach((colour, i) => {
        const off = channels(colour).map((x, k) => Math.abs(x - channels(expected[i]!)[k]!));
        // The desktop keeps 16 bits a channel between its steps, the page doubles: a unit of rounding.
        expect(Math.max(...off), `${bg.toString(16)} / ${text.toString(16)}: ${i} ${colour} for ${expected[i]}`).toBeLessThanOrEqual(2);
      });
    }
  });
});

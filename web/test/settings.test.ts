import { describe, expect, it } from 'vitest';

import { SettingsStore, settingsKey, type PageSettings } from '../src/settings';
import { MemoryStorage } from './memory_storage';

const firstRun = { bgColor: 0, txtColor: 4, highlight: true };

describe('the page settings in the browser', () => {
  it('start from the first run, on the virtual board with its sound on, until something is stored', () => {
    const store = new SettingsStore(firstRun, new MemoryStorage());
    expect(store.read()).toEqual({ bgColor: 0, txtColor: 4, highlight: true, portName: 'VIRTUAL', boardMuted: false, pupilName: '' });
  });

  it('give back what was saved', () => {
    const storage = new MemoryStorage();
    const saved: PageSettings = {
      bgColor: 1,
      txtColor: 3,
      highlight: false,
      portName: 'webserial',
      boardMuted: true,
      pupilName: 'Ёлкина Ўля',
    };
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
      ['{"boardMuted": true}', { boardMuted: true }],
      ['{"boardMuted": "true"}', {}],
      // settings kept before the board had a mute
      ['{"bgColor": 1, "txtColor": 3, "highlight": false, "portName": "VIRTUAL"}', { bgColor: 1, txtColor: 3, highlight: false }],
      ['{"pupilName": "Петров Пётр"}', { pupilName: 'Петров Пётр' }],
      ['{"pupilName": 7}', {}],
    ];
    for (const [raw, fields] of rows) {
      const storage = new MemoryStorage();
      storage.setItem(settingsKey, raw);
      expect(new SettingsStore(firstRun, storage).read(), raw).toEqual({
        ...firstRun,
        portName: 'VIRTUAL',
        boardMuted: false,
        pupilName: '',
        ...fields,
      });
    }
  });

  it('say so when the browser refuses to store them', () => {
    const storage = new MemoryStorage();
    storage.failWrites = true;
    const settings: PageSettings = { ...firstRun, portName: 'VIRTUAL', boardMuted: true, pupilName: '' };
    expect(new SettingsStore(firstRun, storage).write(settings)).toBe(false);
    expect(new SettingsStore(firstRun, undefined).write(settings)).toBe(false);
  });
});

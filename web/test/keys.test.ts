import { afterEach, describe, expect, it } from 'vitest';

import { exclusive, page } from '../src/actions';
import { keyActs, keyBindings, useCommandKeys } from '../src/keys';
import { testCore } from './core';

useCommandKeys((await testCore()).commandKeys());

type Mods = Partial<Pick<KeyboardEvent, 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey' | 'repeat'>>;
const key = (code: string, mods: Mods = {}) =>
  ({ code, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, repeat: false, ...mods }) as KeyboardEvent;
const actionOf = (e: KeyboardEvent) => keyBindings.find((b) => b.matches(e))?.action;

afterEach(() => {
  page.consoleMode = false;
  page.busy = false;
  page.modalOpen = false;
});

describe('which command a key is', () => {
  it('every command has its key, as the hints name it', () => {
    const named = Object.fromEntries(keyBindings.map((b) => [b.action, [b.label, b.aria]]));
    expect(named).toEqual({
      help: ['F1', 'F1'], check: ['F5', 'F5'], upload: ['F8', 'F8'], run: ['Ctrl+Enter', 'Control+Enter'],
      console: ['F10', 'F10'],
      new: ['Alt+N', 'Alt+N'], timeline: ['Alt+T', 'Alt+T'], open: ['Ctrl+O', 'Control+O'],
      examples: ['Ctrl+E', 'Control+E'], save: ['Ctrl+S', 'Control+S'], print: ['Ctrl+P', 'Control+P'],
      play: ['Shift+F9', 'Shift+F9'], stop: ['Ctrl+F9', 'Control+F9'], back: ['F9', 'F9'], step: ['F2', 'F2'],
      lineAdvice: ['F3', 'F3'], runToCursor: ['F4', 'F4'], breakpoint: ['Ctrl+B', 'Control+B'],
      openTask: ['Ctrl+D', 'Control+D'], checkTask: ['Ctrl+K', 'Control+K'], programs: ['Alt+M', 'Alt+M'],
    });
  });


  // Keys are told by their place on the keyboard, so a Russian layout gives the same commands.
  const cases: [string, KeyboardEvent, string | undefined][] = [
    ['F1', key('F1'), 'help'],
    ['F5', key('F5'), 'check'],
    ['Shift+F5', key('F5', { shiftKey: true }), 'check'],
    ['Ctrl+F5', key('F5', { ctrlKey: true }), 'check'],
    ['Alt+F5 stays the system\'s', key('F5', { altKey: true }), undefined],
    ['F8', key('F8'), 'upload'],
    ['Ctrl+Enter runs', key('Enter', { ctrlKey: true }), 'run'],
    ['Ctrl+Enter of the keypad runs too', key('NumpadEnter', { ctrlKey: true }), 'run'],
    ['Enter stays the editor\'s', key('Enter'), undefined],
    ['Ctrl+Shift+Enter is none', key('Enter', { ctrlKey: true, shiftKey: true }), undefined],
    ['F10', key('F10'), 'console'],
    ['Ctrl+O', key('KeyO', { ctrlKey: true }), 'open'],
    ['Ctrl+S', key('KeyS', { ctrlKey: true }), 'save'],
    ['Ctrl+Shift+S is not Save', key('KeyS', { ctrlKey: true, shiftKey: true }), undefined],
    ['Ctrl+P prints the program', key('KeyP', { ctrlKey: true }), 'print'],
    ['Ctrl+E opens the examples', key('KeyE', { ctrlKey: true }), 'examples'],
    ['F2 steps', key('F2'), 'step'],
    ['F4 runs to the caret', key('F4'), 'runToCursor'],
    ['Ctrl+B marks a line', key('KeyB', { ctrlKey: true }), 'breakpoint'],
    ['Ctrl+D opens a task', key('KeyD', { ctrlKey: true }), 'openTask'],
    ['Alt+M shows the side list', key('KeyM', { altKey: true }), 'programs'],
    ['Ctrl+M stays the editor\'s', key('KeyM', { ctrlKey: true }), undefined],
    ['Ctrl+K checks the task', key('KeyK', { ctrlKey: true }), 'checkTask'],
    ['Ctrl+Shift+K is none', key('KeyK', { ctrlKey: true, shiftKey: true }), undefined],
    ['Alt+N', key('KeyN', { altKey: true }), 'new'],
    ['Ctrl+N stays the browser\'s', key('KeyN', { ctrlKey: true }), undefined],
    ['Alt+T', key('KeyT', { altKey: true }), 'timeline'],
    ['Ctrl+T stays the browser\'s', key('KeyT', { ctrlKey: true }), undefined],
    ['Alt+Shift+T is none', key('KeyT', { altKey: true, shiftKey: true }), undefined],
    ['F6 stays the browser\'s', key('F6'), undefined],
    ['F7 stays the browser\'s', key('F7'), undefined],
    ['F9', key('F9'), 'back'],
    ['Shift+F9', key('F9', { shiftKey: true }), 'play'],
    ['Ctrl+F9', key('F9', { ctrlKey: true }), 'stop'],
    ['Ctrl+Shift+F9 is none', key('F9', { ctrlKey: true, shiftKey: true }), undefined],
    ['plain O is typing', key('KeyO'), undefined],
  ];
  it.each(cases)('%s', (_name, event, action) => {
    expect(actionOf(event)).toBe(action);
  });
});

describe('when a key acts', () => {
  const binding = (action: string) => keyBindings.find((b) => b.action === action)!;
  // [state, key's action, acts]
  const cases: [string, () => void, string, Mods, boolean][] = [
    ['idle', () => {}, 'check', {}, true],
    ['a held key repeats', () => {}, 'check', { repeat: true }, false],
    ['a check runs', () => (page.busy = true), 'check', {}, false],
    ['a check runs: Save too', () => (page.busy = true), 'save', {}, false],
    ['a question is open', () => (page.modalOpen = true), 'open', {}, false],
    ['console shown: F5', () => (page.consoleMode = true), 'check', {}, false],
    ['console shown: F8', () => (page.consoleMode = true), 'upload', {}, false],
    ['console shown: F1', () => (page.consoleMode = true), 'help', {}, true],
    ['console shown: F10', () => (page.consoleMode = true), 'console', {}, true],
  ];
  it.each(cases)('%s: %s', (_state, set, action, mods, acts) => {
    set();
    expect(keyActs(binding(action), key('F5', mods))).toBe(acts);
  });
});

describe('exclusive work', () => {
  it('drops a second request while the first runs, and takes the next one after', async () => {
    const ran: string[] = [];
    let release!: () => void;
    const first = exclusive(() => new Promise<void>((r) => (release = () => (ran.push('first'), r()))));
    await exclusive(async () => void ran.push('dropped'));
    release();
    await first;
    await exclusive(async () => void ran.push('after'));
    expect(ran).toEqual(['first', 'after']);
  });

  it('is free again after work that failed', async () => {
    await expect(exclusive(async () => Promise.reject(new Error('x')))).rejects.toThrow('x');
    expect(page.busy).toBe(false);
  });
});

// The page's keys. The command keys are the desktop's (F1, F5, F8, F10, with or without Shift or
// Ctrl), and so are Ctrl+O, Ctrl+S and Ctrl+P (the program's printout, not the page's); the browser keeps Ctrl+N for itself, so New is on Alt+N here.
// The timeline: the browser keeps Ctrl+T (a new tab), so it is Alt+T here, as New is Alt+N.
// Run control: the browser keeps F6 (it moves between the page and the address bar) and F7 (caret
// browsing), so Старт and Стоп join в Исходное on F9: Shift+F9, Ctrl+F9 and F9.
// Every key is taken from the browser while the page has the focus, even when its command does
// nothing at the moment (a dropped F5 must not reload the page).
import { page, runAction, type ActionName } from './actions';

export interface KeyBinding {
  action: ActionName;
  label: string; // as the hint shows it
  aria: string; // as aria-keyshortcuts names it
  matches(e: KeyboardEvent): boolean;
  // A command key: any Shift or Ctrl, no Alt; dropped while the console is shown (F1 and F10 excepted).
  command: boolean;
}

const functionKey = (code: string) => (e: KeyboardEvent) => e.code === code && !e.altKey && !e.metaKey;
const ctrlKey = (code: string) => (e: KeyboardEvent) =>
  e.code === code && e.ctrlKey && !e.altKey && !e.shiftKey && !e.metaKey;
const exactKey = (code: string, shift: boolean, ctrl: boolean) => (e: KeyboardEvent) =>
  e.code === code && e.shiftKey === shift && e.ctrlKey === ctrl && !e.altKey && !e.metaKey;
const altKey = (code: string) => (e: KeyboardEvent) =>
  e.code === code && e.altKey && !e.ctrlKey && !e.shiftKey && !e.metaKey;

export const keyBindings: KeyBinding[] = [
  { action: 'help', label: 'F1', aria: 'F1', matches: functionKey('F1'), command: true },
  { action: 'check', label: 'F5', aria: 'F5', matches: functionKey('F5'), command: true },
  { action: 'upload', label: 'F8', aria: 'F8', matches: functionKey('F8'), command: true },
  { action: 'console', label: 'F10', aria: 'F10', matches: functionKey('F10'), command: true },
  { action: 'new', label: 'Alt+N', aria: 'Alt+N', matches: altKey('KeyN'), command: false },
  { action: 'timeline', label: 'Alt+T', aria: 'Alt+T', matches: altKey('KeyT'), command: false },
  { action: 'open', label: 'Ctrl+O', aria: 'Control+O', matches: ctrlKey('KeyO'), command: false },
  { action: 'examples', label: 'Ctrl+E', aria: 'Control+E', matches: ctrlKey('KeyE'), command: false },
  { action: 'save', label: 'Ctrl+S', aria: 'Control+S', matches: ctrlKey('KeyS'), command: false },
  { action: 'print', label: 'Ctrl+P', aria: 'Control+P', matches: ctrlKey('KeyP'), command: false },
  { action: 'play', label: 'Shift+F9', aria: 'Shift+F9', matches: exactKey('F9', true, false), command: false },
  { action: 'stop', label: 'Ctrl+F9', aria: 'Control+F9', matches: exactKey('F9', false, true), command: false },
  { action: 'back', label: 'F9', aria: 'F9', matches: exactKey('F9', false, false), command: false },
  // Step by step: keys the browser leaves to a page (it keeps F6, F11, F12).
  { action: 'step', label: 'F2', aria: 'F2', matches: exactKey('F2', false, false), command: false },
  // The caret line's advice; a page may take F3 from the browser's find, as the desktop's key.
  { action: 'lineAdvice', label: 'F3', aria: 'F3', matches: exactKey('F3', false, false), command: false },
  { action: 'runToCursor', label: 'F4', aria: 'F4', matches: exactKey('F4', false, false), command: false },
  { action: 'breakpoint', label: 'Ctrl+B', aria: 'Control+B', matches: ctrlKey('KeyB'), command: false },
];

export function bindingOf(action: ActionName): KeyBinding | undefined {
  return keyBindings.find((b) => b.action === action);
}

// Whether the key's command runs now: on a press, not its repeats; not while a question is open or a
// check or an upload runs; the editor's commands not while the console is shown.
export function keyActs(binding: KeyBinding, e: KeyboardEvent): boolean {
  if (e.repeat || page.modalOpen || page.busy) return false;
  if (page.consoleMode && binding.command && binding.action !== 'help' && binding.action !== 'console')
    return false;
  return true;
}

export function installKeys(target: Window = window): void {
  target.addEventListener(
    'keydown',
    (e) => {
      const binding = keyBindings.find((b) => b.matches(e));
      if (!binding) return;
      e.preventDefault();
      if (keyActs(binding, e)) void runAction(binding.action);
    },
    { capture: true },
  );
}

// The page's keys: the command table's (the core's, which the window reads too). They are the
// desktop's but where the browser keeps a key for itself: New and the timeline are on Alt+N and Alt+T
// (Ctrl+N, Ctrl+T), Старт and Стоп join в Исходное on F9 as Shift+F9 and Ctrl+F9 (F6 moves between the
// page and the address bar, F7 is caret browsing).
// Every key is taken from the browser while the page has the focus, even when its command does
// nothing at the moment (a dropped F5 must not reload the page).
import { page, runAction, type ActionName } from './actions';
import type { CommandKeyInfo } from './core_types';

export interface KeyBinding {
  action: ActionName;
  label: string; // as the hint shows it
  aria: string; // as aria-keyshortcuts names it
  matches(e: KeyboardEvent): boolean;
  // A command key: any Shift or Ctrl, no Alt; dropped while the console is shown (F1 and F10 excepted).
  command: boolean;
}

// Keys are told by their place on the keyboard, so a Russian layout gives the same commands; the
// keypad's Enter is Enter, as in the window.
function matcher(info: CommandKeyInfo): (e: KeyboardEvent) => boolean {
  const key = info.key.length === 1 ? `Key${info.key}` : info.key;
  const is = (code: string) => code === key || (key === 'Enter' && code === 'NumpadEnter');
  const mods = {
    none: [false, false, false],
    ctrl: [false, true, false],
    shift: [true, false, false],
    alt: [false, false, true],
  } as const;
  if (info.mods === 'shiftOrCtrl') return (e) => is(e.code) && !e.altKey && !e.metaKey;
  const [shift, ctrl, alt] = mods[info.mods];
  return (e) => is(e.code) && e.shiftKey === shift && e.ctrlKey === ctrl && e.altKey === alt && !e.metaKey;
}

export const keyBindings: KeyBinding[] = [];

// Takes the command table's keys; called once the core is loaded, before any part asks for a key. A
// command with no key (a button's alone) has no binding: an event without a code is no key of it.
export function useCommandKeys(keys: CommandKeyInfo[]): void {
  keyBindings.splice(
    0,
    keyBindings.length,
    // A command no key gives (a button's alone) has no binding.
    ...keys.filter((info) => info.key !== '').map((info) => ({
      action: info.action as ActionName,
      label: info.label,
      aria: info.aria,
      matches: matcher(info),
      command: info.mods === 'shiftOrCtrl',
    })),
  );
}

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

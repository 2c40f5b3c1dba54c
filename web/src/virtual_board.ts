// The page's own virtual board, as the desktop's virtual board window shows it: the lamps of the
// seven ports, the relays and the keys, and its buttons кн_1…кн_4, which are pressed while held
// (mouse, touch, or Space on the focused button). Each lamp shows 1 or 0, as the desktop's, and is named
// with its line and state ("порт_1, линия 3: вкл"); a button says whether the board has it pressed.
import type { QuorvelCore, StatusLayout } from './core_types';
import type { BoardSession } from './session';
import { captioned } from './cells';
import { boardTexts } from './texts';

export class VirtualBoardPanel {
  private readonly section: HTMLElement;
  private readonly ports: HTMLElement[] = [];
  private readonly relays: HTMLElement;
  private readonly keys: HTMLElement;
  private readonly note: HTMLElement;
  private readonly buttons: HTMLButtonElement[] = [];
  private readonly signals: StatusLayout['signals'];
  // The board's status block and note as last shown.
  private shown: { status: Uint8Array; note: string } | undefined;

  constructor(
    slot: HTMLElement,
    private readonly session: BoardSession,
    private readonly core: QuorvelCore,
  ) {
    this.signals = core.statusLayout().signals;
    this.section = document.createElement('section');
    this.section.className = 'virtual-board';
    this.section.setAttribute('aria-label', boardTexts.virtualBoard);
    const row = (caption: string) => captioned(this.section, caption, 'lamp-row', 'lamps');
    for (let i = 1; i <= 7; ++i) this.ports.push(row(`порт_${i}`));
    this.relays = row('реле');
    this.keys = row('ключи');
    this.note = row('звук');
    const buttons = document.createElement('div');
    buttons.className = 'board-buttons';
    for (let n = 1; n <= 4; ++n) {
      const button = this.boardButton(n);
      this.buttons.push(button);
      buttons.append(button);
    }
    this.section.append(buttons);
    slot.append(this.section);
  }

  private boardButton(n: number): HTMLButtonElement {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = `кн_${n}`;
    button.setAttribute('aria-pressed', 'false');
    const press = (pressed: boolean) => this.session.pressBoardButton(n, pressed);
    button.addEventListener('pointerdown', () => press(true));
    for (const end of ['pointerup', 'pointerleave', 'pointercancel']) button.addEventListener(end, () => press(false));
    button.addEventListener('keydown', (e) => {
      if (e.key === ' ' && !e.repeat) press(true);
    });
    button.addEventListener('keyup', (e) => {
      if (e.key === ' ') press(false);
    });
    return button;
  }

  // The rows a step changed get a frame until the next step or run; empty blocks clear them.
  markChanges(before: Uint8Array, after: Uint8Array): void {
    const was = this.core.statusValues(before);
    const now = this.core.statusValues(after);
    const signals = this.signals;
    const rows: [HTMLElement, number][] = [
      ...this.ports.map((lamps, i): [HTMLElement, number] => [lamps, signals.port1 + i]),
      [this.relays, signals.relays],
      [this.keys, signals.keys],
      [this.note, signals.note],
    ];
    for (const [lamps, signal] of rows) {
      const changed = String(was.length > 0 && now.length > 0 && was[signal] !== now[signal]);
      const row = lamps.parentElement!;
      if (row.dataset.changed !== changed) row.dataset.changed = changed;
    }
  }

  // The lamps as the bits of their byte, line 8 first. Shown while the page's own board is the one on
  // the line.
  show(answering: boolean): void {
    // Ten times a second, mostly the same board: nothing is asked of the core or the page for it.
    const status = answering ? this.session.virtualBoardStatus() : new Uint8Array(0);
    const note = answering ? this.session.virtualBoardNote() : '';
    if (this.shown && note === this.shown.note && sameBytes(status, this.shown.status)) return;
    this.shown = { status, note };
    const values = this.core.statusValues(status);
    const hidden = values.length === 0;
    if (this.section.hidden !== hidden) this.section.hidden = hidden;
    if (hidden) return;
    const signals = this.signals;
    const bits = (signal: number) => this.core.portBitsText(values[signal]!);
    this.ports.forEach((lamps, i) => showLamps(lamps, bits(signals.port1 + i), 8, (line) => `порт_${i + 1}, линия ${line}`));
    showLamps(this.relays, bits(signals.relays), 4, (line) => `реле_${line}`);
    showLamps(this.keys, bits(signals.keys), 6, (line) => `ключ_${line}`);
    this.buttons.forEach((button, i) => {
      const pressed = String((values[signals.buttons]! & (1 << i)) !== 0);
      if (button.getAttribute('aria-pressed') !== pressed) button.setAttribute('aria-pressed', pressed);
    });
    const noteShown = note || '—';
    if (this.note.textContent !== noteShown) this.note.textContent = noteShown;
  }
}

// A row's lamps, line `width` first: each its bit as text, named by its line and state. allBits: the
// byte's eight bits, line 8 first.
function showLamps(lamps: HTMLElement, allBits: string, width: number, lampName: (line: number) => string): void {
  const bits = allBits.slice(8 - width);
  if (lamps.childElementCount !== width) {
    lamps.replaceChildren();
    for (let line = width; line >= 1; --line) {
      const lamp = document.createElement('span');
      lamp.className = 'bit';
      lamp.setAttribute('role', 'img');
      lamp.dataset.name = lampName(line);
      lamps.append(lamp);
    }
  }
  Array.from(lamps.children).forEach((lamp, i) => {
    const bit = bits[i]!;
    if (lamp.textContent === bit) return;
    lamp.textContent = bit;
    const name = (lamp as HTMLElement).dataset.name!;
    lamp.setAttribute('aria-label', `${name}: ${bit === '1' ? 'вкл' : 'выкл'}`);
    (lamp as HTMLElement).dataset.on = String(bit === '1');
  });
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  return a.length === b.length && a.every((byte, i) => byte === b[i]);
}

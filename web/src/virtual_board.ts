// The page's own virtual board, drawn as the board: a lamp for each line of the seven ports, a switch
// for each relay and key, the note it sounds (heard through the computer's speaker unless muted), and
// its buttons кн_1…кн_4, pressed while held (mouse, touch, or Space on the focused button) or kept
// pressed by the lock under each until it is pressed again. Each lamp and switch is named with its line
// and state ("порт_1, линия 3: вкл"); a button says whether the board has it pressed, a lock whether it
// holds its button.
//
// Which lamp is on is the core's rule (the port's bits, line 8 first); the page only draws it, and
// touches the page only where a value changed: the panel is redrawn each refresh, mostly unchanged.
import { BoardSound } from './board_sound';
import type { QuorvelCore, StatusLayout } from './core_types';
import type { BoardSession } from './session';
import { captioned } from './cells';
import { boardTexts, virtualBoardTexts as t } from './texts';

export interface BoardPanelOptions {
  muted: boolean; // as the settings keep it
  muteChanged(muted: boolean): void; // the pupil toggled it: to be kept
  sound?: BoardSound; // tests give their own
}

const icon = (body: string) =>
  '<svg aria-hidden="true" width="16" height="16" viewBox="0 0 16 16" fill="none" stroke="currentColor" ' +
  `stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round">${body}</svg>`;
// A padlock, its shackle open or shut as its toggle is; a speaker, with waves or crossed out.
const lockIcon = icon(
  '<rect x="3" y="7.5" width="10" height="7" rx="1"/>' +
    '<path class="shut" d="M5.5 7.5v-2.5a2.5 2.5 0 0 1 5 0v2.5"/>' +
    '<path class="open" d="M5.5 7.5v-3a2.5 2.5 0 0 1 4.9-.7"/>',
);
const speakerIcon = icon(
  '<path d="M2 6h2.5l3.5-3v10l-3.5-3h-2.5z"/>' +
    '<path class="open" d="M10.5 6a2.5 2.5 0 0 1 0 4M12.5 4a5 5 0 0 1 0 8"/>' +
    '<path class="shut" d="M10.5 6l4 4M14.5 6l-4 4"/>',
);

function toggle(className: string, name: string, hint: string, picture: string): HTMLButtonElement {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = className;
  button.setAttribute('aria-label', name);
  button.title = hint;
  button.setAttribute('aria-pressed', 'false');
  button.innerHTML = picture;
  return button;
}

function setPressed(button: HTMLButtonElement, pressed: boolean): void {
  const value = String(pressed);
  if (button.getAttribute('aria-pressed') !== value) button.setAttribute('aria-pressed', value);
}

// A row of lamps or switches, the highest line first (as the port's bits are written), each named by
// its line; `on` holds what each shows, so that only a change touches the page.
class LampRow {
  private readonly parts: HTMLElement[] = [];
  private readonly names: string[] = [];
  private readonly on: (boolean | undefined)[] = [];

  constructor(
    readonly box: HTMLElement,
    width: number,
    kind: 'lamp' | 'switch',
    name: (line: number) => string,
  ) {
    for (let line = width; line >= 1; --line) {
      const part = document.createElement('span');
      part.className = kind;
      part.setAttribute('role', 'img');
      this.names.push(name(line));
      this.parts.push(part);
      this.on.push(undefined);
    }
    box.append(...this.parts);
  }

  // bits: the byte as the core writes it, line 8 first.
  show(bits: string): void {
    const own = bits.slice(8 - this.parts.length);
    this.parts.forEach((part, i) => {
      const on = own[i] === '1';
      if (this.on[i] === on) return;
      this.on[i] = on;
      part.dataset.on = String(on);
      part.setAttribute('aria-label', `${this.names[i]}: ${on ? 'вкл' : 'выкл'}`);
    });
  }
}

export class VirtualBoardPanel {
  private readonly section: HTMLElement;
  private readonly ports: LampRow[] = [];
  private readonly relays: LampRow;
  private readonly keys: LampRow;
  private readonly note: HTMLElement;
  private readonly mute: HTMLButtonElement;
  private readonly buttons: HTMLButtonElement[] = [];
  private readonly locks: HTMLButtonElement[] = [];
  private readonly held = [false, false, false, false];
  private readonly latched = [false, false, false, false];
  private readonly signals: StatusLayout['signals'];
  private readonly sound: BoardSound;
  private shown: Uint8Array | undefined; // the block drawn last; undefined while hidden

  constructor(
    slot: HTMLElement,
    private readonly session: BoardSession,
    private readonly core: QuorvelCore,
    private readonly options: BoardPanelOptions,
  ) {
    this.signals = core.statusLayout().signals;
    this.sound = options.sound ?? new BoardSound(options.muted);
    this.section = document.createElement('section');
    this.section.className = 'virtual-board';
    this.section.setAttribute('aria-label', boardTexts.virtualBoard);
    const row = (caption: string, valueClass: string) => captioned(this.section, caption, 'lamp-row', valueClass);
    for (let i = 1; i <= 7; ++i)
      this.ports.push(new LampRow(row(`порт_${i}`, 'lamps'), 8, 'lamp', (line) => `порт_${i}, линия ${line}`));
    this.relays = new LampRow(row('реле', 'switches'), 4, 'switch', (line) => `реле_${line}`);
    this.keys = new LampRow(row('ключи', 'switches'), 6, 'switch', (line) => `ключ_${line}`);
    this.note = row('звук', 'note');
    this.note.textContent = t.silent;
    this.mute = toggle('mute', t.mute, t.muteHint, speakerIcon);
    setPressed(this.mute, options.muted);
    this.mute.addEventListener('click', () => {
      const muted = !this.sound.isMuted();
      this.sound.setMuted(muted);
      setPressed(this.mute, muted);
      this.options.muteChanged(muted);
    });
    this.note.parentElement!.append(this.mute);
    const buttons = document.createElement('div');
    buttons.className = 'board-buttons';
    for (let n = 1; n <= 4; ++n) {
      const button = this.boardButton(n);
      const lock = toggle('latch', t.latch(`кн_${n}`), t.latchHint(`кн_${n}`), lockIcon);
      lock.addEventListener('click', () => {
        this.latched[n - 1] = !this.latched[n - 1];
        setPressed(lock, this.latched[n - 1]!);
        button.dataset.latched = String(this.latched[n - 1]);
        this.pressBoardButton(n);
      });
      this.buttons.push(button);
      this.locks.push(lock);
      buttons.append(button, lock);
    }
    this.section.append(buttons);
    slot.append(this.section);
  }

  // Down on the board while held or latched: letting go of a latched button leaves it down.
  private pressBoardButton(n: number): void {
    this.session.pressBoardButton(n, this.held[n - 1]! || this.latched[n - 1]!);
  }

  private boardButton(n: number): HTMLButtonElement {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'board-button';
    button.textContent = `кн_${n}`;
    button.setAttribute('aria-pressed', 'false');
    const hold = (held: boolean) => {
      this.held[n - 1] = held;
      this.pressBoardButton(n);
    };
    button.addEventListener('pointerdown', () => hold(true));
    for (const end of ['pointerup', 'pointerleave', 'pointercancel', 'blur']) button.addEventListener(end, () => hold(false));
    button.addEventListener('keydown', (e) => {
      if (e.key === ' ' && !e.repeat) hold(true);
    });
    button.addEventListener('keyup', (e) => {
      if (e.key === ' ') hold(false);
    });
    return button;
  }

  // The rows a step changed get a frame until the next step or run; empty blocks clear them.
  markChanges(before: Uint8Array, after: Uint8Array): void {
    const was = this.core.statusValues(before);
    const now = this.core.statusValues(after);
    const signals = this.signals;
    const rows: [HTMLElement, number][] = [
      ...this.ports.map((lamps, i): [HTMLElement, number] => [lamps.box, signals.port1 + i]),
      [this.relays.box, signals.relays],
      [this.keys.box, signals.keys],
      [this.note, signals.note],
    ];
    for (const [lamps, signal] of rows) {
      const changed = String(was.length > 0 && now.length > 0 && was[signal] !== now[signal]);
      const row = lamps.parentElement!;
      if (row.dataset.changed !== changed) row.dataset.changed = changed;
    }
  }

  // Shown, and heard, while the page's own board is the one on the line.
  show(answering: boolean): void {
    const block = answering ? this.session.virtualBoardStatus() : new Uint8Array(0);
    const hidden = block.length === 0;
    if (this.section.hidden !== hidden) this.section.hidden = hidden;
    if (hidden) {
      this.shown = undefined;
      this.sound.sound(0);
      return;
    }
    if (this.shown && sameBytes(this.shown, block)) return;
    this.shown = block;
    const values = this.core.statusValues(block);
    const signals = this.signals;
    const bits = (signal: number) => this.core.portBitsText(values[signal]!);
    this.ports.forEach((lamps, i) => lamps.show(bits(signals.port1 + i)));
    this.relays.show(bits(signals.relays));
    this.keys.show(bits(signals.keys));
    const buttons = bits(signals.buttons);
    this.buttons.forEach((button, i) => setPressed(button, buttons[7 - i] === '1'));
    const note = this.session.virtualBoardNote() || t.silent;
    if (this.note.textContent !== note) this.note.textContent = note;
    this.sound.sound(this.session.virtualBoardNoteHz());
  }
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  return a.length === b.length && a.every((byte, i) => byte === b[i]);
}

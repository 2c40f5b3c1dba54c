// The page's own virtual board, as the desktop's virtual board window shows it: the lamps of the
// seven ports, the relays and the keys, and its buttons кн_1…кн_4, which are pressed while held
// (mouse, touch, or Space on the focused button).
import { statusBlock as block } from './monitor';
import type { BoardSession } from './session';
import { captioned } from './cells';
import { bitsText, boardTexts } from './texts';

export class VirtualBoardPanel {
  private readonly section: HTMLElement;
  private readonly ports: HTMLElement[] = [];
  private readonly relays: HTMLElement;
  private readonly keys: HTMLElement;
  private readonly note: HTMLElement;

  constructor(
    slot: HTMLElement,
    private readonly session: BoardSession,
  ) {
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
    for (let n = 1; n <= 4; ++n) buttons.append(this.boardButton(n));
    this.section.append(buttons);
    slot.append(this.section);
  }

  private boardButton(n: number): HTMLButtonElement {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = `кн_${n}`;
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
    const rows: [HTMLElement, number][] = [
      ...this.ports.map((lamps, i): [HTMLElement, number] => [lamps, block.port1 + i]),
      [this.relays, block.relays],
      [this.keys, block.keys],
      [this.note, block.sound],
    ];
    for (const [lamps, at] of rows) {
      const changed = String(before.length > at && after.length > at && before[at] !== after[at]);
      const row = lamps.parentElement!;
      if (row.dataset.changed !== changed) row.dataset.changed = changed;
    }
  }

  // The lamps as the bits of their byte, line 8 first; read as text ("порт_1, 00000001").
  // Shown while the page's own board is the one on the line.
  show(answering: boolean): void {
    const status = this.session.virtualBoardStatus();
    const hidden = !answering || status.length === 0;
    if (this.section.hidden !== hidden) this.section.hidden = hidden;
    if (hidden) return;
    const showBits = (lamps: HTMLElement, byte: number, width: number) => {
      const text = bitsText(byte).slice(8 - width);
      if (lamps.textContent !== text) lamps.textContent = text;
    };
    this.ports.forEach((lamps, i) => showBits(lamps, status[block.port1 + i], 8));
    showBits(this.relays, status[block.relays], 4);
    showBits(this.keys, status[block.keys], 6);
    const note = this.session.virtualBoardNote() || '—';
    if (this.note.textContent !== note) this.note.textContent = note;
  }
}

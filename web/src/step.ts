// Step by step on the page's own board, as the desktop's step bar under the editor: Шаг (F2), До
// курсора (F4), the slow pace (Медленно), breakpoints (a click beside a line's number, or Ctrl+B), and
// one line that says what the last step did. The board's machine does the stepping (the core); the
// page shows it. The marks act on the image uploaded from the text, so after an edit they act again
// once the text is checked and uploaded, as the running line does. On a real board everything here is
// off and says why: its firmware has no step.
import { page, setAction } from './actions';
import { announce } from './announcer';
import type { PageContext } from './context';
import { bindingOf } from './keys';
import type { MonitorPanel } from './monitor';
import type { BoardSession } from './session';
import { stepTexts as t } from './texts';
import type { VirtualBoardPanel } from './virtual_board';

export const paces = [0, 1, 2, 5, 10]; // lines a second; 0: the board's own pace

export class StepBar {
  readonly stepButton: HTMLButtonElement;
  readonly runToButton: HTMLButtonElement;
  readonly pace: HTMLSelectElement;
  readonly said: HTMLElement;
  private enabled = true;
  private applied = '';
  private readonly stepSignal: number; // where a status block's values hold the step

  constructor(
    slot: HTMLElement,
    private readonly ctx: PageContext,
    private readonly session: BoardSession,
    private readonly imageLines: () => Uint16Array,
    private readonly views: { monitor: MonitorPanel; board: VirtualBoardPanel },
  ) {
    this.stepSignal = ctx.core.statusLayout().signals.step;
    const bar = document.createElement('div');
    bar.className = 'step-bar';
    bar.setAttribute('role', 'group');
    bar.setAttribute('aria-label', t.group);
    const button = (caption: string, hint: string, action: 'step' | 'runToCursor') => {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = caption;
      const key = bindingOf(action)!;
      b.title = `${hint} ( ${key.label} )`;
      b.setAttribute('aria-label', hint);
      b.setAttribute('aria-keyshortcuts', key.aria);
      b.addEventListener('mousedown', (e) => e.preventDefault()); // the caret stays in the editor
      b.addEventListener('click', () => (action === 'step' ? this.step() : this.runToCursor()));
      bar.append(b);
      return b;
    };
    this.stepButton = button(t.step, t.stepHint, 'step');
    this.runToButton = button(t.runTo, t.runToHint, 'runToCursor');
    this.pace = document.createElement('select');
    this.pace.title = t.paceHint;
    this.pace.setAttribute('aria-label', t.pace);
    paces.forEach((p, i) => this.pace.add(new Option(p === 0 ? t.paceOff : t.paceOf(p), String(i))));
    this.pace.addEventListener('change', () => {
      const p = paces[this.pace.selectedIndex] ?? 0;
      this.session.setPace(p > 0 ? Math.round(1000 / p) : 0);
    });
    bar.append(this.pace);
    this.said = document.createElement('div');
    this.said.className = 'step-said';
    this.said.setAttribute('role', 'status');
    this.said.setAttribute('aria-label', t.said);
    this.said.setAttribute('aria-live', 'off'); // said through the page's live region
    slot.append(bar, this.said);

    setAction('step', () => this.step());
    setAction('runToCursor', () => this.runToCursor());
    setAction('breakpoint', () => {
      if (!page.consoleMode) ctx.editor.toggleBreakpoint();
    });
    ctx.editor.breakpointRefused = () => this.sayWhyOff();
    this.setEnabled(false);
  }

  // The page's refresh: the controls on or off with the port, a run that stopped before a mark.
  tick(): void {
    this.setEnabled(this.session.canStep());
    if (!this.enabled) return;
    this.applyBreakpoints();
    if (this.session.takeStopBefore()) {
      const line = this.lineOfBoardStep();
      if (line > 0) this.say(t.stoppedBefore(line));
    }
  }

  // The board took a new image: its marks went with the old one.
  uploaded(): void {
    this.applied = '';
    this.applyBreakpoints();
  }

  // A run or a reset: the step's marks and words go.
  clear(): void {
    this.views.monitor.markChanges(new Uint8Array(0), new Uint8Array(0));
    this.views.board.markChanges(new Uint8Array(0), new Uint8Array(0));
    this.say('');
  }

  // A step key where the board cannot step: a pupil who cannot see the bar hears why nothing happened.
  private sayWhyOff(): void {
    announce(t.offHint);
  }

  step(): void {
    if (page.consoleMode) return;
    if (!this.enabled) return this.sayWhyOff();
    const before = this.session.virtualBoardStatus();
    const line = this.lineOfBoardStep();
    const said = this.session.stepLine(line > 0 ? this.ctx.editor.lineText(line) : '');
    if (said === undefined) return;
    const after = this.session.virtualBoardStatus();
    this.views.monitor.markChanges(before, after);
    this.views.board.markChanges(before, after);
    this.say(said);
  }

  runToCursor(): void {
    if (page.consoleMode) return;
    if (!this.enabled) return this.sayWhyOff();
    if (!this.ctx.view.program.isUploaded()) return;
    const word = this.ctx.core.firstWordFromLine(this.imageLines(), this.ctx.editor.caretLine());
    if (word < 0) return;
    this.session.setRunTo(word);
    this.clear();
    this.session.runControl(0); // Старт; a click on the button already down sends nothing
  }

  // The first words of the marked lines, while the board runs the text on the screen.
  applyBreakpoints(): void {
    const words = this.ctx.view.program.isUploaded()
      ? this.ctx.core.firstWordsOfLines(this.imageLines(), this.ctx.editor.breakpoints())
      : [];
    const key = words.join(',');
    if (key === this.applied) return;
    this.session.setBreakpoints(words);
    this.applied = key;
  }

  private lineOfBoardStep(): number {
    if (!this.ctx.view.program.isUploaded()) return 0;
    const values = this.ctx.core.statusValues(this.session.virtualBoardStatus());
    if (values.length === 0) return 0;
    return this.imageLines()[values[this.stepSignal]!] ?? 0;
  }

  private say(text: string): void {
    const shown = this.enabled ? text : t.offHint;
    if (this.said.textContent !== shown) this.said.textContent = shown;
    if (text !== '' && this.enabled) announce(text);
  }

  private setEnabled(on: boolean): void {
    if (on === this.enabled) return;
    this.enabled = on;
    this.ctx.editor.setBreakpointsAvailable(on);
    for (const control of [this.stepButton, this.runToButton, this.pace]) {
      control.disabled = !on;
      control.title = on ? control.title.replace(` — ${t.offHint}`, '') : `${control.title} — ${t.offHint}`;
    }
    this.say('');
  }
}

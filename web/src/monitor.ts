// The monitor panel (step, the seven ports as bits and in decimal, keys, relays, buttons, А, В), run
// control, and the status bar (port, link, clock): a view of the core's session, refreshed ten times a
// second as on the desktop. What each cell shows and its name come from the core, as the window's do;
// each cell is named by its caption and its value ("порт_1: 1 (00000001)", "реле_2: вкл"), so a screen
// reader says both as one; the value shown is hidden from it, not to be read twice.
import { RunControlButton, type MonitorCell, type MonitorState, type MonitorTexts, type QuorvelCore, type StatusLayout } from './core_types';
import type { BoardSession } from './session';
import { setAction, type ActionName } from './actions';
import { bindingOf } from './keys';
import { captioned, setText } from './cells';
import { boardTexts, clockText } from './texts';
import { announce } from './announcer';

export const refreshMs = 100;

// The link's "НЕТ СВЯЗИ" blinks: on for this many refreshes, then off as many.
const blinkRefreshes = 5;

function cell(parent: HTMLElement, caption: string, className = 'cell'): HTMLElement {
  const value = captioned(parent, caption, className, 'value');
  value.setAttribute('aria-hidden', 'true');
  return value;
}

// The cell's name: its caption and what it shows, as the core words it.
function name(value: HTMLElement, text: string): void {
  const group = value.closest<HTMLElement>('[role="group"]')!;
  if (group.getAttribute('aria-label') !== text) group.setAttribute('aria-label', text);
}

// Writes only what changed: an attribute written again, even unchanged, has the browser match the
// page's style rules anew, ten times a second.
function setData(element: HTMLElement, on: boolean): void {
  const value = String(on);
  if (element.dataset.on !== value) element.dataset.on = value;
}

// A lit cell (key, relay, button): its state's word as its text, the light as its colour.
function light(value: HTMLElement, on: boolean, cell: MonitorCell): void {
  setText(value, cell.shown);
  setData(value.parentElement!, on);
  name(value, cell.name);
}

function setNamed(value: HTMLElement, cell: MonitorCell): void {
  setText(value, cell.shown);
  name(value, cell.name);
}

// The fields of the state that the monitor's words are made from.
function wordedFields(m: MonitorState): number[] {
  return [...m.ports, m.step, m.keys, m.relays, m.buttons, m.a, m.b, m.runState];
}

export class MonitorPanel {
  private readonly step: HTMLElement;
  private readonly portBits: HTMLElement[] = [];
  private readonly portValues: HTMLElement[] = [];
  private readonly keys: HTMLElement[] = [];
  private readonly relays: HTMLElement[] = [];
  private readonly buttons: HTMLElement[] = [];
  private readonly a: HTMLElement;
  private readonly b: HTMLElement;
  private readonly control: HTMLElement;
  readonly runButtons = new Map<RunControlButton, HTMLButtonElement>();
  // Told of every run-control press, before it goes to the board.
  onRunControl: ((button: RunControlButton) => void) | undefined;
  private readonly lamps = new Map<RunControlButton, HTMLElement>();
  private readonly layout: StatusLayout;
  private worded: { fields: number[]; texts: MonitorTexts } | undefined;
  // The texts the cells show now.
  private shownTexts: MonitorTexts | undefined;

  constructor(
    slot: HTMLElement,
    private readonly session: BoardSession,
    private readonly core: QuorvelCore,
  ) {
    this.layout = core.statusLayout();
    const panel = document.createElement('section');
    panel.className = 'monitor';
    panel.setAttribute('aria-label', boardTexts.monitor);
    this.step = cell(panel, boardTexts.step);
    for (let i = 1; i <= 7; ++i) {
      const port = cell(panel, `порт_${i}`, 'cell port');
      port.textContent = '';
      const bits = document.createElement('span');
      bits.className = 'bits';
      const decimal = document.createElement('span');
      decimal.className = 'decimal';
      port.append(bits, ' ', decimal);
      this.portBits.push(bits);
      this.portValues.push(decimal);
    }
    const lights = document.createElement('div');
    lights.className = 'lights';
    const column = () => lights.appendChild(document.createElement('div'));
    const keys = column();
    const relays = column();
    const buttons = column();
    for (let i = 1; i <= 6; ++i) this.keys.push(cell(keys, `ключ_${i}`, 'cell lit'));
    for (let i = 1; i <= 4; ++i) this.relays.push(cell(relays, `реле_${i}`, 'cell lit'));
    for (let i = 1; i <= 4; ++i) this.buttons.push(cell(buttons, `кн_${i}`, 'cell lit'));
    panel.append(lights);
    this.a = cell(panel, 'А');
    this.b = cell(panel, 'В');

    this.control = document.createElement('div');
    this.control.className = 'run-control';
    this.control.setAttribute('role', 'group');
    const entries: [RunControlButton, string, ActionName][] = [
      [RunControlButton.Play, boardTexts.play, 'play'],
      [RunControlButton.Stop, boardTexts.stop, 'stop'],
      [RunControlButton.Back, boardTexts.back, 'back'],
    ];
    for (const [which, caption, action] of entries) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = caption;
      button.setAttribute('aria-pressed', 'false');
      const key = bindingOf(action)!;
      button.title = `${caption} ( ${key.label} )`;
      button.setAttribute('aria-keyshortcuts', key.aria);
      const press = () => {
        this.onRunControl?.(which);
        this.session.runControl(which);
      };
      button.addEventListener('click', press);
      // Out of reach without a link, as the hidden buttons are.
      setAction(action, () => {
        if (!this.control.hidden) press();
      });
      const lamp = document.createElement('span');
      lamp.className = 'lamp';
      lamp.setAttribute('aria-hidden', 'true');
      this.control.append(lamp, button);
      this.runButtons.set(which, button);
      this.lamps.set(which, lamp);
    }
    panel.append(this.control);
    slot.append(panel);
  }

  // The cells a step changed (from the board's status blocks before and after it), each with a thick
  // frame until the next step or run; empty blocks clear them.
  markChanges(before: Uint8Array, after: Uint8Array): void {
    const was = this.core.statusValues(before);
    const now = this.core.statusValues(after);
    const signals = this.layout.signals;
    const differs = (signal: number, bit = -1) =>
      was.length > 0 && now.length > 0 && (bit < 0 ? was[signal] !== now[signal] : ((was[signal]! ^ now[signal]!) >> bit) & 1) ? true : false;
    const mark = (value: HTMLElement, changed: boolean) => {
      const cellOf = value.closest<HTMLElement>('.cell') ?? value;
      if ((cellOf.dataset.changed === 'true') !== changed) cellOf.dataset.changed = String(changed);
    };
    mark(this.step, differs(signals.step));
    this.portBits.forEach((v, i) => mark(v, differs(signals.port1 + i)));
    this.keys.forEach((v, i) => mark(v, differs(signals.keys, i)));
    this.relays.forEach((v, i) => mark(v, differs(signals.relays, i)));
    mark(this.a, differs(signals.a));
    mark(this.b, differs(signals.b));
  }

  // The core's words for the state, asked again only when a value they are made from changed.
  private textsOf(m: MonitorState): MonitorTexts {
    const fields = wordedFields(m);
    if (!this.worded || fields.some((f, i) => f !== this.worded!.fields[i]))
      this.worded = { fields, texts: this.core.monitorTexts(m) };
    return this.worded.texts;
  }

  show(m: MonitorState): void {
    // Without a link there is nothing to run or stop: run control is out of reach, as on the desktop.
    if (this.control.hidden !== !m.linkUp) this.control.hidden = !m.linkUp;
    for (const [which, button] of this.runButtons) {
      const pressed = String(m.down === which);
      if (button.getAttribute('aria-pressed') !== pressed) button.setAttribute('aria-pressed', pressed);
    }
    const bits = this.layout.runState;
    const run: [RunControlButton, number][] = [
      [RunControlButton.Play, bits.running],
      [RunControlButton.Stop, bits.stopped],
      [RunControlButton.Back, bits.atInitialState],
    ];
    for (const [which, bit] of run) setData(this.lamps.get(which)!, (m.runState & bit) !== 0);
    const t = this.textsOf(m);
    // Run control says what the board does, which its lamps show.
    if (this.control.getAttribute('aria-label') !== t.runControl) this.control.setAttribute('aria-label', t.runControl);
    // The cells' words are made of the fields the texts are (textsOf): the same texts, the same cells.
    if (!m.refresh || t === this.shownTexts) return;
    this.shownTexts = t;
    setNamed(this.step, { shown: t.step.shown, name: t.pageStep });
    m.ports.forEach((_, i) => {
      setText(this.portBits[i], t.portBits[i].shown);
      setText(this.portValues[i], t.portValues[i].shown);
      name(this.portBits[i], t.pagePorts[i]);
    });
    this.keys.forEach((v, i) => light(v, (m.keys & (1 << i)) !== 0, t.keys[i]));
    this.relays.forEach((v, i) => light(v, (m.relays & (1 << i)) !== 0, t.relays[i]));
    this.buttons.forEach((v, i) => light(v, (m.buttons & (1 << i)) !== 0, { shown: t.buttons[i].shown, name: t.pageButtons[i] }));
    setNamed(this.a, t.a);
    setNamed(this.b, t.b);
  }
}

export class StatusBar {
  private readonly port: HTMLElement;
  private readonly link: HTMLElement;
  private readonly clock: HTMLElement;
  private refreshes = 0;
  // Whether the link was up at the last refresh; undefined until it first came up (the start's
  // opening is no news).
  private linkWasUp: boolean | undefined;

  constructor(slot: HTMLElement) {
    const panel = (name: string) => {
      const p = slot.appendChild(document.createElement('div'));
      p.className = 'status-panel';
      p.setAttribute('role', 'group');
      p.setAttribute('aria-label', name);
      return p.appendChild(document.createElement('span'));
    };
    this.port = panel('порт');
    this.link = panel('связь');
    this.clock = panel('время');
  }

  showPort(name: string, state: number): void {
    const texts = [boardTexts.portOpening, boardTexts.portOpen, boardTexts.portFailed];
    setText(this.port, texts[state]?.(name) ?? '');
  }

  showLink(m: MonitorState, now: Date): void {
    this.refreshes = (this.refreshes + 1) % (2 * blinkRefreshes);
    if (this.linkWasUp !== undefined && this.linkWasUp !== m.linkUp)
      announce(m.linkUp ? boardTexts.linkBack : boardTexts.linkLost);
    if (m.linkUp || this.linkWasUp !== undefined) this.linkWasUp = m.linkUp;
    if (m.linkUp) setText(this.link, boardTexts.linkUp(m.ioCount));
    else setText(this.link, this.refreshes < blinkRefreshes ? boardTexts.linkDown : ' ');
    setText(this.clock, clockText(now));
  }
}

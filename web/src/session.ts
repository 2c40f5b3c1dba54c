// The board's session, in the core's module beside the language's bindings (see
// web/core/session_exports.cpp), driven through plain exported functions. Every call returns at once;
// an operation that waits (an opening, the upload, a console line) is the core's own state machine, and
// its promise is resolved when the core reports its end. One runs at a time, and a second is dropped, as
// the desktop drops F5, F8 and the console's Enter meanwhile.
import type {
  BoardView,
  MonitorLayout,
  MonitorState,
  QuorvelCore,
  RunControlButton,
  RunOutcome,
  RunView,
  SessionModule,
} from './core_types';
import { StatusRecord } from './record';

export class BoardSession {
  // The record of the board's state over time, which the session keeps from its start (the timeline's).
  readonly record: StatusRecord;

  // Where the monitor's fields are in the core's memory.
  private readonly layout: MonitorLayout;

  private constructor(private readonly m: SessionModule, core: QuorvelCore) {
    this.record = new StatusRecord(m);
    this.layout = core.monitorLayout();
    m.sessionDone = (id, text) => {
      const resolve = this.pending.get(id);
      this.pending.delete(id);
      resolve?.(text);
    };
  }

  // The session of the core's module, told of the page's view.
  static start(core: QuorvelCore, view: BoardView): BoardSession {
    const m = core as unknown as SessionModule;
    m.boardView = view;
    m._quorvel_start();
    return new BoardSession(m, core);
  }

  // Whether an operation that waits runs now.
  busy(): boolean {
    return this.m._quorvel_busy() !== 0;
  }

  // Starts an operation; its promise resolves with what the core reports at its end.
  private operation(name: string, types: string[], args: unknown[]): Promise<string> {
    const id = ++this.lastId;
    const ended = new Promise<string>((resolve) => this.pending.set(id, resolve));
    this.m.ccall(name, null, [...types, 'number'], [...args, id]);
    return ended;
  }

  private readonly pending = new Map<number, (text: string) => void>();
  private lastId = 0;

  // An opening asked for while another runs (a board picked while the page's start-up opens its own)
  // follows it rather than being dropped: the user's choice of port must not get lost.
  async openPort(name: string): Promise<void> {
    const previous = this.opening;
    const next = (async () => {
      await previous;
      // The core's own operations run one at a time: one that runs now (a console line) ends first.
      while (this.busy()) await new Promise((r) => setTimeout(r, 50));
      await this.operation('quorvel_open_port', ['string'], [name]);
    })();
    this.opening = next;
    await next;
  }

  private opening: Promise<void> = Promise.resolve();

  // Resolves once every opening asked for so far has ended.
  openingEnded(): Promise<void> {
    return this.opening;
  }

  // The page's checked program to the board: 'noLink', or the memo lines and 'loaded' or 'failed' last;
  // undefined when dropped.
  async upload(): Promise<string | undefined> {
    if (this.busy()) return undefined;
    return this.operation('quorvel_upload', [], []);
  }

  // The run key: the core checks, uploads and starts the page's program, telling view each step.
  async run(view: RunView): Promise<RunOutcome | undefined> {
    if (this.busy()) return undefined;
    this.m.runView = view;
    try {
      return (await this.operation('quorvel_run_program', [], [])) as RunOutcome;
    } finally {
      this.m.runView = undefined;
    }
  }

  // The line to add ('' none, '\f' clear the console); undefined when dropped.
  async consoleLine(line: string): Promise<string | undefined> {
    if (this.busy()) return undefined;
    return this.operation('quorvel_console_line', ['string'], [line]);
  }

  monitor(): MonitorState {
    const at = this.m._quorvel_monitor() / 4;
    const f = this.m.HEAP32.subarray(at, at + this.layout.count);
    const i = this.layout.fields;
    return {
      ports: Array.from(f.subarray(i.port1, i.port1 + 7)),
      step: f[i.step],
      keys: f[i.keys],
      relays: f[i.relays],
      buttons: f[i.buttons],
      a: f[i.a],
      b: f[i.b],
      runState: f[i.runState],
      refresh: f[i.refresh] !== 0,
      linkUp: f[i.linkUp] !== 0,
      ioCount: f[i.ioCount],
      portOpen: f[i.portOpen] !== 0,
      down: f[i.down] as RunControlButton,
      virtualBoard: f[i.virtualBoard] !== 0,
    };
  }

  // The page's own board's status block; empty before that board exists.
  virtualBoardStatus(): Uint8Array {
    const at = this.m._quorvel_virtual_board_status();
    return at === 0 ? new Uint8Array(0) : this.m.HEAPU8.slice(at, at + this.layout.boardStatusSize);
  }

  // The note the page's own board sounds ('' while silent).
  virtualBoardNote(): string {
    return this.m.UTF8ToString(this.m._quorvel_virtual_board_note());
  }

  // The pitch the page's own board sounds, in Hz (0 while silent).
  virtualBoardNoteHz(): number {
    return this.m._quorvel_virtual_board_note_hz();
  }

  // Step by step, on the page's own board only (a real board's firmware has none).
  canStep(): boolean {
    return this.m._quorvel_can_step() !== 0;
  }

  // Runs the next line; what it did, after the line's own text; undefined when the board cannot step.
  stepLine(lineText: string): string | undefined {
    if (!this.canStep()) return undefined;
    return this.m.ccall('quorvel_step_line', 'string', ['string'], [lineText]) as string;
  }

  // The words a run stops before: the first words of the marked lines, of the image uploaded last.
  setBreakpoints(words: number[]): void {
    this.m.HEAPU16.set(words, this.m._quorvel_breakpoint_words() / 2);
    this.m._quorvel_set_breakpoints(words.length);
  }

  setRunTo(word: number): void {
    this.m._quorvel_set_run_to(word);
  }

  setPace(lineMs: number): void {
    this.m._quorvel_set_pace(lineMs);
  }

  // True once after a run stopped before a mark or the run-to word.
  takeStopBefore(): boolean {
    return this.m._quorvel_take_stop_before() !== 0;
  }

  runControl(button: RunControlButton): void {
    this.m._quorvel_run_control(button);
  }

  pressBoardButton(n: number, pressed: boolean): void {
    this.m._quorvel_press_board_button(n, pressed ? 1 : 0);
  }

  // A granted serial port as the line "webserial": write sends to it, received hands its bytes in.
  attachSerialLine(write: (bytes: Uint8Array) => void): void {
    this.m.serialWrite = write;
    this.m._quorvel_attach_serial_line();
  }

  serialReceived(bytes: Uint8Array): void {
    const buffer = this.m._quorvel_serial_buffer();
    for (let from = 0; from < bytes.length; from += 4096) {
      const part = bytes.subarray(from, from + 4096);
      this.m.HEAPU8.set(part, buffer);
      this.m._quorvel_serial_received(part.length);
    }
  }

  serialGone(): void {
    this.m._quorvel_serial_gone();
  }

  // The granted port did not open (configuring: it refused its line settings); reason is the browser's
  // name for the failure. The session's next opening of the port fails with it.
  serialFailed(reason: string, configuring: boolean): void {
    this.m.ccall('quorvel_serial_failed', null, ['string', 'number'], [reason, configuring ? 1 : 0]);
  }
}

// The board's session in its own WebAssembly module (see web/core/session_exports.cpp): loaded from the
// page's folder, and driven through plain exported functions. A call that waits gives the page back to
// the browser until it ends; one runs at a time, and a second is dropped, as the desktop drops F5, F8
// and the console's Enter during its waits.
import createQuorvelSession from '@core/quorvel_session.mjs';
import wasmUrl from '@core/quorvel_session.wasm?url';

import type { BoardView, MonitorState, RunControlButton, SessionModule } from './core_types';
import { StatusRecord } from './record';

const monitorFields = 20; // web/core/session_exports.cpp MonitorField

export class BoardSession {
  // The record of the board's state over time, which the session keeps from its start (the timeline's).
  readonly record: StatusRecord;

  private constructor(private readonly m: SessionModule) {
    this.record = new StatusRecord(m);
  }

  // onAbort: the module stopped (out of memory, a fault inside it).
  static async load(view: BoardView, onAbort?: (what: unknown) => void): Promise<BoardSession> {
    const m = (await createQuorvelSession({
      locateFile: (path: string) => (path.endsWith('.wasm') ? wasmUrl : path),
      onAbort,
    })) as SessionModule;
    m.boardView = view;
    m._quorvel_start();
    return new BoardSession(m);
  }

  // Whether a call that waits runs now.
  waiting(): boolean {
    return this.m._quorvel_waiting() !== 0;
  }

  // Runs a call that waits; undefined (dropped) while another runs.
  private async waitingCall(name: string, returnType: string | null, types: string[], args: unknown[]) {
    if (this.waiting()) return undefined;
    return await this.m.ccall(name, returnType, types, args, { async: true });
  }

  // An opening asked for while another runs (a board picked while the page's start-up opens its own)
  // follows it rather than being dropped: the user's choice of port must not get lost.
  async openPort(name: string): Promise<void> {
    const previous = this.opening;
    const next = (async () => {
      await previous;
      await this.waitingCall('quorvel_open_port', null, ['string'], [name]);
    })();
    this.opening = next;
    await next;
  }

  private opening: Promise<void> = Promise.resolve();

  // Resolves once every opening asked for so far has ended.
  openingEnded(): Promise<void> {
    return this.opening;
  }

  // 'noLink', or the memo lines and 'loaded' or 'failed' last; undefined when dropped.
  async upload(words: Uint16Array): Promise<string | undefined> {
    if (this.waiting()) return undefined;
    this.m.HEAPU16.set(words, this.m._quorvel_image_words() / 2);
    return (await this.waitingCall('quorvel_upload', 'string', ['number'], [words.length])) as string | undefined;
  }

  // The line to add ('' none, '\f' clear the console); undefined when dropped.
  async consoleLine(line: string): Promise<string | undefined> {
    return (await this.waitingCall('quorvel_console_line', 'string', ['string'], [line])) as string | undefined;
  }

  monitor(): MonitorState {
    const at = this.m._quorvel_monitor() / 4;
    const f = this.m.HEAP32.subarray(at, at + monitorFields);
    return {
      ports: Array.from(f.subarray(0, 7)),
      step: f[7],
      keys: f[8],
      relays: f[9],
      buttons: f[10],
      a: f[11],
      b: f[12],
      runState: f[13],
      refresh: f[14] !== 0,
      linkUp: f[15] !== 0,
      ioCount: f[16],
      portOpen: f[17] !== 0,
      down: f[18] as RunControlButton,
      virtualBoard: f[19] !== 0,
    };
  }

  // The page's own board's status block; empty before that board exists.
  virtualBoardStatus(): Uint8Array {
    const at = this.m._quorvel_virtual_board_status();
    return at === 0 ? new Uint8Array(0) : this.m.HEAPU8.slice(at, at + 24);
  }

  // The note the page's own board sounds ('' while silent).
  virtualBoardNote(): string {
    return this.m.UTF8ToString(this.m._quorvel_virtual_board_note());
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

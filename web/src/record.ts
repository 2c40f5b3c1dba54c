// The record of the board's state over time, as the C++ core keeps it (StatusRecorder, in
// src/protocol/status_recorder.h; the session module's quorvel_record_* exports read it): the
// timeline and its files read it from there and keep none of it themselves, so the page's record is
// the desktop's, change for change.
import type { SessionModule, StatusLayout } from './core_types';

// Where a change's values hold each signal of the board: the core's order of them (its
// kStatusSignals, src/protocol/status_signals.h, the CSV's columns), given by the core's layout
// (useStatusLayout) once it is loaded, before any record is read.
export const Signal = { Step: -1, RunState: -1, Port1: -1, Relays: -1, Keys: -1, Buttons: -1, VarA: -1, VarB: -1, Note: -1 };

// Per change: its time, the signals' values, whether the board itself recorded it.
let changeFields = 0;

export function useStatusLayout(layout: StatusLayout): void {
  const s = layout.signals;
  Object.assign(Signal, {
    Step: s.step,
    RunState: s.runState,
    Port1: s.port1,
    Relays: s.relays,
    Keys: s.keys,
    Buttons: s.buttons,
    VarA: s.a,
    VarB: s.b,
    Note: s.note,
  });
  changeFields = 1 + layout.signalNames.length + 1;
}

// The changes of one answer, oldest first, read in place.
export class Changes {
  constructor(private readonly data: Float64Array) {}

  get length(): number {
    return this.data.length / changeFields;
  }

  time(i: number): number {
    return this.data[i * changeFields];
  }

  value(i: number, signal: number): number {
    return this.data[i * changeFields + 1 + signal];
  }

  // The board's own record; only there is the note known (a real board's status leaves it unused).
  exact(i: number): boolean {
    return this.data[i * changeFields + changeFields - 1] !== 0;
  }
}

export class StatusRecord {
  constructor(private readonly m: SessionModule) {}

  // The record's clock (the steady clock of the core): a live view's right edge.
  now(): number {
    return this.m._quorvel_record_now();
  }

  // Grows with every change and every block that moved the known time: a view that saw this number
  // has nothing new to draw.
  revision(): number {
    return this.m._quorvel_record_revision();
  }

  // The record's first time (the CSV's zero); -1 while empty.
  origin(): number {
    return this.m._quorvel_record_origin();
  }

  knownUntil(nowMs: number): number {
    return this.m._quorvel_record_known_until(nowMs);
  }

  exactFeed(): boolean {
    return this.m._quorvel_record_exact_feed() !== 0;
  }

  size(): number {
    return this.m._quorvel_record_size();
  }

  // The oldest change kept; -1 while empty.
  first(): number {
    return this.m._quorvel_record_first();
  }

  // The change in force at fromMs and every later one up to toMs.
  between(fromMs: number, toMs: number): Changes {
    return new Changes(this.answer(this.m._quorvel_record_changes(fromMs, toMs), changeFields));
  }

  // The program's starts (its run state turning to running) in [fromMs, toMs].
  starts(fromMs: number, toMs: number): Float64Array {
    return this.answer(this.m._quorvel_record_starts(fromMs, toMs), 1);
  }

  // The last start at or before timeMs; -1 for none.
  lastStart(timeMs: number): number {
    return this.m._quorvel_record_last_start(timeMs);
  }

  // The whole record as the desktop's CSV.
  csv(): string {
    return this.m.UTF8ToString(this.m._quorvel_record_csv());
  }

  // A note's name as the language writes it ("До", "Соль+"); '' for silence.
  noteName(code: number): string {
    let name = this.noteNames.get(code);
    if (name === undefined) {
      name = this.m.UTF8ToString(this.m._quorvel_note_name(code));
      this.noteNames.set(code, name);
    }
    return name;
  }

  private readonly noteNames = new Map<number, string>();

  // A copy of an answer (the count, then its numbers): the next answer reuses the core's buffer, and
  // the core's memory may grow (which replaces HEAPF64) meanwhile.
  private answer(address: number, fields: number): Float64Array {
    const at = address / 8;
    const count = this.m.HEAPF64[at];
    return this.m.HEAPF64.slice(at + 1, at + 1 + count * fields);
  }
}

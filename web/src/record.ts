// The record of the board's state over time, as the C++ core keeps it (StatusRecorder, in
// src/protocol/status_recorder.h): the timeline's model reads it in the core, and the page asks only
// for the line above the picture and the CSV, so the page's record is the desktop's, change for change.
import type { SessionModule } from './core_types';

export class StatusRecord {
  constructor(private readonly m: SessionModule) {}

  // The record's clock (the steady clock of the core): a live view's right edge.
  now(): number {
    return this.m._quorvel_record_now();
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

  // The whole record as the desktop's CSV.
  csv(): string {
    return this.m.UTF8ToString(this.m._quorvel_record_csv());
  }
}

// The timeline's picture on a canvas, as the desktop's timeline view draws it (src/ui/timeline_view.cpp):
// one row per signal of the board against time, read from the core's record. Bit rows (port bits,
// relays, keys, buttons) as logic levels, value rows (a port folded, the note, А, В, the step) as
// stepped lines with the value written on its line where it changes, and the row's highest and lowest
// value beside its name; a time axis in seconds since the program's last start (the record's start
// before any), each start marked. Live, its right edge is now; the wheel zooms in time, a drag pans
// (and freezes the view), hovering shows the time and every value under the cursor, a click on a
// port's name opens or folds its bits.
//
// Live, each frame moves the plot left by the whole pixel columns the time advanced and draws only what
// that exposed or what the new changes touched: the newest strip, a value's name that now has room,
// the names held at the left edge, a value row whose scale moved. Anything else (a zoom, a pan, a
// resize, Pause, rows opened or scrolled) draws it whole. The cursor is drawn on a canvas of its own
// over the picture, so that moving the picture never moves a cursor with it.
import { Signal, type Changes, type StatusRecord } from './record';
import { timelineTexts } from './texts';

export const labelWidth = 96;
export const axisHeight = 24;
export const frameMs = 100; // 10 frames a second: smooth enough, and half the cost of 20
const defaultSpanMs = 10000;
const bitRowHeight = 17;
const valueRowHeight = 30;
const topMargin = 4;
const rightMargin = 10;
const minSpanMs = 20;
const maxSpanMs = 60 * 60 * 1000;
const zoomStep = 1.25; // per notch of the wheel
const minTickPx = 70;
const textHeight = 11; // a value written on its line
const tickSteps = [
  1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 30000, 60000, 120000, 300000, 600000,
  1200000, 1800000, 3600000,
];

const colour = {
  paper: '#fbfbf8',
  labelPaper: '#f1f2ee',
  rule: '#e6e7e1',
  grid: '#eeefea',
  bitLine: '#2e7d4f',
  bitFill: '#d6ebdb',
  valueLine: '#2b5c8a',
  cursor: '#c0392b',
  start: '#2e9e4f',
  ink: '#2b332e',
  muted: '#7a857e',
  box: 'rgba(255, 255, 255, 0.88)',
};
const face = "Arial, 'Liberation Sans', sans-serif";
const font = `11px ${face}`;
const valueFont = `10px ${face}`;

export interface TimelineRow {
  signal: number;
  bit: number; // 0..7 for a bit row; -1 for a value row
  name: string;
  y: number;
  height: number;
}

// One level of a row: from its time until the next step's.
interface Step {
  ms: number;
  value: number;
  known: boolean;
}

// A row as the picture shows it, to tell what a frame must draw again.
interface RowDrawn {
  steps: Step[]; // those in view
  low: number; // the known values' range (the scale of a value row); low > high: nothing known
  high: number;
  namedMs: number; // the newest step whose value is written
  heldWidth: number; // the room a value held at the left edge takes
}

const nothingDrawn = (): RowDrawn => ({ steps: [], low: Infinity, high: 0, namedMs: -1, heldWidth: 0 });

// The value a row shows at a change, and whether it is known there (the note only where the board
// itself recorded it).
function rowValue(row: TimelineRow, changes: Changes, i: number): number {
  const value = changes.value(i, row.signal);
  return row.bit >= 0 ? (value >> row.bit) & 1 : value;
}

function known(row: TimelineRow, changes: Changes, i: number): boolean {
  return row.signal !== Signal.Note || changes.exact(i);
}

// The port whose value a row shows (1..7); 0 for any other row.
export function portOf(row: TimelineRow): number {
  const port = row.signal - Signal.Port1 + 1;
  return row.bit < 0 && port >= 1 && port <= 7 ? port : 0;
}

const clamp = (v: number, low: number, high: number) => Math.min(Math.max(v, low), high);
// Lines through the pixels' centres: a picture drawn in pieces is then the one drawn whole.
const centre = (at: number) => Math.floor(at) + 0.5;

// A stepped line that draws at most four points per pixel column, however many changes fall in it:
// a column with many changes shows as a bar from the lowest to the highest level it reached.
class StepLine {
  readonly points: number[] = [];
  private column = -Infinity;
  private low = 0;
  private high = 0;
  private last = 0;
  private pending = false;

  start(x: number, y: number): void {
    this.points.length = 0;
    this.points.push(x, y);
    this.column = Math.floor(x);
    this.low = this.high = this.last = y;
    this.pending = false;
  }

  change(x: number, y: number): void {
    const c = Math.floor(x);
    if (c !== this.column) {
      this.closeColumn();
      this.points.push(x, this.last);
      this.column = c;
      this.low = this.high = this.last;
    }
    this.low = Math.min(this.low, y);
    this.high = Math.max(this.high, y);
    this.last = y;
    this.pending = true;
  }

  end(x: number): void {
    this.closeColumn();
    this.points.push(x, this.last);
  }

  private closeColumn(): void {
    if (!this.pending) return;
    const x = this.points[this.points.length - 2];
    this.points.push(x, this.low, x, this.high, x, this.last);
    this.pending = false;
  }
}

type Context = CanvasRenderingContext2D;

// The picture itself, on any canvas: the view's, or one for the whole picture with every row.
export class TimelinePlot {
  rows: TimelineRow[] = [];
  readonly portOpen = [true, false, false, false, false, false, false];
  noteShown = false;
  contentHeight = 0;
  width = 0; // CSS pixels
  height = 0;
  ratio = 1; // device pixels a CSS pixel
  offset = 0; // the rows scrolled out of view at the top
  spanMs = defaultSpanMs;
  paused = false;
  frozenMs = 0; // the right edge while paused

  // What the picture was drawn from.
  plotValid = false;
  drawnColumn = 0; // the right edge, in columns since the clock's zero
  private drawnEndMs = 0; // the record is drawn up to here
  private drawnNewest = -1; // the newest change drawn
  private drawnOrigin = -1;
  private drawnRevision = -1;
  private changes!: Changes; // those that shape the view
  private drawnRows: RowDrawn[] = [];
  private drawnStarts: Float64Array<ArrayBufferLike> = new Float64Array(0); // the program's starts in view
  scalesMoved = false; // the last picture changed a value row's scale
  private readonly textWidths = new Map<string, number>();

  constructor(
    private readonly record: StatusRecord,
    private readonly c: Context,
    public clock: () => number = () => record.now(),
  ) {
    this.buildRows();
  }

  buildRows(): void {
    const rows: TimelineRow[] = [];
    const add = (signal: number, bit: number, name: string) =>
      rows.push({ signal, bit, name, y: 0, height: bit >= 0 ? bitRowHeight : valueRowHeight });
    for (let port = 1; port <= 7; ++port) {
      const signal = Signal.Port1 + port - 1;
      add(signal, -1, `порт_${port}`);
      if (this.portOpen[port - 1]) for (let bit = 0; bit < 8; ++bit) add(signal, bit, `  порт_${port}.${bit + 1}`);
    }
    for (let i = 0; i < 4; ++i) add(Signal.Relays, i, `реле_${i + 1}`);
    for (let i = 0; i < 6; ++i) add(Signal.Keys, i, `ключ_${i + 1}`);
    for (let i = 0; i < 4; ++i) add(Signal.Buttons, i, `кн_${i + 1}`);
    if (this.noteShown) add(Signal.Note, -1, 'звук');
    add(Signal.VarA, -1, 'А');
    add(Signal.VarB, -1, 'В');
    add(Signal.Step, -1, 'шаг');
    let y = topMargin;
    for (const row of rows) {
      row.y = y;
      y += row.height;
    }
    this.rows = rows;
    this.contentHeight = y + topMargin;
    this.plotValid = false;
  }

  // The sizes in CSS pixels; the canvas is sized to them in device pixels.
  resize(width: number, height: number, ratio: number): void {
    this.width = width;
    this.height = height;
    this.ratio = ratio;
    const canvas = this.c.canvas;
    canvas.width = Math.max(1, Math.round(width * ratio));
    canvas.height = Math.max(1, Math.round(height * ratio));
    this.plotValid = false;
  }

  rowsHeight(): number {
    return this.height - axisHeight;
  }

  // The plot's last column (inclusive) and its width: the desktop's plot rectangle.
  private plotRight(): number {
    return Math.max(labelWidth + 1, this.width - rightMargin);
  }

  plotWidth(): number {
    return this.plotRight() - labelWidth + 1;
  }

  pxPerMs(): number {
    return this.plotWidth() / this.spanMs;
  }

  liveColumn(): number {
    return Math.floor(this.clock() * this.pxPerMs());
  }

  // A whole number of columns apart, two frames place a time a whole number of pixels apart, exactly:
  // what was drawn for one can be moved to serve the next.
  x(ms: number): number {
    return this.plotRight() + 1 + (ms * this.pxPerMs() - this.drawnColumn);
  }

  // The time at the plot's right edge, as last drawn.
  rightMs(): number {
    if (this.paused) return this.frozenMs;
    return this.plotValid ? Math.round(this.drawnColumn / this.pxPerMs()) : this.clock();
  }

  // The time under a column of the plot; undefined outside it.
  msAt(x: number): number | undefined {
    if (x < labelWidth || x > this.plotRight()) return undefined;
    return Math.round((this.drawnColumn - (this.plotRight() + 1 - x)) / this.pxPerMs());
  }

  private tickMs(): number {
    for (const s of tickSteps) if (s * this.pxPerMs() >= minTickPx) return s;
    return tickSteps[tickSteps.length - 1];
  }

  // The time the axis shows as 0 s.
  axisOrigin(): number {
    return this.drawnOrigin >= 0 ? this.drawnOrigin : Math.round(this.drawnColumn / this.pxPerMs());
  }

  setPortOpen(port: number, open: boolean): void {
    if (port < 1 || port > 7 || this.portOpen[port - 1] === open) return;
    this.portOpen[port - 1] = open;
    this.buildRows();
  }

  setNoteShown(shown: boolean): void {
    if (shown === this.noteShown) return;
    this.noteShown = shown;
    this.buildRows();
  }

  // Zooms by the wheel's notches; paused, the time under x stays where it is.
  zoom(notches: number, x: number): void {
    const span = clamp(this.spanMs * Math.pow(zoomStep, -notches), minSpanMs, maxSpanMs);
    if (this.paused) {
      const fromRight = this.plotRight() + 1 - clamp(x, labelWidth, this.plotRight());
      const atCursorMs = this.frozenMs - (fromRight * this.spanMs) / this.plotWidth();
      this.frozenMs = Math.round(atCursorMs + (fromRight * span) / this.plotWidth());
    }
    this.spanMs = span;
    this.plotValid = false;
  }

  // The whole picture at the right edge `column`: the plot, the names with their scales, the axis.
  drawWhole(column: number): void {
    this.plotValid = false;
    this.drawPlot(column);
    this.drawNames();
    this.drawMargin();
    this.drawAxis();
  }

  // One live frame: the picture brought up to the clock and the record's news, drawing only what
  // changed where it can. False when there was nothing to draw.
  frame(): boolean {
    if (this.paused) return false;
    const column = this.liveColumn();
    const moved = column !== this.drawnColumn;
    // Without a record the axis counts from the right edge: the picture stands still.
    const still = this.drawnOrigin < 0 && this.record.origin() < 0;
    if (this.plotValid && this.record.revision() === this.drawnRevision && (!moved || still)) return false;
    const whole = !this.plotValid;
    this.drawPlot(column);
    if (whole) {
      this.drawNames();
      this.drawMargin();
    } else if (this.scalesMoved) {
      this.drawNames();
    }
    this.drawAxis();
    return true;
  }

  // Brings the plot to the right edge at `column`, drawing only what changed where it can.
  private drawPlot(column: number): void {
    const left = labelWidth;
    const sizeWidth = this.plotWidth() + 1;
    const sizeHeight = Math.max(1, this.rowsHeight());
    const right = left + sizeWidth;
    const moved = column - this.drawnColumn;
    const oldEnd = this.drawnEndMs;
    const oldNewest = this.drawnNewest;
    const old = this.drawnRows;
    this.drawnColumn = column;
    const rightMs = column / this.pxPerMs();
    this.drawnEndMs = Math.min(Math.floor(rightMs), this.record.knownUntil(this.clock()));
    this.drawnRevision = this.record.revision();
    // The axis counts from the last start the view reaches, or from the record's start before any.
    const start = this.record.lastStart(Math.floor(rightMs));
    const origin = start >= 0 ? start : this.record.origin();
    const newOrigin = origin !== this.drawnOrigin;
    this.drawnOrigin = origin;
    const fromMs = Math.floor(rightMs - this.spanMs);
    this.changes = this.record.between(fromMs, this.drawnEndMs);
    this.drawnNewest = this.changes.length ? this.changes.time(this.changes.length - 1) : -1;
    this.drawnStarts = this.record.starts(fromMs - 1, Math.ceil(rightMs) + 1);
    this.drawnRows = this.rows.map((row) => {
      const y = row.y - this.offset;
      return y + row.height >= 0 && y < sizeHeight ? this.measure(row) : nothingDrawn();
    });
    this.scalesMoved =
      old.length !== this.rows.length ||
      this.rows.some(
        (row, i) => row.bit < 0 && (this.drawnRows[i].low !== old[i].low || this.drawnRows[i].high !== old[i].high),
      );

    // Moving the picture serves only a whole number of device pixels, the same axis and size, and a
    // record known at least as far as before (less is known once the board's own record is off).
    const whole =
      !this.plotValid ||
      this.paused ||
      this.ratio !== Math.round(this.ratio) ||
      newOrigin ||
      origin < 0 ||
      moved < 0 ||
      moved >= sizeWidth ||
      moved !== Math.round(moved) ||
      this.drawnEndMs < oldEnd ||
      old.length !== this.rows.length;
    this.plotValid = true;
    if (whole) {
      this.drawBand(left, right);
      return;
    }

    const dx = moved;
    if (dx > 0) {
      const c = this.c;
      const r = this.ratio;
      c.save();
      c.setTransform(1, 0, 0, 1, 0, 0);
      const kept = (sizeWidth - dx) * r;
      c.drawImage(c.canvas, (left + dx) * r, 0, kept, sizeHeight * r, left * r, 0, kept, sizeHeight * r);
      c.restore();
    }
    const column0 = (ms: number) => clamp(Math.floor(this.x(ms)) - 1, left, right);
    // The columns the move exposed, from where the record was drawn up to, or from the first change
    // that came in since, if the board reported it late.
    let firstNew = -1;
    for (let i = 0; i < this.changes.length; ++i)
      if (this.changes.time(i) > oldNewest) {
        firstNew = this.changes.time(i);
        break;
      }
    let from = Math.min(right - dx, column0(oldEnd));
    if (firstNew >= 0) from = Math.min(from, column0(firstNew));
    this.drawBand(from, right);

    // The value rows: a scale that moved, a value now written, a value held at the left edge, a step
    // that a late change cut short.
    this.rows.forEach((row, i) => {
      if (row.bit >= 0) return;
      const was = old[i];
      const now = this.drawnRows[i];
      if (now.low !== was.low || now.high !== was.high) {
        this.drawBand(left, right, i);
        return;
      }
      let again = right;
      now.steps.forEach((step, s) => {
        if (step.ms > was.namedMs && this.named(row, now.steps, s)) again = Math.min(again, column0(step.ms));
        if (
          firstNew >= 0 &&
          firstNew < oldEnd &&
          step.ms < firstNew &&
          (s + 1 === now.steps.length || now.steps[s + 1].ms >= firstNew)
        )
          again = Math.min(again, column0(step.ms));
      });
      if (again < from) this.drawBand(again, from, i);
      const held = Math.max(was.heldWidth, now.heldWidth);
      if (held > 0) this.drawBand(left, Math.min(right, left + held), i);
    });
  }

  private textWidth(text: string): number {
    let width = this.textWidths.get(text);
    if (width === undefined) {
      if (this.textWidths.size > 4096) this.textWidths.clear();
      this.c.font = valueFont;
      width = Math.ceil(this.c.measureText(text).width);
      this.textWidths.set(text, width);
    }
    return width;
  }

  signalText(signal: number, value: number): string {
    if (signal === Signal.Note) return value ? this.record.noteName(value) : timelineTexts.silence;
    return String(value);
  }

  private measure(row: TimelineRow): RowDrawn {
    const drawn = nothingDrawn();
    const changes = this.changes;
    for (let i = 0; i < changes.length; ++i) {
      const step = { ms: changes.time(i), value: rowValue(row, changes, i), known: known(row, changes, i) };
      // A change of another signal is no step of this row.
      const last = drawn.steps[drawn.steps.length - 1];
      if (last && last.known === step.known && (!step.known || last.value === step.value)) continue;
      drawn.steps.push(step);
    }
    for (const step of drawn.steps) {
      if (!step.known) continue;
      drawn.low = Math.min(drawn.low, step.value);
      drawn.high = Math.max(drawn.high, step.value);
    }
    if (row.bit >= 0) return drawn;
    for (let i = drawn.steps.length; i-- > 0; )
      if (this.named(row, drawn.steps, i)) {
        drawn.namedMs = drawn.steps[i].ms;
        break;
      }
    const first = drawn.steps[0];
    if (first?.known && this.x(first.ms) <= labelWidth)
      drawn.heldWidth = 3 + this.textWidth(this.signalText(row.signal, first.value)) + 6;
    return drawn;
  }

  // A value row's step has its value written where the step is wide enough for it; a step that began
  // before the view has it at the left edge.
  private named(row: TimelineRow, steps: Step[], i: number): boolean {
    if (row.bit >= 0 || !steps[i].known) return false;
    const xMin = labelWidth - 2;
    const xMax = this.plotRight() + 2;
    const x0 = clamp(this.x(steps[i].ms), xMin, xMax);
    const x1 = clamp(this.x(i + 1 < steps.length ? steps[i + 1].ms : this.drawnEndMs), xMin, xMax);
    // Most steps of a busy row are narrower than any text: they are told without measuring one.
    const room = x1 - Math.max(x0, labelWidth) - 6;
    return room >= 1 && room >= this.textWidth(this.signalText(row.signal, steps[i].value));
  }

  // The paper, the rules between the rows, the axis's grid and the rows, as a whole picture would have
  // them over [fromX, toX): every row, or the row `only`.
  private drawBand(fromX: number, toX: number, only = -1): void {
    const c = this.c;
    const rowsHeight = this.rowsHeight();
    let top = 0;
    let bottom = rowsHeight;
    if (only >= 0) {
      const row = this.rows[only];
      top = Math.max(top, row.y - this.offset);
      bottom = Math.min(bottom, row.y - this.offset + row.height);
    }
    if (toX <= fromX || bottom <= top) return;
    c.save();
    c.setTransform(this.ratio, 0, 0, this.ratio, 0, 0);
    c.beginPath();
    c.rect(fromX, top, toX - fromX, bottom - top);
    c.clip();
    c.fillStyle = colour.paper;
    c.fillRect(fromX, top, toX - fromX, bottom - top);
    const shown = (i: number) => {
      const y = this.rows[i].y - this.offset;
      return (only < 0 || only === i) && y + this.rows[i].height >= 0 && y < rowsHeight;
    };
    c.fillStyle = colour.rule;
    this.rows.forEach((row, i) => {
      if (shown(i)) c.fillRect(fromX, row.y - this.offset + row.height - 1, toX - fromX, 1);
    });
    // The grid: a line at each tick of the axis.
    const step = this.tickMs();
    const origin = this.axisOrigin();
    const fromMs = (this.drawnColumn - (this.plotRight() + 1 - (fromX - 1))) / this.pxPerMs();
    c.fillStyle = colour.grid;
    for (let k = Math.floor((fromMs - origin) / step); ; ++k) {
      const x = this.x(origin + k * step);
      if (x > toX + 1) break;
      c.fillRect(Math.floor(x), 0, 1, rowsHeight);
    }
    // Each start of the program, across every row.
    c.fillStyle = colour.start;
    for (const startMs of this.drawnStarts) {
      const x = Math.floor(this.x(startMs));
      if (x >= fromX - 1 && x <= toX + 1) c.fillRect(x, 0, 1, rowsHeight);
    }
    this.rows.forEach((row, i) => {
      if (shown(i)) this.drawRow(i, row.y - this.offset, fromX, toX);
    });
    c.restore();
  }

  private drawRow(index: number, y: number, fromX: number, toX: number): void {
    const c = this.c;
    const row = this.rows[index];
    const drawn = this.drawnRows[index];
    const steps = drawn.steps;
    if (drawn.low > drawn.high) return; // nothing known in view
    const bits = row.bit >= 0;
    const top = bits ? y + 3 : y + textHeight + 3;
    const bottom = y + row.height - 4;
    const level = (v: number) => this.level(index, y, v);
    const xMin = labelWidth - 2;
    const xMax = this.plotRight() + 2;
    const xOf = (ms: number) => clamp(this.x(ms), xMin, xMax);
    const inBand = (x0: number, x1: number) => x1 >= fromX - 1 && x0 <= toX + 1;

    c.font = valueFont;
    c.textAlign = 'left';
    c.textBaseline = 'bottom';
    const line = new StepLine();
    let drawing = false;
    // The line's pieces run across or along the rows only: each is a rectangle of whole pixels, from
    // one point's pixel to the next one's, as an aliased pen draws it. A stroked path would be smoothed,
    // and smoothed differently where it is drawn in strips than where it is drawn whole.
    const finish = (x: number) => {
      if (!drawing) return;
      line.end(x);
      const p = line.points;
      c.fillStyle = bits ? colour.bitLine : colour.valueLine;
      for (let i = 2; i < p.length; i += 2) {
        const x0 = Math.floor(Math.min(p[i - 2], p[i]));
        const y0 = Math.floor(Math.min(p[i - 1], p[i + 1]));
        const x1 = Math.floor(Math.max(p[i - 2], p[i]));
        const y1 = Math.floor(Math.max(p[i - 1], p[i + 1]));
        c.fillRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
      }
      drawing = false;
    };
    // A strip draws only the steps that reach into it: a busy row has hundreds in view.
    let first = 0;
    while (first + 1 < steps.length && xOf(steps[first + 1].ms) < fromX - 1) ++first;
    for (let i = first; i < steps.length; ++i) {
      const step = steps[i];
      const x0 = xOf(step.ms);
      if (x0 > toX + 1) break;
      const x1 = xOf(i + 1 < steps.length ? steps[i + 1].ms : this.drawnEndMs);
      if (!step.known) {
        finish(centre(x0));
        continue;
      }
      if (bits && step.value && Math.floor(x1) > Math.floor(x0) && inBand(x0, x1)) {
        c.fillStyle = colour.bitFill;
        c.fillRect(Math.floor(x0), top, Math.floor(x1) - Math.floor(x0), bottom - top);
      }
      if (drawing) line.change(centre(x0), level(step.value));
      else line.start(centre(x0), level(step.value));
      drawing = true;
      // The value where it changes, where there is room to write it: a low value low, a high one high.
      const from = Math.max(Math.floor(x0), labelWidth);
      if (!bits && inBand(from, x1) && this.named(row, steps, i)) {
        c.fillStyle = colour.ink;
        c.fillText(this.signalText(row.signal, step.value), from + 3, level(step.value) - 0.5);
      }
    }
    finish(centre(xOf(this.drawnEndMs)));
  }

  private level(index: number, y: number, value: number): number {
    const row = this.rows[index];
    const drawn = this.drawnRows[index];
    const bits = row.bit >= 0;
    const top = bits ? y + 3 : y + textHeight + 3;
    const bottom = y + row.height - 4;
    if (bits) return centre(value ? top : bottom);
    if (drawn.high <= drawn.low) return centre((top + bottom) / 2);
    return centre(bottom - ((bottom - top) * (value - drawn.low)) / (drawn.high - drawn.low));
  }

  // The names' column: the rows' names (a port's with its fold mark) and each value row's highest and
  // lowest value in view.
  private drawNames(): void {
    const c = this.c;
    const rowsHeight = this.rowsHeight();
    c.save();
    c.setTransform(this.ratio, 0, 0, this.ratio, 0, 0);
    c.beginPath();
    c.rect(0, 0, labelWidth, rowsHeight);
    c.clip();
    c.fillStyle = colour.labelPaper;
    c.fillRect(0, 0, labelWidth, rowsHeight);
    c.textBaseline = 'middle';
    c.textAlign = 'left';
    c.font = font;
    for (const row of this.rows) {
      const y = row.y - this.offset;
      if (y + row.height < 0 || y > rowsHeight) continue;
      c.fillStyle = colour.rule;
      c.fillRect(0, y + row.height - 1, labelWidth, 1);
      c.fillStyle = row.bit >= 0 ? colour.muted : colour.ink;
      const port = portOf(row);
      const name = port ? `${this.portOpen[port - 1] ? '▾' : '▸'} ${row.name}` : row.name;
      c.fillText(name, 6, y + row.height / 2);
    }
    c.font = valueFont;
    c.fillStyle = colour.muted;
    c.textAlign = 'right';
    c.textBaseline = 'bottom';
    this.rows.forEach((row, i) => {
      const drawn = this.drawnRows[i];
      const y = row.y - this.offset;
      if (!drawn || row.bit >= 0 || drawn.low >= drawn.high || y + row.height < 0 || y > rowsHeight) return;
      for (const value of [drawn.high, drawn.low])
        c.fillText(this.signalText(row.signal, value), labelWidth - 4, this.level(i, y, value) - 0.5);
    });
    c.restore();
  }

  // Right of the plot: paper.
  private drawMargin(): void {
    const c = this.c;
    const from = labelWidth + this.plotWidth() + 1;
    c.save();
    c.setTransform(this.ratio, 0, 0, this.ratio, 0, 0);
    c.fillStyle = colour.paper;
    c.fillRect(from, 0, this.width - from, this.rowsHeight());
    c.restore();
  }

  private drawAxis(): void {
    const c = this.c;
    const step = this.tickMs();
    const decimals = step >= 1000 ? 0 : step >= 100 ? 1 : step >= 10 ? 2 : 3;
    const origin = this.axisOrigin();
    const rightMs = this.drawnColumn / this.pxPerMs();
    const from = Math.ceil(rightMs - this.spanMs) - origin;
    const axisY = this.rowsHeight();
    c.save();
    c.setTransform(this.ratio, 0, 0, this.ratio, 0, 0);
    c.fillStyle = colour.labelPaper;
    c.fillRect(0, axisY, labelWidth, axisHeight);
    c.fillStyle = colour.paper;
    c.fillRect(labelWidth, axisY, this.width - labelWidth, axisHeight);
    c.fillStyle = colour.rule;
    c.fillRect(labelWidth, axisY, this.plotWidth(), 1);
    c.font = font;
    c.textAlign = 'center';
    c.textBaseline = 'top';
    // Nothing of the labels stands beside "время".
    c.save();
    c.beginPath();
    c.rect(labelWidth, axisY, this.width - labelWidth, axisHeight);
    c.clip();
    c.fillStyle = colour.muted;
    for (let tick = Math.ceil(from / step) * step; origin + tick <= rightMs; tick += step) {
      const x = this.x(origin + tick);
      c.fillRect(Math.floor(x), axisY, 1, 5);
      // A label that would reach into the names' column is left out, not cut ("2 с" for "-2 с").
      const text = timelineTexts.seconds(tick, decimals);
      if (x - c.measureText(text).width / 2 < labelWidth) continue;
      c.fillText(text, x, axisY + 5);
    }
    // Each start: a mark on the axis under its line.
    c.fillStyle = colour.start;
    for (const startMs of this.drawnStarts) {
      const x = centre(this.x(startMs));
      c.beginPath();
      c.moveTo(x, axisY);
      c.lineTo(x + 6, axisY + 4);
      c.lineTo(x, axisY + 8);
      c.closePath();
      c.fill();
    }
    c.restore();
    c.fillStyle = colour.muted;
    c.textAlign = 'left';
    c.textBaseline = 'middle';
    c.fillText(this.paused ? timelineTexts.paused : timelineTexts.time, 6, axisY + axisHeight / 2);
    c.restore();
  }

  // The values at a time: for each row its text, or undefined where it is not known; none at all where
  // the record does not reach.
  valuesAt(ms: number): (string | undefined)[] | undefined {
    if (ms > this.record.knownUntil(this.clock())) return undefined;
    const at = this.record.between(ms, ms);
    if (at.length === 0) return undefined;
    return this.rows.map((row) => {
      if (!known(row, at, 0)) return undefined;
      const value = rowValue(row, at, 0);
      return row.bit >= 0 ? String(value) : this.signalText(row.signal, value);
    });
  }

  // For each row, the time of its last change at or before ms (the record's first time where it has
  // not changed since); undefined where the record does not reach. Looked for backwards in growing
  // spans: a row that changes often is found in the first, a still one costs a few more.
  lastChanges(ms: number): (number | undefined)[] {
    const found: (number | undefined)[] = this.rows.map(() => undefined);
    const first = this.record.first();
    if (first < 0 || ms < first) return found;
    for (let span = 10_000; ; span *= 4) {
      const from = Math.max(first, ms - span);
      const at = this.record.between(from, ms);
      this.rows.forEach((row, r) => {
        for (let i = at.length - 1; i >= 1 && found[r] === undefined; --i) {
          const differs =
            known(row, at, i) !== known(row, at, i - 1) || rowValue(row, at, i) !== rowValue(row, at, i - 1);
          if (differs) found[r] = at.time(i);
        }
      });
      if (from <= first) {
        if (at.length > 0) found.forEach((t, r) => (found[r] = t ?? at.time(0)));
        return found;
      }
      if (found.every((t) => t !== undefined)) return found;
    }
  }

  // The cursor at x with the time and every value under it, on the overlay's context `o` (cleared).
  drawCursor(o: Context, x: number): void {
    o.setTransform(1, 0, 0, 1, 0, 0);
    o.clearRect(0, 0, o.canvas.width, o.canvas.height);
    const at = this.msAt(x);
    if (at === undefined) return;
    const axisY = this.rowsHeight();
    o.setTransform(this.ratio, 0, 0, this.ratio, 0, 0);
    o.fillStyle = colour.cursor;
    o.fillRect(x, 0, 1, axisY);
    o.font = valueFont;
    o.textAlign = 'center';
    o.textBaseline = 'middle';
    const box = (text: string, y: number, h: number) => {
      const w = this.textWidth(text) + 8;
      const left = x + 4 + w <= this.plotRight() ? x + 4 : x - 4 - w;
      o.fillStyle = colour.box;
      o.fillRect(left, y, w, h);
      o.strokeStyle = colour.cursor;
      o.lineWidth = 1;
      o.strokeRect(left + 0.5, y + 0.5, w - 1, h - 1);
      o.fillStyle = colour.ink;
      o.fillText(text, left + w / 2, y + h / 2);
    };
    box(timelineTexts.seconds(at - this.axisOrigin(), 3), axisY + 3, axisHeight - 5);
    const values = this.valuesAt(at);
    if (!values) return;
    o.save();
    o.beginPath();
    o.rect(0, 0, this.width, axisY);
    o.clip();
    this.rows.forEach((row, i) => {
      const y = row.y - this.offset;
      const text = values[i];
      if (y + row.height < 0 || y > axisY || text === undefined) return;
      box(text, y + (row.height - 14) / 2, 14);
    });
    o.restore();
  }
}

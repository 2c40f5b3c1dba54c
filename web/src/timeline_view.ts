// The timeline's picture on a canvas. What it shows (the rows, their levels and values, the axis, what
// a frame must draw again, what the cursor's column holds) is the core's timeline model, the one the
// desktop's view paints with Qt; this file only paints it: the plot kept between frames and moved
// left by the columns the time advanced, the names' column with the rows' scales, the axis, and the
// cursor on a canvas of its own over the picture, so that moving the picture never moves a cursor
// with it.
import type { QuorvelCore, Timeline, TimelineStrip } from './core_types';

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
  // A failed check's moment: apart from the cursor's red and the starts' green.
  mark: '#8e24aa',
  markBand: 'rgba(142, 36, 170, 0.10)',
};
const face = "Arial, 'Liberation Sans', sans-serif";
const font = `11px ${face}`;
const valueFont = `10px ${face}`;

type Context = CanvasRenderingContext2D;

// The widths of texts as this canvas writes them, for the model's room for a value and the axis.
function measures(c: Context): [(text: string) => number, (text: string) => number] {
  const width = (f: string) => (text: string) => {
    c.font = f;
    return c.measureText(text).width;
  };
  const value = width(valueFont);
  return [(text) => Math.ceil(value(text)), width(font)];
}

export class TimelinePlot {
  readonly model: Timeline;
  readonly layout: ReturnType<QuorvelCore['timelineLayout']>;
  width = 0; // CSS pixels
  height = 0;
  ratio = 1; // device pixels a CSS pixel
  offset = 0; // the rows scrolled out of view at the top
  private pictureKept = false; // the canvas holds the plot the model drew last

  constructor(
    core: QuorvelCore,
    private readonly c: Context,
    model?: Timeline,
  ) {
    this.layout = core.timelineLayout();
    this.model = model ?? new core.Timeline(...measures(c));
  }

  // The same picture with every open row on another canvas, its right edge where this one's stands.
  whole(core: QuorvelCore, c: Context): TimelinePlot {
    return new TimelinePlot(core, c, this.model.whole(...measures(c)));
  }

  // The sizes in CSS pixels; the canvas is sized to them in device pixels.
  resize(width: number, height: number, ratio: number): void {
    this.width = width;
    this.height = height;
    this.ratio = ratio;
    const canvas = this.c.canvas;
    canvas.width = Math.max(1, Math.round(width * ratio));
    canvas.height = Math.max(1, Math.round(height * ratio));
    this.invalidate();
  }

  invalidate(): void {
    this.pictureKept = false;
    this.model.invalidate();
  }

  private synced(): Timeline {
    this.model.setGeometry(this.width, this.height, this.offset);
    return this.model;
  }

  // The whole picture at the view's right edge (or at `column`): the plot, the names with their
  // scales, the axis.
  drawWhole(column?: number): void {
    this.invalidate();
    const m = this.synced();
    this.drawPlot(column ?? m.shownColumn());
    this.drawNames();
    this.drawMargin();
    this.drawAxis();
    this.drawMark();
  }

  // One live frame: the picture brought up to the clock and the record's news, drawing only what
  // changed where it can. False when there was nothing to draw.
  frame(): boolean {
    const m = this.synced();
    if (m.paused()) return false;
    const column = m.liveColumn();
    if (m.valid() && !m.hasNews(column)) return false;
    if (this.drawPlot(column)) {
      this.drawNames();
      this.drawMargin();
    } else if (m.scalesMoved()) {
      this.drawNames();
    }
    this.drawAxis();
    return true;
  }

  // True when the plot was drawn whole: the names' column goes with it.
  private drawPlot(column: number): boolean {
    const m = this.model;
    const { labelWidth } = this.layout;
    // Moving the picture serves only a whole number of device pixels.
    const frame = m.frame(column, this.pictureKept && this.ratio === Math.round(this.ratio));
    this.pictureKept = true;
    if (!frame.whole && frame.dx > 0) {
      const c = this.c;
      const r = this.ratio;
      const rowsHeight = Math.max(1, m.rowsHeight());
      const kept = (m.pictureWidth() - frame.dx) * r;
      c.save();
      c.setTransform(1, 0, 0, 1, 0, 0);
      c.drawImage(c.canvas, (labelWidth + frame.dx) * r, 0, kept, rowsHeight * r, labelWidth * r, 0, kept, rowsHeight * r);
      c.restore();
    }
    for (const band of frame.bands) this.paintStrip(m.strip(band.fromX, band.toX, band.row));
    return frame.whole;
  }

  private paintStrip(strip: TimelineStrip): void {
    if (strip.empty) return;
    const c = this.c;
    const rowsHeight = this.model.rowsHeight();
    const width = strip.toX - strip.fromX;
    c.save();
    c.setTransform(this.ratio, 0, 0, this.ratio, 0, 0);
    c.beginPath();
    c.rect(strip.fromX, strip.top, width, strip.bottom - strip.top);
    c.clip();
    c.fillStyle = colour.paper;
    c.fillRect(strip.fromX, strip.top, width, strip.bottom - strip.top);
    c.fillStyle = colour.rule;
    for (const y of strip.rules) c.fillRect(strip.fromX, y, width, 1);
    c.fillStyle = colour.grid;
    for (const x of strip.grid) c.fillRect(Math.floor(x), 0, 1, rowsHeight);
    c.fillStyle = colour.start;
    for (const x of strip.starts) c.fillRect(x, 0, 1, rowsHeight);
    c.font = valueFont;
    c.textAlign = 'left';
    c.textBaseline = 'bottom';
    for (const row of strip.rows) {
      c.fillStyle = colour.bitFill;
      const f = row.fills;
      for (let i = 0; i < f.length; i += 4) c.fillRect(f[i], f[i + 1], f[i + 2], f[i + 3]);
      c.fillStyle = colour.ink;
      for (const value of row.values) c.fillText(value.text, value.x, value.bottom);
      // The line's pieces run across or along the rows only: each is a rectangle of whole pixels, from
      // one point's pixel to the next one's, as an aliased pen draws it. A stroked path would be
      // smoothed, and smoothed differently where it is drawn in strips than where it is drawn whole.
      c.fillStyle = row.bits ? colour.bitLine : colour.valueLine;
      for (const p of row.lines) {
        for (let i = 2; i < p.length; i += 2) {
          const x0 = Math.floor(Math.min(p[i - 2], p[i]));
          const y0 = Math.floor(Math.min(p[i - 1], p[i + 1]));
          const x1 = Math.floor(Math.max(p[i - 2], p[i]));
          const y1 = Math.floor(Math.max(p[i - 1], p[i + 1]));
          c.fillRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        }
      }
    }
    c.restore();
  }

  // The names' column: the rows' names (a port's with its fold mark), the rules between them, and each
  // value row's highest and lowest value in view.
  private drawNames(): void {
    const c = this.c;
    const m = this.model;
    const { labelWidth } = this.layout;
    const rowsHeight = m.rowsHeight();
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
    for (const row of m.rows()) {
      const y = row.y - this.offset;
      if (y + row.height < 0 || y > rowsHeight) continue;
      c.fillStyle = colour.rule;
      c.fillRect(0, y + row.height - 1, labelWidth, 1);
      c.fillStyle = row.bits ? colour.muted : colour.ink;
      c.fillText(row.label, 6, y + row.height / 2);
    }
    c.font = valueFont;
    c.fillStyle = colour.muted;
    c.textAlign = 'right';
    c.textBaseline = 'bottom';
    for (const scale of m.scales()) c.fillText(scale.text, scale.x, scale.bottom);
    c.restore();
  }

  // Right of the plot: paper.
  private drawMargin(): void {
    const c = this.c;
    const from = this.layout.labelWidth + this.model.pictureWidth();
    c.save();
    c.setTransform(this.ratio, 0, 0, this.ratio, 0, 0);
    c.fillStyle = colour.paper;
    c.fillRect(from, 0, this.width - from, this.model.rowsHeight());
    c.restore();
  }

  private drawAxis(): void {
    const c = this.c;
    const m = this.model;
    const { labelWidth, axisHeight } = this.layout;
    const axis = m.axis();
    const axisY = m.rowsHeight();
    c.save();
    c.setTransform(this.ratio, 0, 0, this.ratio, 0, 0);
    c.fillStyle = colour.labelPaper;
    c.fillRect(0, axisY, labelWidth, axisHeight);
    c.fillStyle = colour.paper;
    c.fillRect(labelWidth, axisY, this.width - labelWidth, axisHeight);
    c.fillStyle = colour.rule;
    c.fillRect(labelWidth, axisY, m.plotWidth(), 1);
    c.font = font;
    c.textAlign = 'center';
    c.textBaseline = 'top';
    // Nothing of the labels stands beside "время".
    c.save();
    c.beginPath();
    c.rect(labelWidth, axisY, this.width - labelWidth, axisHeight);
    c.clip();
    c.fillStyle = colour.muted;
    for (const tick of axis.ticks) {
      c.fillRect(Math.floor(tick.x), axisY, 1, 5);
      if (tick.label) c.fillText(tick.label, tick.x, axisY + 5);
    }
    // Each start: a mark on the axis under its line.
    c.fillStyle = colour.start;
    for (const column of axis.starts) {
      const x = column + 0.5;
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
    c.fillText(axis.caption, 6, axisY + axisHeight / 2);
    c.restore();
  }

  // A lesson task's failed check (a paused picture only, so no frame draws over it): its row's band, a
  // line down the plot at its moment with a notch on the axis, and what was expected beside the row.
  private drawMark(): void {
    const mark = this.model.mark();
    if (!mark.shown) return;
    const c = this.c;
    const { labelWidth } = this.layout;
    const rowsHeight = this.model.rowsHeight();
    c.save();
    c.setTransform(this.ratio, 0, 0, this.ratio, 0, 0);
    c.beginPath();
    c.rect(labelWidth, 0, this.model.plotWidth(), rowsHeight + this.layout.axisHeight);
    c.clip();
    c.fillStyle = colour.markBand;
    if (mark.row) c.fillRect(labelWidth, mark.rowY, this.model.plotWidth(), mark.rowHeight);
    c.fillStyle = colour.mark;
    c.fillRect(mark.x, 0, 2, rowsHeight);
    c.beginPath();
    c.moveTo(mark.x + 1, rowsHeight);
    c.lineTo(mark.x + 6, rowsHeight + 6);
    c.lineTo(mark.x - 4, rowsHeight + 6);
    c.closePath();
    c.fill();
    if (mark.row) {
      const b = mark.box;
      c.fillStyle = colour.box;
      c.fillRect(b.x, b.y, b.width, b.height);
      c.strokeStyle = colour.mark;
      c.lineWidth = 1;
      c.strokeRect(b.x + 0.5, b.y + 0.5, b.width - 1, b.height - 1);
      c.fillStyle = colour.ink;
      c.font = valueFont;
      c.textAlign = 'center';
      c.textBaseline = 'middle';
      c.fillText(b.text, b.x + b.width / 2, b.y + b.height / 2);
    }
    c.restore();
  }

  // The cursor at x with the time and every value under it, on the overlay's context `o` (cleared).
  drawCursor(o: Context, x: number): void {
    o.setTransform(1, 0, 0, 1, 0, 0);
    o.clearRect(0, 0, o.canvas.width, o.canvas.height);
    const cursor = this.synced().cursorAt(x);
    if (!cursor.shown) return;
    const axisY = this.model.rowsHeight();
    o.setTransform(this.ratio, 0, 0, this.ratio, 0, 0);
    o.fillStyle = colour.cursor;
    o.fillRect(cursor.x, 0, 1, axisY);
    o.font = valueFont;
    o.textAlign = 'center';
    o.textBaseline = 'middle';
    const box = (b: { x: number; y: number; width: number; height: number; text: string }) => {
      o.fillStyle = colour.box;
      o.fillRect(b.x, b.y, b.width, b.height);
      o.strokeStyle = colour.cursor;
      o.lineWidth = 1;
      o.strokeRect(b.x + 0.5, b.y + 0.5, b.width - 1, b.height - 1);
      o.fillStyle = colour.ink;
      o.fillText(b.text, b.x + b.width / 2, b.y + b.height / 2);
    };
    box(cursor.time);
    o.save();
    o.beginPath();
    o.rect(0, 0, this.width, axisY);
    o.clip();
    for (const value of cursor.values) box(value);
    o.restore();
  }
}

// The timeline: the board's signals over time (timeline_view.ts draws them) from the record the core's
// session keeps from its start, whether the timeline is shown or not; with Pause and the two exports
// (CSV of the whole record, PNG of the picture with every open row). It shows below the editor, beside
// the monitor panel, and opens and closes by its tool button and Alt+T.
//
// Live, a frame is drawn 10 times a second, only while the timeline is shown and the page is visible.
// The picture is also given as text: a table of every row's value at the picture's right edge (once a
// second) or under the cursor.
import { closeOnEscape, setAction } from './actions';
import type { PageContext } from './context';
import type { BoardSession } from './session';
import type { LessonTask, QuorvelCore } from './core_types';
import { offerTaskRunView } from './task_run_view';
import { taskTexts } from './task_texts';
import { showMessageBox } from './dialogs';
import { csvFiles, pickFileToSave } from './pickers';
import { messages, timelineTexts } from './texts';
import { TimelinePlot } from './timeline_view';

const infoMs = 1000;

function context2d(canvas: HTMLCanvasElement): CanvasRenderingContext2D {
  const c = canvas.getContext('2d');
  if (!c) throw new Error('no 2D canvas');
  return c;
}

// The canvases in a box that scrolls the rows: the picture stays in view (sticky) while a spacer below
// it gives the scroll bar the rows' whole height, so the picture draws only the rows in view, as the
// desktop's view does.
export class TimelineView {
  readonly element: HTMLElement;
  readonly canvas: HTMLCanvasElement;
  readonly plot: TimelinePlot;
  private readonly overlay: HTMLCanvasElement;
  private readonly overlayContext: CanvasRenderingContext2D;
  private readonly spacer: HTMLElement;
  private timer: ReturnType<typeof setInterval> | undefined;
  private shown = false;
  private redrawWanted = false;
  private hoverX = -1;
  private drag: { fromX: number; fromMs: number } | undefined;
  // Told when Pause changes (a drag pauses too), and when the cursor moves over the picture.
  onPaused: (paused: boolean) => void = () => {};
  onHover: () => void = () => {};
  // Told when the record shown changes: a task's run (true) or the session's (false).
  onRecord: (taskRun: boolean) => void = () => {};

  constructor(readonly core: QuorvelCore) {
    this.element = document.createElement('div');
    this.element.className = 'timeline-view';
    const stage = document.createElement('div');
    stage.className = 'timeline-stage';
    this.canvas = document.createElement('canvas');
    this.canvas.setAttribute('role', 'img');
    this.canvas.setAttribute('aria-label', timelineTexts.picture);
    this.overlay = document.createElement('canvas');
    this.overlay.className = 'timeline-cursor';
    this.overlay.setAttribute('aria-hidden', 'true');
    stage.append(this.canvas, this.overlay);
    this.spacer = document.createElement('div');
    this.element.append(stage, this.spacer);
    // A box that scrolls the rows: the keyboard scrolls it too, so it is in the Tab order whether it
    // has rows to scroll or not (the browser would take in only a box that has).
    this.element.tabIndex = 0;
    this.element.setAttribute('role', 'group');
    this.element.setAttribute('aria-label', timelineTexts.rows);
    this.plot = new TimelinePlot(core, context2d(this.canvas));
    this.overlayContext = context2d(this.overlay);

    new ResizeObserver(() => this.resize()).observe(this.element);
    this.element.addEventListener('scroll', () => {
      this.plot.offset = this.element.scrollTop;
      this.redraw();
    });
    this.canvas.addEventListener('wheel', (e) => this.wheel(e), { passive: false });
    this.canvas.addEventListener('pointerdown', (e) => this.pointerDown(e));
    // The picture takes no focus from where the user types, as the desktop's timeline takes no keyboard.
    this.canvas.addEventListener('mousedown', (e) => e.preventDefault());
    this.canvas.addEventListener('pointermove', (e) => this.pointerMove(e));
    this.canvas.addEventListener('pointerup', () => (this.drag = undefined));
    this.canvas.addEventListener('pointercancel', () => (this.drag = undefined));
    this.canvas.addEventListener('pointerleave', () => {
      this.hoverX = -1;
      this.drawCursor();
      this.onHover();
    });
    document.addEventListener('visibilitychange', () => {
      // The time went on while the page was hidden.
      if (!document.hidden) this.redraw();
    });
  }

  show(): void {
    this.shown = true;
    this.resize();
    this.runFrames();
  }

  hide(): void {
    this.shown = false;
    this.runFrames();
  }

  get paused(): boolean {
    return this.plot.model.paused();
  }

  // Frozen where it stands; recording goes on. A task's run has no present: going live is going back
  // to the board.
  setPaused(pause: boolean): void {
    if (!pause && this.plot.model.showingTaskRun()) return this.showBoard();
    if (!this.plot.model.setPaused(pause)) return;
    this.runFrames();
    this.redraw();
    this.onPaused(pause);
  }

  // A task's run at a check's moment, marked, its row scrolled into view.
  showTaskRun(task: LessonTask, index: number): boolean {
    const shown = this.plot.model.showTaskRun(task, index);
    if (!shown.shown) return false;
    this.runFrames();
    this.rowsChanged();
    const top = shown.rowTop ?? -1;
    // The view's own size: the model learns it only when it next draws.
    const rowsHeight = this.plot.height - this.plot.layout.axisHeight;
    const scrolled = this.element.scrollTop;
    if (top >= 0 && (top < scrolled || top + (shown.rowHeight ?? 0) > scrolled + rowsHeight))
      this.element.scrollTop = Math.max(0, top - Math.floor(rowsHeight / 2));
    this.onPaused(true);
    this.onRecord(true);
    return true;
  }

  showBoard(): void {
    if (!this.plot.model.showingTaskRun()) return;
    this.plot.model.showSession();
    this.runFrames();
    this.rowsChanged();
    this.onPaused(false);
    this.onRecord(false);
  }

  setNoteShown(shown: boolean): void {
    if (this.plot.model.setNoteShown(shown)) this.rowsChanged();
  }

  // The time under the cursor; undefined while it is off the plot.
  hoverMs(): number | undefined {
    return this.hoverX < 0 ? undefined : this.plot.model.msAt(this.hoverX);
  }

  // The picture as it stands, with every row that is open, those scrolled out of view too.
  wholePicture(): HTMLCanvasElement {
    const canvas = document.createElement('canvas');
    const whole = this.plot.whole(this.core, context2d(canvas));
    try {
      whole.resize(this.plot.width, whole.model.contentHeight() + this.plot.layout.axisHeight, this.plot.ratio);
      // Live, at the very column this picture stands at: a time in whole milliseconds may round to
      // the column beside it.
      const model = this.plot.model;
      whole.drawWhole(model.paused() ? undefined : model.drawnColumn());
    } finally {
      whole.model.delete();
    }
    return canvas;
  }

  // The frame timer runs while the picture is shown and live.
  private runFrames(): void {
    const wanted = this.shown && !this.paused;
    if (wanted && this.timer === undefined) this.timer = setInterval(() => this.frame(), this.plot.layout.frameMs);
    if (!wanted && this.timer !== undefined) {
      clearInterval(this.timer);
      this.timer = undefined;
    }
  }

  private frame(): void {
    if (document.hidden || !this.shown) return;
    if (window.devicePixelRatio !== this.plot.ratio) {
      this.resize();
      return;
    }
    if (this.redrawWanted) return; // the whole picture comes with the next animation frame
    if (this.plot.frame() && this.hoverX >= 0) {
      this.drawCursor();
      this.onHover();
    }
  }

  // Drawn whole with the next animation frame.
  private redraw(): void {
    this.plot.invalidate();
    if (this.redrawWanted || !this.shown) return;
    this.redrawWanted = true;
    requestAnimationFrame(() => {
      this.redrawWanted = false;
      if (!this.shown) return;
      this.plot.drawWhole();
      this.drawCursor();
      // The right edge may have moved (a task's run, a zoom): the values at it follow now.
      this.onHover();
    });
  }

  private resize(): void {
    if (!this.shown) return;
    const width = this.element.clientWidth;
    const height = this.element.clientHeight;
    const ratio = window.devicePixelRatio || 1;
    if (width === 0 || height === 0) return;
    if (width !== this.plot.width || height !== this.plot.height || ratio !== this.plot.ratio) {
      for (const canvas of [this.canvas, this.overlay]) {
        canvas.style.width = `${width}px`;
        canvas.style.height = `${height}px`;
      }
      this.plot.resize(width, height, ratio);
      this.overlay.width = this.canvas.width;
      this.overlay.height = this.canvas.height;
    }
    this.rowsChanged();
  }

  // The spacer gives the scroll bar the rows' whole height.
  private rowsChanged(): void {
    const hidden = Math.max(0, this.plot.model.contentHeight() + this.plot.layout.axisHeight - this.plot.height);
    this.spacer.style.height = `${hidden}px`;
    this.plot.offset = Math.min(this.element.scrollTop, hidden);
    this.redraw();
    this.onHover();
  }

  private wheel(e: WheelEvent): void {
    // Over the names the wheel scrolls the rows; over the plot it zooms in time.
    if (e.offsetX < this.plot.layout.labelWidth || e.deltaY === 0) return;
    e.preventDefault();
    const perNotch =
      e.deltaMode === WheelEvent.DOM_DELTA_LINE ? 3 : e.deltaMode === WheelEvent.DOM_DELTA_PAGE ? 1 : 100;
    this.plot.model.zoom(-e.deltaY / perNotch, e.offsetX);
    this.redraw();
  }

  private pointerDown(e: PointerEvent): void {
    if (e.button !== 0) return;
    const x = Math.floor(e.offsetX);
    const model = this.plot.model;
    if (x < this.plot.layout.labelWidth) {
      // A click on a port's name opens or folds its bits.
      const port = model.portAt(x, Math.floor(e.offsetY));
      if (port && model.setPortOpen(port, !model.portOpen(port))) this.rowsChanged();
      return;
    }
    this.canvas.setPointerCapture(e.pointerId);
    this.drag = { fromX: x, fromMs: model.rightMs() };
  }

  private pointerMove(e: PointerEvent): void {
    this.hoverX = Math.floor(e.offsetX);
    if (this.drag) {
      const moved = this.hoverX - this.drag.fromX;
      // A view that is panned stops following the present.
      if (moved !== 0 && !this.paused) this.setPaused(true);
      if (this.paused) {
        this.plot.model.panFrom(this.drag.fromMs, moved);
        this.redraw();
      }
    }
    this.drawCursor();
    this.onHover();
  }

  private drawCursor(): void {
    this.plot.drawCursor(this.overlayContext, this.hoverX);
  }
}

// The rows' values as text, each with the time it last changed: a table beside the picture for screen
// readers, shown only while the focus is in it (Tab reaches it after the picture's buttons).
class ValuesTable {
  readonly element: HTMLTableElement;
  private readonly caption: HTMLElement;
  private readonly body: HTMLTableSectionElement;
  private names: string[] = [];

  constructor() {
    this.element = document.createElement('table');
    this.caption = this.element.createCaption();
    this.caption.textContent = timelineTexts.values;
    const head = this.element.createTHead().insertRow();
    for (const text of [timelineTexts.signal, timelineTexts.value, timelineTexts.changed]) {
      const cell = document.createElement('th');
      cell.scope = 'col';
      cell.textContent = text;
      head.append(cell);
    }
    this.body = this.element.createTBody();
  }

  show(view: TimelineView, ms: number): void {
    const model = view.plot.model;
    const names = model.rows().map((row) => row.name.trim());
    if (names.join() !== this.names.join()) {
      this.names = names;
      this.body.replaceChildren();
      for (const name of names) {
        const row = this.body.insertRow();
        const head = document.createElement('th');
        head.scope = 'row';
        head.textContent = name;
        row.append(head, document.createElement('td'), document.createElement('td'));
      }
    }
    const origin = model.axisOrigin();
    const caption = timelineTexts.valuesAt(view.core.secondsText(ms - origin, 3));
    if (this.caption.textContent !== caption) this.caption.textContent = caption;
    const values = model.valuesAt(ms);
    const write = (cell: HTMLTableCellElement, text: string) => {
      if (cell.textContent !== text) cell.textContent = text;
    };
    Array.from(this.body.rows).forEach((row, i) => {
      const value = values[i];
      write(row.cells[1], value?.text ?? '');
      const changed = value?.changedMs;
      write(row.cells[2], changed === undefined ? '' : view.core.secondsText(changed - origin, 3));
    });
  }
}

// The whole record as a table, through the chooser programs are saved with (a download where the
// browser has none); a file that cannot be written says so.
async function saveCsv(table: string): Promise<void> {
  let target;
  try {
    target = await pickFileToSave(timelineTexts.csvFile, undefined, csvFiles);
  } catch {
    await showMessageBox(messages.cannotCreate(timelineTexts.csvFile));
    return;
  }
  if (!target) return;
  try {
    await target.write(new TextEncoder().encode(table));
  } catch {
    await showMessageBox(messages.cannotCreate(target.name));
  }
}

function download(name: string, blob: Blob): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.click();
  // The browser has taken the file long before this.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

function barButton(text: string, hint: string, action: () => void): HTMLButtonElement {
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = text;
  button.title = hint;
  // As the desktop's, these buttons leave the focus where the user types.
  button.addEventListener('mousedown', (e) => e.preventDefault());
  button.addEventListener('click', action);
  return button;
}

export function startTimeline(ctx: PageContext, session: BoardSession): void {
  const record = session.record;
  const section = document.getElementById('timeline-slot');
  if (!section) throw new Error('the page has no #timeline-slot');
  section.setAttribute('aria-label', timelineTexts.title);
  const view = new TimelineView(ctx.core);
  const values = new ValuesTable();

  const pause = barButton(timelineTexts.pause, timelineTexts.pauseHint, () => view.setPaused(!view.paused));
  pause.setAttribute('aria-pressed', 'false');
  view.onPaused = (paused) => pause.setAttribute('aria-pressed', String(paused));
  const csv = barButton(timelineTexts.saveCsv, timelineTexts.saveCsvHint, () => void saveCsv(record.csv()));
  const png = barButton(timelineTexts.savePng, timelineTexts.savePngHint, () =>
    // The picture as it stands when the button is pressed.
    view.wholePicture().toBlob((blob) => blob && download(timelineTexts.pngFile, blob), 'image/png'),
  );
  const back = barButton(taskTexts.back, taskTexts.backHint, () => view.showBoard());
  back.hidden = true;
  const info = document.createElement('span');
  info.className = 'timeline-info';
  const bar = document.createElement('div');
  bar.className = 'timeline-bar';
  bar.append(pause, back, csv, png, info);
  // A table is as tall as its rows whatever its height: it is hidden inside a box that is not.
  const valuesBox = document.createElement('div');
  valuesBox.className = 'timeline-values';
  valuesBox.tabIndex = 0;
  valuesBox.setAttribute('role', 'region');
  valuesBox.setAttribute('aria-label', timelineTexts.values);
  valuesBox.append(values.element);
  section.append(bar, view.element, valuesBox);

  // The values under the cursor, else at the right edge, which moves on once a second.
  const showValues = () => values.show(view, view.hoverMs() ?? view.plot.model.rightMs());
  view.onHover = showValues;
  // While a task's run is shown, the line above the picture says which check is marked.
  let runInfo: string | undefined;
  const showInfo = () => {
    if (runInfo !== undefined) {
      if (info.textContent !== runInfo) info.textContent = runInfo;
      if (view.hoverMs() === undefined) showValues();
      return;
    }
    const exact = record.exactFeed();
    view.setNoteShown(exact);
    const first = record.first();
    const minutes = first < 0 ? 0 : Math.floor(Math.max(0, record.now() - first) / 60000);
    const text = ctx.core.timelineInfoText(exact, record.size(), minutes);
    if (info.textContent !== text) info.textContent = text;
    if (view.hoverMs() === undefined) showValues();
  };
  let infoTimer: ReturnType<typeof setInterval> | undefined;

  const toolButton = ctx.buttons.get('timeline');
  toolButton?.setAttribute('aria-controls', section.id);
  toolButton?.setAttribute('aria-expanded', 'false');
  const toggle = () => {
    section.hidden = !section.hidden;
    toolButton?.setAttribute('aria-expanded', String(!section.hidden));
    if (section.hidden) {
      view.hide();
      clearInterval(infoTimer);
      return;
    }
    view.show();
    showInfo();
    infoTimer = setInterval(showInfo, infoMs);
  };
  setAction('timeline', toggle);
  closeOnEscape(section, toolButton, toggle);

  view.onRecord = (taskRun) => {
    back.hidden = !taskRun;
    if (!taskRun) runInfo = undefined;
    if (!section.hidden) showInfo();
  };
  offerTaskRunView({
    show: (task, index, check) => {
      if (section.hidden) toggle();
      if (!view.showTaskRun(task, index)) return false;
      runInfo = taskTexts.runInfo(check.number, check.atText, check.expected);
      showInfo();
      return true;
    },
    back: () => view.showBoard(),
  });
}

// The program editor: CodeMirror with line numbers, the language's word colours, the advice as the
// line is typed (after a short pause, as on the desktop), the line a failed check names and the line
// the board runs. Every colour class and every remark comes from the core; this file only places them.
// The text never grows beyond what a program file may hold.
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { Compartment, EditorState, StateEffect, StateField, type Extension } from '@codemirror/state';
import {
  Decoration,
  EditorView,
  ViewPlugin,
  drawSelection,
  keymap,
  lineNumbers,
  type DecorationSet,
  type ViewUpdate,
} from '@codemirror/view';

import {
  breakpointField,
  breakpoints,
  clearBreakpoints,
  clearMarksEffect,
  markedLines,
  setBreakpointsAvailable,
  toggleBreakpoint,
} from './breakpoints';
import { caretBlink } from './caret_blink';
import type { QuorvelCore } from './core';
import { adviceField, adviseChangedLines, cachedClassifier, colourMarks } from './line_marks';
import { messages } from './texts';

// The desktop's pause between the last key and the advice.
export const adviceDelayMs = 300;

// --- Word colours: the visible lines, classified by the core (a line seen before from memory).
function wordColours(core: QuorvelCore): Extension {
  const classify = cachedClassifier(core);
  const build = (view: EditorView) => colourMarks(view.state, view.visibleRanges, classify);
  return ViewPlugin.fromClass(
    class {
      decorations: DecorationSet;
      constructor(view: EditorView) {
        this.decorations = build(view);
      }
      update(u: ViewUpdate) {
        if (u.docChanged || u.viewportChanged) this.decorations = build(u.view);
      }
    },
    { decorations: (p) => p.decorations },
  );
}

// --- The size limit: no edit makes the text larger than a program file may be (the core's limit,
// counted as the file would be written); one that would is refused whole, never cut.
// A core that does not answer (it stopped) takes no edit either: the text stays as it was kept.
function sizeLimit(core: QuorvelCore, events: EditorEvents): Extension {
  return EditorState.transactionFilter.of((tr) => {
    if (!tr.docChanged) return tr;
    const before = tr.startState.doc;
    const after = tr.newDoc;
    // A line break is two bytes in the file: only what adds characters or lines can go over.
    if (after.length + after.lines <= before.length + before.lines) return tr;
    try {
      if (core.fitsProgramFile(after.toString())) return tr;
      events.refused();
    } catch (error) {
      events.failed(error);
    }
    return [];
  });
}

// --- Whole-line marks: the failed check's line and the running line; any edit clears both.
interface LineMarks {
  error: number;
  running: number;
}
const setLineMarks = StateEffect.define<Partial<LineMarks>>();
const lineMarksField = StateField.define<LineMarks>({
  create: () => ({ error: 0, running: 0 }),
  update(value, tr) {
    let next = tr.docChanged ? { error: 0, running: 0 } : value;
    for (const e of tr.effects) if (e.is(setLineMarks)) next = { ...next, ...e.value };
    return next;
  },
  provide: (f) =>
    EditorView.decorations.from(f, (marks) => (view: EditorView) => {
      const doc = view.state.doc;
      const ranges = [];
      const at = (n: number, cls: string) => Decoration.line({ class: cls }).range(doc.line(n).from);
      if (marks.running > 0 && marks.running <= doc.lines) ranges.push(at(marks.running, 'qv-running-line'));
      if (marks.error > 0 && marks.error <= doc.lines) ranges.push(at(marks.error, 'qv-error-line'));
      ranges.sort((a, b) => a.from - b.from);
      return Decoration.set(ranges);
    }),
});

export interface EditorEvents {
  // The user changed the text (not New, Open or a recovery, which replace it).
  edited(text: string): void;
  // The caret's line and the number of lines, for the line counter.
  caret(line: number, lines: number): void;
  // An edit (a paste, a key) was refused: the text would have grown beyond a program file's size.
  refused(): void;
  // An error inside the editor's own handling (the core's answers among them).
  failed(error: unknown): void;
}

const editable = new Compartment();

export class ProgramEditor {
  // Asked when a mark is asked for where marks are unavailable; the step bar says why.
  breakpointRefused: () => void = () => {};

  readonly view: EditorView;
  // A breakpoint was set or cleared, or moved or went with its line.
  onBreakpointsChanged: (() => void) | undefined;
  private adviceTimer: number | undefined;
  private replacing = false;

  constructor(
    parent: HTMLElement,
    private readonly core: QuorvelCore,
    events: EditorEvents,
  ) {
    const listener = EditorView.updateListener.of((u) => {
      if (u.docChanged || u.selectionSet) {
        const state = u.state;
        events.caret(state.doc.lineAt(state.selection.main.head).number, state.doc.lines);
      }
      if (u.startState.field(breakpointField) !== u.state.field(breakpointField)) this.onBreakpointsChanged?.();
      if (u.docChanged && !this.replacing) {
        this.scheduleAdvice();
        events.edited(u.state.doc.toString());
      }
    });
    this.view = new EditorView({
      parent,
      state: EditorState.create({
        doc: '',
        extensions: [
          breakpoints(() => this.breakpointRefused()),
          lineNumbers({
            domEventHandlers: {
              mousedown: (view, line) => {
                if (!toggleBreakpoint(view, view.state.doc.lineAt(line.from).number)) this.breakpointRefused();
                return true;
              },
            },
          }),
          history(),
          drawSelection(),
          caretBlink,
          keymap.of([...defaultKeymap, ...historyKeymap]),
          wordColours(core),
          sizeLimit(core, events),
          adviceField,
          lineMarksField,
          listener,
          EditorView.exceptionSink.of((error) => events.failed(error)),
          editable.of([]),
          // Tab is not bound: it leaves the editor as it leaves any field, so the keyboard is never kept
          // here; the language needs no tab characters.
          EditorView.contentAttributes.of({
            'aria-label': 'программа',
            'aria-description': messages.editorDescription,
            spellcheck: 'false',
          }),
        ],
      }),
    });
    events.caret(1, 1);
  }

  text(): string {
    return this.view.state.doc.toString();
  }

  // New, Open and a recovery put a text in: that is no edit, so no change is reported for it. Its line
  // ends become the editor's first, so the caret's place at its end is the text's own end.
  setText(text: string): void {
    const editorText = this.core.editorText(text);
    this.replacing = true;
    try {
      // Another program: the marks were the old one's. No limit: a kept text beyond it is still the
      // pupil's work (edits that would make it longer are refused).
      this.view.dispatch({
        changes: { from: 0, to: this.view.state.doc.length, insert: editorText },
        selection: { anchor: editorText.length },
        effects: clearMarksEffect(),
        filter: false,
      });
    } finally {
      this.replacing = false;
    }
    this.adviseNow();
  }

  // The text stays as it is (the core stopped: nothing typed now could be kept).
  freeze(): void {
    this.view.dispatch({ effects: editable.reconfigure([EditorState.readOnly.of(true), EditorView.editable.of(false)]) });
  }

  markErrorLine(line: number): void {
    this.view.dispatch({ effects: setLineMarks.of({ error: line }) });
  }

  markRunningLine(line: number): void {
    if (this.view.state.field(lineMarksField).running === line) return;
    this.view.dispatch({ effects: setLineMarks.of({ running: line }) });
  }

  // The advice about the lines changed since it was last given.
  adviseNow(): void {
    window.clearTimeout(this.adviceTimer);
    this.adviceTimer = undefined;
    this.view.dispatch({ effects: adviseChangedLines(this.core, this.view.state) });
  }

  focus(): void {
    this.view.focus();
  }

  caretLine(): number {
    return this.view.state.doc.lineAt(this.view.state.selection.main.head).number;
  }

  lineText(line: number): string {
    return line >= 1 && line <= this.view.state.doc.lines ? this.view.state.doc.line(line).text : '';
  }

  breakpoints(): number[] {
    return markedLines(this.view);
  }

  setBreakpointsAvailable(on: boolean): void {
    setBreakpointsAvailable(this.view, on);
  }

  toggleBreakpoint(line = this.caretLine()): void {
    if (!toggleBreakpoint(this.view, line)) this.breakpointRefused();
  }

  clearBreakpoints(): void {
    clearBreakpoints(this.view);
  }

  private scheduleAdvice(): void {
    window.clearTimeout(this.adviceTimer);
    this.adviceTimer = window.setTimeout(() => this.adviseNow(), adviceDelayMs);
  }
}

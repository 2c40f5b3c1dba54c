// What the editor asks the core about its lines, asked only for lines that changed: the word colours of
// the lines on the screen, and the advice (a wavy mark with its remark) about every line. A key typed
// in a long text costs one line's classification and, after the pause, one line's advice.
import { RangeSetBuilder, StateEffect, StateField, type EditorState, type Range, type Transaction } from '@codemirror/state';
import { Decoration, EditorView, type DecorationSet } from '@codemirror/view';

import type { LineAdvice, WordSpan } from './core_types';

export interface LineCore {
  classifyLine(line: string): WordSpan[];
  adviseLine(line: string): LineAdvice;
}

const wordMarks = ['qv-keyword', 'qv-value', 'qv-label', 'qv-comment'].map((c) => Decoration.mark({ class: c }));

// --- Word colours: a line's classes depend on its text alone, so a line seen before is not asked again.
const cachedLines = 4096; // more lines than any screen shows; the cache starts over beyond them

export function cachedClassifier(core: LineCore): (line: string) => WordSpan[] {
  let cache = new Map<string, WordSpan[]>();
  return (line) => {
    let spans = cache.get(line);
    if (!spans) {
      if (cache.size >= cachedLines) cache = new Map();
      spans = core.classifyLine(line);
      cache.set(line, spans);
    }
    return spans;
  };
}

// The word colours of the lines in the given ranges (the visible ones).
export function colourMarks(
  state: EditorState,
  ranges: readonly { from: number; to: number }[],
  classify: (line: string) => WordSpan[],
): DecorationSet {
  const builder = new RangeSetBuilder<Decoration>();
  for (const { from, to } of ranges) {
    for (let pos = from; pos <= to; ) {
      const line = state.doc.lineAt(pos);
      for (const span of classify(line.text)) {
        const start = line.from + span.from;
        const end = Math.min(start + span.length, line.to);
        if (end > start) builder.add(start, end, wordMarks[span.wordClass]);
      }
      pos = line.to + 1;
    }
  }
  return builder.finish();
}

// --- The advice: marks kept with their lines as the text changes; the changed stretches since the
// last advice are noted, and only their lines are asked again.
interface Stretch {
  from: number;
  to: number;
}

export interface AdviceState {
  marks: DecorationSet;
  changed: Stretch[]; // in the current text's positions
}

const setAdvice = StateEffect.define<AdviceState>();

// Typing on without a pause adds a stretch a key; past a few, one stretch covers them all.
const maxStretches = 32;
const span = (stretches: Stretch[]): Stretch => ({
  from: Math.min(...stretches.map((s) => s.from)),
  to: Math.max(...stretches.map((s) => s.to)),
});

export const adviceField = StateField.define<AdviceState>({
  create: (state) => ({ marks: Decoration.none, changed: [{ from: 0, to: state.doc.length }] }),
  update(value, tr: Transaction) {
    let next = value;
    if (tr.docChanged) {
      const changed = value.changed.map((s) => ({ from: tr.changes.mapPos(s.from, -1), to: tr.changes.mapPos(s.to, 1) }));
      tr.changes.iterChangedRanges((_fromA, _toA, fromB, toB) => changed.push({ from: fromB, to: toB }));
      next = { marks: value.marks.map(tr.changes), changed: changed.length > maxStretches ? [span(changed)] : changed };
    }
    for (const e of tr.effects) if (e.is(setAdvice)) next = e.value;
    return next;
  },
  provide: (f) => EditorView.decorations.from(f, (value) => value.marks),
});

function adviceMarks(core: LineCore, state: EditorState, firstLine: number, lastLine: number): Range<Decoration>[] {
  const marks: Range<Decoration>[] = [];
  for (let n = firstLine; n <= lastLine; n++) {
    const line = state.doc.line(n);
    const advice = core.adviseLine(line.text);
    if (advice.kind === 'none' || line.length <= advice.from) continue;
    const error = advice.kind === 'error';
    const mark = Decoration.mark({
      class: error ? 'qv-advice-error' : 'qv-advice-ignored',
      attributes: { title: error && advice.hint ? `${advice.text}\n${advice.hint}` : error ? advice.text : advice.hint },
    });
    marks.push(mark.range(line.from + advice.from, line.to));
  }
  return marks;
}

// The effect that brings the advice up to date: the lines of the changed stretches asked again, each
// once, their old marks replaced.
export function adviseChangedLines(core: LineCore, state: EditorState): StateEffect<AdviceState> {
  const { marks, changed } = state.field(adviceField);
  // The changed stretches as runs of whole lines, in order, joined where they meet.
  const runs: { first: number; last: number }[] = [];
  const byLine = changed
    .map((s) => ({ first: state.doc.lineAt(Math.min(s.from, state.doc.length)).number, last: state.doc.lineAt(Math.min(s.to, state.doc.length)).number }))
    .sort((a, b) => a.first - b.first);
  for (const run of byLine) {
    const previous = runs.at(-1);
    if (previous && run.first <= previous.last + 1) previous.last = Math.max(previous.last, run.last);
    else runs.push({ ...run });
  }
  let next = marks;
  for (const { first, last } of runs) {
    const from = state.doc.line(first).from;
    const to = state.doc.line(last).to;
    next = next.update({
      filterFrom: from,
      filterTo: to,
      filter: (markFrom) => markFrom < from || markFrom > to,
      add: adviceMarks(core, state, first, last),
    });
  }
  return setAdvice.of({ marks: next, changed: [] });
}

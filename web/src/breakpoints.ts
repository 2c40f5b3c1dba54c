// Breakpoints in the editor: a mark on a line, set or cleared by a click beside its number (or
// Ctrl+B on the caret's line). A mark belongs to its line and moves with it as the text is edited; it
// goes with a deleted line. Kept while the program is open, never in its file.
import { MapMode, RangeSet, StateEffect, StateField, type Extension } from '@codemirror/state';
import { Decoration, EditorView, GutterMarker, gutter, type DecorationSet } from '@codemirror/view';

class BreakpointMarker extends GutterMarker {
  override mapMode = MapMode.TrackDel;
  override toDOM(): Node {
    const mark = document.createElement('span');
    mark.className = 'qv-breakpoint';
    mark.textContent = '●';
    return mark;
  }
}
const marker = new BreakpointMarker();

const toggleMark = StateEffect.define<number>({ map: (pos, mapping) => mapping.mapPos(pos) });
const clearMarks = StateEffect.define<null>();

export const breakpointField = StateField.define<RangeSet<GutterMarker>>({
  create: () => RangeSet.empty,
  update(set, tr) {
    let marks = set.map(tr.changes);
    for (const e of tr.effects) {
      if (e.is(clearMarks)) marks = RangeSet.empty;
      if (!e.is(toggleMark)) continue;
      const pos = e.value;
      let had = false;
      marks.between(pos, pos, () => void (had = true));
      marks = had ? marks.update({ filter: (from) => from !== pos }) : marks.update({ add: [marker.range(pos)] });
    }
    return marks;
  },
});

// The marked lines, 1-based, each once, in order.
export function markedLines(view: EditorView): number[] {
  const lines = new Set<number>();
  const iter = view.state.field(breakpointField).iter();
  for (; iter.value; iter.next()) lines.add(view.state.doc.lineAt(iter.from).number);
  return [...lines].sort((a, b) => a - b);
}

export function toggleBreakpoint(view: EditorView, line: number): void {
  if (line < 1 || line > view.state.doc.lines) return;
  view.dispatch({ effects: toggleMark.of(view.state.doc.line(line).from) });
}

export function clearMarksEffect(): StateEffect<null> {
  return clearMarks.of(null);
}

export function clearBreakpoints(view: EditorView): void {
  view.dispatch({ effects: clearMarksEffect() });
}

const markedLine = Decoration.line({ class: 'qv-breakpoint-line' });

export function breakpoints(): Extension {
  return [
    breakpointField,
    gutter({
      class: 'qv-breakpoint-gutter',
      markers: (view) => view.state.field(breakpointField),
      initialSpacer: () => marker,
      domEventHandlers: {
        mousedown(view, line) {
          toggleBreakpoint(view, view.state.doc.lineAt(line.from).number);
          return true;
        },
      },
    }),
    EditorView.decorations.compute([breakpointField], (state): DecorationSet => {
      const ranges = [];
      const iter = state.field(breakpointField).iter();
      for (; iter.value; iter.next()) ranges.push(markedLine.range(state.doc.lineAt(iter.from).from));
      return Decoration.set(ranges, true);
    }),
  ];
}

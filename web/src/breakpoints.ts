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
const setAvailable = StateEffect.define<boolean>();

// Where the board cannot stop at a mark (a real board), marks can be neither set nor seen, and those set
// are not given out: a mark that does nothing would mislead. They come back with a board that can.
const availableField = StateField.define<boolean>({
  create: () => true,
  update(available, tr) {
    for (const e of tr.effects) if (e.is(setAvailable)) available = e.value;
    return available;
  },
});

export function setBreakpointsAvailable(view: EditorView, on: boolean): void {
  if (view.state.field(availableField) !== on) view.dispatch({ effects: setAvailable.of(on) });
}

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
  if (!view.state.field(availableField)) return [];
  const lines = new Set<number>();
  const iter = view.state.field(breakpointField).iter();
  for (; iter.value; iter.next()) lines.add(view.state.doc.lineAt(iter.from).number);
  return [...lines].sort((a, b) => a - b);
}

// False where marks are unavailable: nothing was set.
export function toggleBreakpoint(view: EditorView, line: number): boolean {
  if (!view.state.field(availableField)) return false;
  if (line < 1 || line > view.state.doc.lines) return true;
  view.dispatch({ effects: toggleMark.of(view.state.doc.line(line).from) });
  return true;
}

export function clearMarksEffect(): StateEffect<null> {
  return clearMarks.of(null);
}

export function clearBreakpoints(view: EditorView): void {
  view.dispatch({ effects: clearMarksEffect() });
}

const markedLine = Decoration.line({ class: 'qv-breakpoint-line' });

// refused: a mark was asked for where marks are unavailable.
export function breakpoints(refused: () => void): Extension {
  return [
    breakpointField,
    availableField,
    gutter({
      class: 'qv-breakpoint-gutter',
      markers: (view) => (view.state.field(availableField) ? view.state.field(breakpointField) : RangeSet.empty),
      initialSpacer: () => marker,
      domEventHandlers: {
        mousedown(view, line) {
          if (!toggleBreakpoint(view, view.state.doc.lineAt(line.from).number)) refused();
          return true;
        },
      },
    }),
    EditorView.decorations.compute([breakpointField, availableField], (state): DecorationSet => {
      if (!state.field(availableField)) return Decoration.none;
      const ranges = [];
      const iter = state.field(breakpointField).iter();
      for (; iter.value; iter.next()) ranges.push(markedLine.range(state.doc.lineAt(iter.from).from));
      return Decoration.set(ranges, true);
    }),
  ];
}

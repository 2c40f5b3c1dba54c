// The editor asks the core only about lines that changed: counted on a long text with a core that
// counts its calls (a line holding "ерунда" is an error, as the language says of a word it lacks).
import { EditorState, type Transaction } from '@codemirror/state';
import { describe, expect, it } from 'vitest';

import type { LineAdvice, WordSpan } from '../src/core_types';
import { adviceField, adviseChangedLines, cachedClassifier, colourMarks } from '../src/line_marks';

function countingCore() {
  const calls = { classify: 0, advise: 0 };
  return {
    calls,
    classifyLine(line: string): WordSpan[] {
      calls.classify++;
      return line.startsWith('//') ? [{ from: 0, length: line.length, wordClass: 3 }] : [];
    },
    adviseLine(line: string): LineAdvice {
      calls.advise++;
      const at = line.indexOf('ерунда');
      return at < 0
        ? { kind: 'none', from: 0, text: '', hint: '' }
        : { kind: 'error', from: at, text: 'ОШИБКА: команда', hint: '' };
    },
  };
}

const lines = 100_000;
const longText = Array.from({ length: lines }, (_, n) => (n % 1000 === 999 ? 'ерунда' : `// строка ${n + 1}`)).join('\n');

// The text of the lines that carry an error mark, with their numbers.
function marked(state: EditorState): string[] {
  const found: string[] = [];
  const iter = state.field(adviceField).marks.iter();
  for (; iter.value; iter.next()) {
    const line = state.doc.lineAt(iter.from);
    found.push(`${line.number}:${state.doc.sliceString(iter.from, iter.to)}`);
  }
  return found;
}

function advise(state: EditorState, core: ReturnType<typeof countingCore>): EditorState {
  return state.update({ effects: adviseChangedLines(core, state) }).state;
}

// The edit at the start of a line (1-based), inserting text.
function insertAt(state: EditorState, line: number, text: string): Transaction {
  const at = state.doc.line(line).from;
  return state.update({ changes: { from: at, insert: text } });
}

describe('word colours', () => {
  it('classify the lines on the screen once; a key asks about its own line alone', () => {
    const core = countingCore();
    const classify = cachedClassifier(core);
    let state = EditorState.create({ doc: longText });
    const screen = () => [{ from: state.doc.line(5001).from, to: state.doc.line(5041).to }];
    const marks = colourMarks(state, screen(), classify);
    expect(core.calls.classify).toBe(41);
    expect(marks.size).toBe(41);
    // [what, edit, lines asked]
    const cases: [string, (s: EditorState) => Transaction, number][] = [
      ['a key in a line', (s) => insertAt(s, 5010, 'x'), 1],
      ['the same screen again', (s) => s.update({}), 0],
      ['a line broken in two', (s) => insertAt(s, 5020, '// новая\n'), 1],
      ['a line pasted over another', (s) => s.update({ changes: { from: s.doc.line(5030).from, to: s.doc.line(5030).to, insert: '// вставка' } }), 1],
    ];
    for (const [what, edit, asked] of cases) {
      state = edit(state).state;
      core.calls.classify = 0;
      colourMarks(state, screen(), classify);
      expect(core.calls.classify, what).toBe(asked);
    }
  });
});

describe('the advice', () => {
  it('asks about every line once, then only about the lines changed since', () => {
    const core = countingCore();
    let state = EditorState.create({ doc: longText, extensions: [adviceField] });
    state = advise(state, core);
    expect(core.calls.advise).toBe(lines);
    expect(marked(state)).toHaveLength(100);
    expect(marked(state)[0]).toBe('1000:ерунда');

    // [what, edits before the pause, lines asked, marks then]
    const cases: [string, ((s: EditorState) => Transaction)[], number, (m: string[]) => void][] = [
      ['a key', [(s) => insertAt(s, 10, 'x')], 1, (m) => expect(m).toHaveLength(100)],
      [
        'a line made wrong',
        [(s) => insertAt(s, 20, 'ерунда ')],
        1,
        (m) => expect(m.slice(0, 2)).toEqual(['20:ерунда // строка 20', '1000:ерунда']),
      ],
      ['keys typed on one line', [1, 2, 3].map(() => (s: EditorState) => insertAt(s, 30, 'y')), 1, (m) => expect(m).toHaveLength(101)],
      [
        'a wrong line mended',
        [(s) => s.update({ changes: { from: s.doc.line(20).from, to: s.doc.line(20).from + 7 } })],
        1,
        (m) => expect(m[0]).toBe('1000:ерунда'),
      ],
      [
        'two lines inserted: the marks below move with their lines',
        [(s) => insertAt(s, 2, 'a\nb\n')],
        3,
        (m) => expect(m.slice(0, 2)).toEqual(['1002:ерунда', '2002:ерунда']),
      ],
      ['edits far apart', [(s) => insertAt(s, 5, 'x'), (s) => insertAt(s, 90_000, 'x')], 2, (m) => expect(m).toHaveLength(100)],
      ['nothing changed', [], 0, (m) => expect(m).toHaveLength(100)],
    ];
    for (const [what, edits, asked, then] of cases) {
      for (const edit of edits) state = edit(state).state;
      core.calls.advise = 0;
      state = advise(state, core);
      expect(core.calls.advise, what).toBe(asked);
      then(marked(state));
    }
  });
});

import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { describe, expect, it } from 'vitest';

import { contrastRatio, deriveEditorColours, markContrast, rgbOf } from '../src/editor_colours';

// The settings' colour pairs (background × text), as the colour table offers them.
const backgrounds = [0x000000, 0x000080, 0xffffff];
const texts = [0x000000, 0xffff00, 0x00ffff, 0x0000ff, 0xffffff];
const pairs = backgrounds.flatMap((bg) => texts.map((text) => [bg, text] as const));

const rgb = (css: string) => rgbOf(parseInt(css.slice(1), 16));
const ratio = (a: string, b: string) => contrastRatio(rgb(a), rgb(b));
const hex = (n: number) => `#${n.toString(16).padStart(6, '0')}`;

describe("the editor's marks", () => {
  it('have an edge that keeps 3 : 1 against what it stands on, for every colour pair', () => {
    for (const [bg, text] of pairs) {
      const c = deriveEditorColours(bg, text);
      const pair = `${hex(bg)} / ${hex(text)}`;
      // [what, the edge, what it stands on]
      const rows: [string, string, string][] = [
        ['error bar / background', c.errorMark, c.background],
        ['error bar / its tint', c.errorMark, c.errorLine],
        ['running frame / background', c.runningMark, c.background],
        ['running frame / its tint', c.runningMark, c.runningLine],
        ['breakpoint dot / gutter', c.breakpointMark, c.gutterBackground],
      ];
      for (const [what, edge, under] of rows)
        expect(ratio(edge, under), `${pair}: ${what} ${edge} on ${under}`).toBeGreaterThanOrEqual(markContrast);
    }
  });

  it('keep their hue where it already stands out, and move only in lightness where it does not', () => {
    // On black the pure hues are far enough; on white and navy some are moved, never to grey.
    const black = deriveEditorColours(0x000000, 0xffffff);
    expect([black.errorMark, black.runningMark, black.breakpointMark]).toEqual(['#e62828', '#28c850', '#dc1e1e']);
    for (const [bg, text] of pairs) {
      const c = deriveEditorColours(bg, text);
      for (const mark of [c.errorMark, c.runningMark, c.breakpointMark]) {
        const { r, g, b } = rgb(mark);
        expect(Math.max(r, g, b) - Math.min(r, g, b), `${hex(bg)} / ${hex(text)}: ${mark}`).toBeGreaterThan(0.3);
      }
    }
  });
});

// The focus ring: the page's --focus outside its --focus-ring, read from the style sheet.
const style = readFileSync(resolve(__dirname, '../src/style.css'), 'utf8');
const variable = (name: string) => {
  const m = new RegExp(`${name}:\\s*(#[0-9a-f]{6}|#[0-9a-f]{3})\\b`, 'i').exec(style);
  if (!m) throw new Error(`no ${name} in style.css`);
  const v = m[1]!;
  return v.length === 4 ? `#${[...v.slice(1)].map((x) => x + x).join('')}` : v;
};

describe('the focus ring', () => {
  it('has one of its two rings at 3 : 1 on every background it can stand on, and each ring against the other', () => {
    const focus = variable('--focus');
    const ring = variable('--focus-ring');
    expect(ratio(focus, ring)).toBeGreaterThanOrEqual(3);
    // The window, its panels, the fields, the lit cells and the help's black, and every editor's
    // background and gutter.
    const page = ['#f0f0f0', '#b4b4b4', '#ffffff', '#efefef', '#c0c0c0', '#00ff00', '#000000', '#e4e4e4', '#cfe0f7'];
    const editor = pairs.flatMap(([bg, text]) => {
      const c = deriveEditorColours(bg, text);
      return [c.background, c.gutterBackground];
    });
    for (const background of [...page, ...editor])
      expect(Math.max(ratio(focus, background), ratio(ring, background)), background).toBeGreaterThanOrEqual(3);
  });
});

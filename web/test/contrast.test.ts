import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { describe, expect, it } from 'vitest';

import type { QuorvelCore } from '../src/core_types';
import { testCore } from './core';

// The editor's colours and their marks keep their contrast on every pair of the settings: the core's
// rule, tested there (tests/view_test.cpp). Here the page's focus ring stands on the editor's
// colours as the core derives them.

// The settings' colour pairs (background × text), as the colour table offers them.
const backgrounds = [0x000000, 0x000080, 0xffffff];
const texts = [0x000000, 0xffff00, 0x00ffff, 0x0000ff, 0xffffff];
const pairs = backgrounds.flatMap((bg) => texts.map((text) => [bg, text] as const));

const core: QuorvelCore = await testCore();
const ratio = (a: string, b: string) => core.contrastRatio(parseInt(a.slice(1), 16), parseInt(b.slice(1), 16));
const hex = (n: number) => `#${n.toString(16).padStart(6, '0')}`;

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
      const c = core.deriveEditorColours(bg, text);
      return [hex(c.background), hex(c.gutterBackground)];
    });
    for (const background of [...page, ...editor])
      expect(Math.max(ratio(focus, background), ratio(ring, background)), background).toBeGreaterThanOrEqual(3);
  });
});

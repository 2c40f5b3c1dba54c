// The editor's colours for a chosen background and text colour, derived as the desktop derives them:
// each word class takes a hue of its family that differs from the text's own, at a lightness that
// keeps a contrast of at least 4.5 : 1 on the background; comments recede towards the background; the
// line marks are their hues mixed into the background. A tint that faint is no mark one can rely on, so
// each mark also has an edge (the line's bar or frame, the breakpoint's dot) in its hue at a lightness
// that keeps 3 : 1 against what it stands on.

export const minimumContrast = 4.5;
// A mark's edge, as any part of the window one must see to know a state.
export const markContrast = 3;

interface Rgb {
  r: number; // 0..1
  g: number;
  b: number;
}

export interface EditorColours {
  background: string;
  text: string;
  keyword: string;
  value: string;
  label: string;
  comment: string;
  gutterBackground: string;
  gutterText: string;
  adviceError: string;
  adviceIgnored: string;
  errorLine: string;
  runningLine: string;
  breakpointLine: string;
  errorMark: string; // the failed check's line: a bar at its left, on the line's tint
  runningMark: string; // the running line: a frame, on the line's tint
  breakpointMark: string; // the dot beside the line's number, on the gutter
}

export function rgbOf(value: number): Rgb {
  return { r: ((value >> 16) & 0xff) / 255, g: ((value >> 8) & 0xff) / 255, b: (value & 0xff) / 255 };
}

export function cssOf(c: Rgb): string {
  const hex = (x: number) =>
    Math.round(Math.min(1, Math.max(0, x)) * 255)
      .toString(16)
      .padStart(2, '0');
  return `#${hex(c.r)}${hex(c.g)}${hex(c.b)}`;
}

function channel(c: number): number {
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

function luminance(c: Rgb): number {
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

export function contrastRatio(a: Rgb, b: Rgb): number {
  const la = luminance(a);
  const lb = luminance(b);
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

function isDark(c: Rgb): boolean {
  return luminance(c) < 0.18;
}

function mix(a: Rgb, b: Rgb, aShare: number): Rgb {
  const m = (x: number, y: number) => x * aShare + y * (1 - aShare);
  return { r: m(a.r, b.r), g: m(a.g, b.g), b: m(a.b, b.b) };
}

interface Hsl {
  h: number; // degrees, -1 for a grey
  s: number;
  l: number;
}

function hslOf(c: Rgb): Hsl {
  const max = Math.max(c.r, c.g, c.b);
  const min = Math.min(c.r, c.g, c.b);
  const l = (max + min) / 2;
  const d = max - min;
  if (d === 0) return { h: -1, s: 0, l };
  const s = l <= 0.5 ? d / (max + min) : d / (2 - max - min);
  let h: number;
  if (max === c.r) h = (c.g - c.b) / d + (c.g < c.b ? 6 : 0);
  else if (max === c.g) h = (c.b - c.r) / d + 2;
  else h = (c.r - c.g) / d + 4;
  return { h: h * 60, s, l };
}

function rgbFromHsl({ h, s, l }: Hsl): Rgb {
  if (s === 0 || h < 0) return { r: l, g: l, b: l };
  const q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const p = 2 * l - q;
  const part = (t: number) => {
    const u = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
    if (u < 1 / 6) return p + (q - p) * 6 * u;
    if (u < 1 / 2) return q;
    if (u < 2 / 3) return p + (q - p) * (2 / 3 - u) * 6;
    return p;
  };
  const hue = h / 360;
  return { r: part(hue + 1 / 3), g: part(hue), b: part(hue - 1 / 3) };
}

const white: Rgb = { r: 1, g: 1, b: 1 };
const black: Rgb = { r: 0, g: 0, b: 0 };

// The colour moved in lightness (steps of 0.02) away from the background until it reaches the minimum
// contrast with the background and with every one of `others`; white or black if it never does.
function legible(colour: Rgb, background: Rgb, minimum = minimumContrast, others: Rgb[] = []): Rgb {
  const lighter = isDark(background);
  const enough = (c: Rgb) => [background, ...others].every((b) => contrastRatio(c, b) >= minimum);
  let c = colour;
  for (let i = 0; i < 100 && !enough(c); ++i) {
    const hsl = hslOf(c);
    c = rgbFromHsl({ ...hsl, l: Math.min(1, Math.max(0, hsl.l + (lighter ? 0.02 : -0.02))) });
  }
  if (!enough(c)) return lighter ? white : black;
  return c;
}

function hueDistance(a: number, b: number): number {
  const d = Math.abs(a - b) % 360;
  return Math.min(d, 360 - d);
}

// A hue of the wanted family that is not the text's own, so a word stands out from plain text.
function wordColour(hues: number[], background: Rgb, text: Rgb): Rgb {
  const t = hslOf(text);
  const textHasHue = t.s > 0.3 && t.l > 0.1 && t.l < 0.9;
  const hue = hues.find((h) => !textHasHue || hueDistance(h, t.h) >= 45) ?? hues[0]!;
  const lightness = isDark(background) ? 0.68 : 0.34;
  return legible(rgbFromHsl({ h: hue, s: 0.85, l: lightness }), background);
}

const errorHue = 0xe62828;
const runningHue = 0x28c850;
const breakpointHue = 0xdc1e1e;

export function deriveEditorColours(backgroundRgb: number, textRgb: number): EditorColours {
  const background = rgbOf(backgroundRgb);
  const text = rgbOf(textRgb);
  const gutterBackground = mix(text, background, 0.08);
  const dark = isDark(background);
  const errorLine = mix(rgbOf(errorHue), background, 0.28);
  const runningLine = mix(rgbOf(runningHue), background, 0.3);
  return {
    background: cssOf(background),
    text: cssOf(text),
    keyword: cssOf(wordColour([205, 265, 175], background, text)),
    value: cssOf(wordColour([30, 330, 55], background, text)),
    label: cssOf(wordColour([120, 90, 150], background, text)),
    comment: cssOf(legible(mix(text, background, 0.55), background)),
    gutterBackground: cssOf(gutterBackground),
    gutterText: cssOf(legible(mix(text, background, 0.5), gutterBackground)),
    adviceError: dark ? '#ff5a5a' : '#d20000',
    adviceIgnored: dark ? '#c8be6e' : '#968c3c',
    errorLine: cssOf(errorLine),
    runningLine: cssOf(runningLine),
    breakpointLine: cssOf(mix(rgbOf(errorHue), background, 0.14)),
    errorMark: cssOf(legible(rgbOf(errorHue), background, markContrast, [errorLine])),
    runningMark: cssOf(legible(rgbOf(runningHue), background, markContrast, [runningLine])),
    breakpointMark: cssOf(legible(rgbOf(breakpointHue), gutterBackground, markContrast)),
  };
}

// The text and background's own contrast: the settings warn below the minimum, as the desktop's do.
export function textContrast(backgroundRgb: number, textRgb: number): number {
  return contrastRatio(rgbOf(textRgb), rgbOf(backgroundRgb));
}

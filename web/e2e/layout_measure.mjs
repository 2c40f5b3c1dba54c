// What the layout tests measure: the parts a pupil needs, found by their roles and names, their boxes on
// the screen, the tool bar's row and menu, and the console against the editor.
import assert from 'node:assert/strict';

import { button, editorOf, linkUp, messageOf, panel, visitedBefore } from './harness.mjs';

// A 1366 × 768 screen less the browser's own bars (about 118 px), at a zoom.
export const zoomed = (zoom) => ({ width: Math.round(1366 / zoom), height: Math.round(650 / zoom) });
export const sizes = [
  ['1366 × 650', { width: 1366, height: 650 }, 1],
  ['1280 × 600', { width: 1280, height: 600 }, 1],
  ['1024 × 650', { width: 1024, height: 650 }, 1],
  ['125 % of 1366 × 768', zoomed(1.25), 1.25],
  ['150 % of 1366 × 768', zoomed(1.5), 1.5],
];

// The tool bar's commands by their names, in their order.
const toolNames = [
  'новый...',
  'открыть файл с программой',
  'открыть пример',
  'задание',
  'мои программы, примеры и задания',
  'записать программу в файл',
  'распечатать программу',
  'поделиться ссылкой на программу',
  'временная диаграмма',
  'настройки',
  'справка',
  'проверить программу',
  'проверить, загрузить и запустить',
  'загрузить программу в плату',
  'Подключить плату…',
];

export async function openAt(harness, viewport, deviceScaleFactor) {
  const context = await harness.browser.newContext({ viewport, deviceScaleFactor });
  await context.addInitScript(visitedBefore);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(harness.url);
  await page.waitForSelector('html[data-ready="true"]');
  await linkUp(page);
  return { page, context, errors };
}

// The parts found by their roles and names, once for a page (the same elements in every state); their
// boxes read in one call. The editor's box is its frame: the text box inside is as tall as its lines.
export async function found(page, named) {
  const out = [];
  for (const [what, locator, frame] of named) out.push([what, await locator.elementHandle(), frame]);
  return out;
}

async function boxes(page, handles) {
  const rects = await page.evaluate(
    (items) =>
      items.map(([element, frame]) => {
        const target = frame ? element.closest(frame) : element;
        const r = target.getBoundingClientRect();
        return { shown: target.checkVisibility(), x: r.x, y: r.y, width: r.width, height: r.height };
      }),
    handles.map(([, handle, frame]) => [handle, frame ?? null]),
  );
  return handles.map(([what], i) => [what, rects[i]]);
}

export function needed(page) {
  const region = page.getByRole('region', { name: 'виртуальная плата', exact: true });
  return [
    ['the message field', messageOf(page)],
    ...['Старт', 'Стоп', 'в Исходное'].map((name) => [name, button(page, name)]),
    ...['порт', 'связь', 'время'].map((name) => [`the status bar's "${name}"`, panel(page, name)]),
    ...[1, 2, 3, 4].map((n) => [`кн_${n}`, region.getByRole('button', { name: `кн_${n}`, exact: true })]),
  ];
}

export const inside = (b, viewport) => b.x >= 0 && b.y >= 0 && b.x + b.width <= viewport.width + 0.5 && b.y + b.height <= viewport.height + 0.5;
const overlap = (a, b) =>
  Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x) > 0.5 &&
  Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y) > 0.5;
export const round = (b) => [b.x, b.y, b.width, b.height].map(Math.round).join(',');

// Every box shown and on the screen, none over another.
function assertLaidOut(measured, viewport, state) {
  for (const [what, b] of measured) {
    assert.ok(b.shown, `${state}: ${what} is not shown`);
    assert.ok(inside(b, viewport), `${state}: ${what} at ${round(b)} is off the screen`);
  }
  for (let i = 0; i < measured.length; ++i)
    for (let j = i + 1; j < measured.length; ++j)
      assert.ok(
        !overlap(measured[i][1], measured[j][1]),
        `${state}: ${measured[i][0]} (${round(measured[i][1])}) and ${measured[j][0]} (${round(measured[j][1])})`,
      );
}

// The tool buttons in the row stand in one row on the screen; with those in its menu they are all.
export async function assertToolBar(page, viewport, state) {
  // Hidden ones too: those in the closed menu, and the menu's button while all fit the row.
  const tool = (name) => page.getByRole('button', { name, exact: true, includeHidden: true });
  const tools = await found(page, [...toolNames, 'ещё команды'].map((name) => [name, tool(name)]));
  const row = (await boxes(page, tools)).filter(([, b]) => b.shown);
  const inMenu = [];
  if (row.some(([name]) => name === 'ещё команды')) {
    await button(page, 'ещё команды').click();
    const menu = page.getByRole('group', { name: 'ещё команды', exact: true });
    const menuBox = await menu.boundingBox();
    for (const [name, b] of await boxes(page, tools))
      if (b.shown && !row.some(([shown]) => shown === name)) {
        inMenu.push(name);
        assert.ok(inside(b, viewport), `${state}: "${name}" in the menu at ${round(b)}`);
      }
    assert.ok(menuBox && inside(menuBox, viewport), `${state}: the menu at ${menuBox && round(menuBox)}`);
    await page.keyboard.press('Escape');
    assert.equal(await menu.isVisible(), false, `${state}: Escape closes the menu`);
  }
  assert.deepEqual(
    [...row.map(([name]) => name).filter((name) => name !== 'ещё команды'), ...inMenu].sort(),
    [...toolNames].sort(),
    `${state}: every command in the row or its menu`,
  );
  // The row keeps most of the commands at every size: the menu takes what a pupil needs least (and
  // the examples and tasks, which the side list holds too).
  assert.ok(inMenu.length <= 6, `${state}: ${inMenu.length} commands in the menu`);
  for (const [name, b] of row) {
    assert.ok(inside(b, viewport), `${state}: "${name}" at ${round(b)}`);
    assert.ok(Math.abs(b.y - row[0][1].y) < 1, `${state}: "${name}" at ${round(b)} is in another row`);
  }
  return inMenu;
}

// The page on a screen in a state: measured, then F10 and the console measured against the editor.
export async function checkState(page, viewport, state, parts, panels) {
  const [[, editor], ...rest] = await boxes(page, [...parts, ...panels]);
  assertLaidOut([['the editor', editor], ...rest], viewport, state);
  // The monitor and the page's board whole (they hold run control and the board's buttons): a panel
  // wider than the room left for it would run under the editor.
  const wholePanels = await found(page, [
    ['the monitor', page.getByRole('region', { name: 'монитор', exact: true })],
    ["the page's board", page.getByRole('region', { name: 'виртуальная плата', exact: true })],
  ]);
  for (const [what, b] of await boxes(page, wholePanels)) {
    assert.ok(inside(b, viewport), `${state}: ${what} at ${round(b)} is off the screen`);
    assert.ok(!overlap(b, editor), `${state}: ${what} (${round(b)}) and the editor (${round(editor)})`);
  }
  assert.ok(editor.height >= 60, `${state}: the editor is ${round(editor)}`);
  const scroll = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight]);
  assert.deepEqual(scroll, [viewport.width, viewport.height], `${state}: the page scrolls`);
  await assertToolBar(page, viewport, state);

  await editorOf(page).focus();
  await page.keyboard.press('F10');
  const consoleBox = page.getByRole('textbox', { name: 'консоль', exact: true });
  const [[, shown], ...others] = await boxes(page, [...(await found(page, [['the console', consoleBox]])), ...parts.slice(1), ...panels]);
  assert.ok(
    shown.width >= editor.width - 0.5 && shown.height >= editor.height - 0.5,
    `${state}: the console ${round(shown)}, the editor ${round(editor)}`,
  );
  assertLaidOut([['the console', shown], ...others], viewport, `${state}, the console`);
  await page.keyboard.press('F10');
}

// At a size: opened, then alone, with the help, with the timeline and with the list of programs, what a pupil needs on the screen
// and clear of each other (checkState).
export async function checkEachState(harness, size, viewport, zoom) {
  const { page, context, errors } = await openAt(harness, viewport, zoom);
  const parts = await found(page, [['the editor', editorOf(page), '.cm-editor'], ...needed(page)]);
  // A line longer than the editor is wide: it scrolls there, and widens nothing.
  await editorOf(page).focus();
  await page.keyboard.insertText(`порт_1 = вкл // ${'длинная строка, '.repeat(8)}`);
  // Found while hidden: they are shown in their states.
  const help = page.getByRole('complementary', { name: 'справка', exact: true, includeHidden: true });
  const timeline = page.getByRole('region', { name: 'Временная диаграмма', exact: true, includeHidden: true });
  const programs = page.getByRole('complementary', { name: 'мои программы, примеры и задания', exact: true, includeHidden: true });
  // [the state, its key (pressed again, it goes), the panel it adds to what must not overlap]
  const states = [
    ['the page', undefined, []],
    ['with the help', 'F1', await found(page, [['the help', help]])],
    ['with the timeline', 'Alt+T', await found(page, [['the timeline', timeline]])],
    ['with the list of programs', 'Alt+M', await found(page, [['the list of programs', programs]])],
  ];
  for (const [state, key, panels] of states) {
    await editorOf(page).focus();
    if (key) await page.keyboard.press(key);
    await page.waitForTimeout(150);
    await checkState(page, viewport, `${size}, ${state}`, parts, panels);
    await editorOf(page).focus();
    if (key) await page.keyboard.press(key);
  }
  assert.deepEqual(errors, []);
  await context.close();
}

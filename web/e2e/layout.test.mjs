// The page on the screens pupils have: a Chromebook (1366 × 650 of page), an old lab PC (1024 × 650),
// 1280 × 600, and a 1366 × 768 screen at the browser's zoom of 125 % and 150 % (its CSS pixels fewer,
// each drawn larger). At each, with the help or the timeline open too, what the pupil needs is on the
// screen and nothing stands over anything else: the message field, run control, the status bar, the
// board's buttons and the editor; the console (F10) takes at least the editor's room; the tool bar
// keeps one row, and what does not fit there is in its menu, by the same names. At 200 % the page
// scrolls as one, and everything is reached by that one scroll.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { button, editorOf, linkUp, messageOf, panel, startHarness } from './harness.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// A 1366 × 768 screen less the browser's own bars (about 118 px), at a zoom.
const zoomed = (zoom) => ({ width: Math.round(1366 / zoom), height: Math.round(650 / zoom) });
const sizes = [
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
  'записать программу в файл',
  'распечатать программу',
  'временная диаграмма',
  'настройки',
  'справка',
  'проверить программу',
  'загрузить программу в плату',
  'Подключить плату…',
];

async function openAt(viewport, deviceScaleFactor) {
  const context = await harness.browser.newContext({ viewport, deviceScaleFactor });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(harness.url);
  await page.waitForSelector('html[data-ready="true"]');
  await linkUp(page);
  return { page, context, errors };
}

// The box the pupil sees of each part, by its role and name: the editor's is its frame (the text box
// inside is as tall as its lines).
async function box(locator, frame) {
  const b = frame
    ? await locator.evaluate((e, selector) => {
        const r = e.closest(selector).getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height };
      }, frame)
    : await locator.boundingBox();
  assert.ok(b, 'shown');
  return b;
}

async function parts(page, { board = true } = {}) {
  const named = [
    ['the message field', messageOf(page)],
    ...['Старт', 'Стоп', 'в Исходное'].map((name) => [name, button(page, name)]),
    ...['порт', 'связь', 'время'].map((name) => [`the status bar's "${name}"`, panel(page, name)]),
  ];
  if (board) {
    const region = page.getByRole('region', { name: 'виртуальная плата', exact: true });
    for (let n = 1; n <= 4; ++n) named.push([`кн_${n}`, region.getByRole('button', { name: `кн_${n}`, exact: true })]);
  }
  const found = [];
  for (const [what, locator] of named) found.push([what, await box(locator)]);
  return found;
}

const inside = (b, viewport) => b.x >= 0 && b.y >= 0 && b.x + b.width <= viewport.width + 0.5 && b.y + b.height <= viewport.height + 0.5;
const overlap = (a, b) =>
  Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x) > 0.5 &&
  Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y) > 0.5;
const round = (b) => [b.x, b.y, b.width, b.height].map(Math.round).join(',');

// Every box on the screen, none over another.
function assertLaidOut(boxes, viewport, state) {
  for (const [what, b] of boxes) assert.ok(inside(b, viewport), `${state}: ${what} at ${round(b)} is off the screen`);
  for (let i = 0; i < boxes.length; ++i)
    for (let j = i + 1; j < boxes.length; ++j)
      assert.ok(!overlap(boxes[i][1], boxes[j][1]), `${state}: ${boxes[i][0]} (${round(boxes[i][1])}) and ${boxes[j][0]} (${round(boxes[j][1])})`);
}

// The tool buttons in the row stand in one row on the screen; with those in its menu they are all.
async function assertToolBar(page, viewport, state) {
  const row = [];
  for (const name of toolNames) {
    const b = button(page, name);
    if (await b.isVisible()) row.push([name, await b.boundingBox()]);
  }
  const more = button(page, 'ещё команды');
  const inMenu = [];
  if (await more.isVisible()) {
    row.push(['ещё команды', await more.boundingBox()]);
    await more.click();
    const menu = page.getByRole('group', { name: 'ещё команды', exact: true });
    for (const name of toolNames) if (await menu.getByRole('button', { name, exact: true }).isVisible()) inMenu.push(name);
    await page.keyboard.press('Escape');
    assert.equal(await menu.isVisible(), false, `${state}: Escape closes the menu`);
  }
  assert.deepEqual(
    [...row.map(([name]) => name).filter((name) => name !== 'ещё команды'), ...inMenu].sort(),
    [...toolNames].sort(),
    `${state}: every command in the row or its menu`,
  );
  assert.ok(inMenu.length < 5, `${state}: ${inMenu.length} commands in the menu`);
  for (const [name, b] of row) {
    assert.ok(inside(b, viewport), `${state}: "${name}" at ${round(b)}`);
    assert.ok(Math.abs(b.y - row[0][1].y) < 1, `${state}: "${name}" at ${round(b)} is in another row`);
  }
  return inMenu;
}

// The page on a screen in a state: measured, then F10 and the console measured against the editor.
async function checkState(page, viewport, state, extra) {
  const editor = await box(editorOf(page), '.cm-editor');
  const boxes = [['the editor', editor], ...(await parts(page)), ...(await extra())];
  assertLaidOut(boxes, viewport, state);
  assert.ok(editor.height >= 60, `${state}: the editor is ${round(editor)}`);
  const scroll = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight]);
  assert.deepEqual(scroll, [viewport.width, viewport.height], `${state}: the page scrolls`);
  await assertToolBar(page, viewport, state);

  await editorOf(page).focus();
  await page.keyboard.press('F10');
  const consoleBox = await box(page.getByRole('textbox', { name: 'консоль', exact: true }));
  assert.ok(
    consoleBox.width >= editor.width - 0.5 && consoleBox.height >= editor.height - 0.5,
    `${state}: the console ${round(consoleBox)}, the editor ${round(editor)}`,
  );
  assertLaidOut([['the console', consoleBox], ...(await parts(page)), ...(await extra())], viewport, `${state}, the console`);
  await page.keyboard.press('F10');
}

describe('the page on the screens pupils have', () => {
  for (const [size, viewport, zoom] of sizes) {
    test(`at ${size}: nothing needed below the fold or covered, alone, with the help, with the timeline`, async () => {
      const { page, context, errors } = await openAt(viewport, zoom);
      const help = page.getByRole('complementary', { name: 'справка', exact: true });
      const timeline = page.getByRole('region', { name: 'Временная диаграмма', exact: true });
      // [the state, how it comes, how it goes, the panels it adds to what must not overlap]
      const states = [
        ['the page', async () => {}, async () => {}, async () => []],
        ['with the help', () => page.keyboard.press('F1'), () => page.keyboard.press('F1'), async () => [['the help', await box(help)]]],
        ['with the timeline', () => page.keyboard.press('Alt+T'), () => page.keyboard.press('Alt+T'), async () => [['the timeline', await box(timeline)]]],
      ];
      for (const [state, open, close, extra] of states) {
        await editorOf(page).focus();
        await open();
        await page.waitForTimeout(150);
        await checkState(page, viewport, `${size}, ${state}`, extra);
        await editorOf(page).focus();
        await close();
      }
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test("the commands that do not fit the row are in its menu: by Tab and Enter, by click, and by their keys", async () => {
    // A 1280 × 800 screen at 175 %: the row has room for fewer than all.
    const viewport = { width: Math.round(1280 / 1.75), height: Math.round(682 / 1.75) };
    const { page, context, errors } = await openAt(viewport, 1.75);
    const inMenu = await assertToolBar(page, viewport, 'at 175 %');
    assert.ok(inMenu.includes('настройки'), inMenu.join(', '));
    const more = button(page, 'ещё команды');
    const menu = page.getByRole('group', { name: 'ещё команды', exact: true });

    // Tab reaches the menu's button after the row's last, Enter opens it with the keyboard in it.
    await button(page, 'Подключить плату…').focus();
    await page.keyboard.press('Tab');
    assert.equal(await more.evaluate((e) => e === document.activeElement), true, 'Tab reaches the menu');
    assert.equal(await more.getAttribute('aria-expanded'), 'false');
    await page.keyboard.press('Enter');
    assert.equal(await more.getAttribute('aria-expanded'), 'true');
    const first = menu.getByRole('button', { name: inMenu[0], exact: true });
    assert.equal(await first.evaluate((e) => e === document.activeElement), true, `the keyboard in the menu, on "${inMenu[0]}"`);
    for (const name of inMenu.slice(1)) {
      await page.keyboard.press('Tab');
      assert.equal(await menu.getByRole('button', { name, exact: true }).evaluate((e) => e === document.activeElement), true, `Tab to "${name}"`);
    }
    // Leaving it closes it.
    await page.keyboard.press('Tab');
    assert.equal(await menu.isVisible(), false, 'the menu closes once the keyboard leaves it');

    // A command chosen in the menu does what its button does, and the menu closes.
    await more.click();
    await menu.getByRole('button', { name: 'настройки', exact: true }).click();
    const dialog = page.getByRole('dialog');
    await dialog.waitFor();
    assert.equal(await menu.isVisible(), false, 'the menu closes once a command is chosen');
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });

    // Its key needs no menu.
    if (inMenu.includes('распечатать программу')) {
      await page.evaluate(() => (window.print = () => void (window.__printed = (window.__printed ?? 0) + 1)));
      await editorOf(page).focus();
      await page.keyboard.press('Control+P');
      assert.equal(await page.evaluate(() => window.__printed), 1, 'Ctrl+P prints with its button in the menu');
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('at 200 % the page scrolls as one, and every part is reached by that scroll', async () => {
    const viewport = zoomed(2);
    const { page, context, errors } = await openAt(viewport, 2);
    await page.keyboard.press('F1');
    await page.keyboard.press('Alt+T');
    await page.waitForTimeout(150);
    const region = page.getByRole('region', { name: 'виртуальная плата', exact: true });
    const targets = [
      ['the editor', editorOf(page)],
      ['the message field', messageOf(page)],
      ['Старт', button(page, 'Старт')],
      ['в Исходное', button(page, 'в Исходное')],
      ['кн_4', region.getByRole('button', { name: 'кн_4', exact: true })],
      ['Сохранить PNG...', button(page, 'Сохранить PNG...')],
      ['the status bar', panel(page, 'время')],
      ['the help', page.getByRole('button', { name: 'О программе...', exact: true })],
    ];
    for (const [what, locator] of targets) {
      await locator.scrollIntoViewIfNeeded();
      const b = await locator.boundingBox();
      assert.ok(b && inside(b, viewport), `${what} at ${b && round(b)}, scrolled to`);
    }
    // Nothing but the page itself was scrolled to reach them.
    const scrolled = await page.evaluate(() =>
      [...document.querySelectorAll('body *')].filter((e) => e.scrollTop > 0 || e.scrollLeft > 0).map((e) => `${e.tagName}.${e.className}`),
    );
    assert.deepEqual(scrolled, []);
    assert.ok(await page.evaluate(() => window.scrollY > 0), 'the page itself scrolled');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

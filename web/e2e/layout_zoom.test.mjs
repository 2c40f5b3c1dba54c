// The page on a 1366 × 768 screen at the browser's zoom (its CSS pixels fewer, each drawn larger): at
// 125 % and 150 % laid out as at 100 % (layout.test.mjs); the tool bar's menu by keyboard, click and
// key where the row has no room for all; at 200 % the page scrolls as one, and everything is reached
// by that one scroll.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { button, editorOf, messageOf, panel, startHarness } from './harness.mjs';
import { assertToolBar, checkEachState, inside, openAt, round, sizes, zoomed } from './layout_measure.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

describe('the page at the browser zoom', () => {
  for (const [size, viewport, zoom] of sizes.filter(([, , zoom]) => zoom !== 1)) {
    test(`at ${size}: nothing needed below the fold or covered, alone, with the help, with the timeline`, async () => {
      await checkEachState(harness, size, viewport, zoom);
    });
  }


  test("the commands that do not fit the row are in its menu: by Tab and Enter, by click, and by their keys", async () => {
    // A 1280 × 800 screen at 175 %: the row has room for fewer than all.
    const viewport = { width: Math.round(1280 / 1.75), height: Math.round(682 / 1.75) };
    const { page, context, errors } = await openAt(harness, viewport, 1.75);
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
    const { page, context, errors } = await openAt(harness, viewport, 2);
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

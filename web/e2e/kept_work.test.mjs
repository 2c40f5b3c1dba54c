// Unsaved work in the browser's store: each tab keeps its own, a live tab's work is never offered to
// another nor removed by it, saved work stays kept but is not offered back, a store that fails is
// said, and typing writes it at most twice a second.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  button,
  editorOf,
  editorText,
  filePickerStubs,
  leaveWouldAsk,
  messageOf,
  openPage,
  startHarness,
  storedPrograms,
  typeProgram,
  until,
} from './harness.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// Another tab of the same browser profile, ready.
async function anotherTab(context, errors) {
  const page = await context.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(harness.url);
  await page.waitForSelector('html[data-ready="true"]');
  return page;
}

async function reloadLeaving(page) {
  page.once('dialog', (d) => d.accept()); // the leave question
  await page.reload();
  await page.waitForSelector('html[data-ready="true"]');
}

const recoverQuestion = /Восстановить несохранённую программу\?/;

describe('two tabs', () => {
  test("keep their work apart: neither is offered the other's while it is open, and saving one leaves the other's", async () => {
    const { page: a, context, errors } = await openPage(harness, { initScripts: [filePickerStubs] });
    await typeProgram(a, ['порт_1 = вкл']);
    await until('A kept', async () => (await storedPrograms(a)).length === 1);

    // A second tab asks nothing about A's work, and takes none of it away.
    const b = await anotherTab(context, errors);
    await b.waitForTimeout(500);
    assert.equal(await b.getByRole('dialog').count(), 0, "B is offered A's open work");
    assert.equal(await editorText(b), '');
    await typeProgram(b, ['пауза']);
    await until('B kept beside A', async () => (await storedPrograms(b)).length === 2);

    // A reloaded: its own work comes back, and only that (B is open).
    await reloadLeaving(a);
    const question = a.getByRole('dialog');
    await question.waitFor();
    assert.match(await question.textContent(), recoverQuestion);
    await question.getByRole('button', { name: 'Да' }).click();
    assert.equal(await editorText(a), 'порт_1 = вкл');
    await a.waitForTimeout(300);
    assert.equal(await a.getByRole('dialog').count(), 0, 'a second question in A');

    // Saved in A: A's record says so (it is in the list, not offered back), B's stays as it was.
    await a.keyboard.press('Control+S');
    await a.waitForFunction(() => window.__saved.length === 1);
    await until("A's record saved", async () => (await storedPrograms(a))[0]?.file === 'прог_0001.txt');
    assert.deepEqual((await storedPrograms(a)).map((p) => [p.text, p.file]), [
      ['порт_1 = вкл', 'прог_0001.txt'],
      ['пауза', ''],
    ]);

    // B closed without its question (the browser ended): the next tab is offered B's work alone.
    await b.close({ runBeforeUnload: false });
    const c = await anotherTab(context, errors);
    const offered = c.getByRole('dialog');
    await offered.waitFor();
    await offered.getByRole('button', { name: 'Да' }).click();
    assert.equal(await editorText(c), 'пауза');
    assert.equal(await c.title(), 'Quorvel VX5-20 v2.0 — прог_0001.txt *');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('a store that fails', () => {
  // Storage full once the test says so: the store's writes and the local storage's refuse.
  const storageFaults = () => {
    window.__persistAsked = 0;
    const storage = navigator.storage;
    storage.persisted = async () => false;
    storage.persist = async () => {
      window.__persistAsked += 1;
      return false;
    };
    const full = () => new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (window.__storageFull) throw full();
      return put.apply(this, args);
    };
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (...args) {
      if (window.__storageFull) throw full();
      return setItem.apply(this, args);
    };
  };

  test('is said once; the leave question stays; the browser is asked once to keep the data', async () => {
    const { page, context, errors } = await openPage(harness, { initScripts: [storageFaults] });
    const notKept = 'программа не сохраняется в браузере: место для данных сайта кончилось';
    // What the page says aloud (its live region), counted.
    await page.evaluate((text) => {
      window.__said = 0;
      const region = document.getElementById('announcer');
      new MutationObserver(() => {
        if (region.textContent.includes(text)) window.__said += 1;
      }).observe(region, { childList: true, characterData: true, subtree: true });
      window.__storageFull = true;
    }, notKept);
    await editorOf(page).click();
    await page.keyboard.type('порт_1 = вкл');
    await page.waitForFunction(() => window.__said > 0);
    // More typing, more failed writes: said once, the field goes on showing it, no key lost to a box.
    await page.keyboard.type('\nпауза', { delay: 100 });
    await page.waitForTimeout(800);
    assert.equal(await page.evaluate(() => window.__said), 1);
    assert.equal(await messageOf(page).textContent(), notKept);
    assert.equal(await messageOf(page).evaluate((e) => e.dataset.colour), 'red');
    assert.equal(await page.getByRole('alertdialog').count(), 0);
    assert.equal(await page.evaluate(() => window.__persistAsked), 1);
    // Leaving asks: nothing of this work is kept.
    assert.equal(await leaveWouldAsk(page), true);
    assert.equal(await editorText(page), 'порт_1 = вкл\nпауза');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('typing', () => {
  // Every write of the kept work, to the store of programs or to the local storage.
  const countWrites = () => {
    window.__writes = 0;
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (this.name === 'programs') window.__writes += 1;
      return put.apply(this, args);
    };
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, ...rest) {
      if (key.includes('Work')) window.__writes += 1;
      return setItem.call(this, key, ...rest);
    };
  };

  test('writes the kept work at most twice a second, and the last text always', async () => {
    const { page, context } = await openPage(harness, { initScripts: [countWrites] });
    await editorOf(page).click();
    const text = 'порт_1 = вкл порт_2 = вкл порт_3 = вкл';
    const start = Date.now();
    await page.keyboard.type(text, { delay: 50 });
    const typedMs = Date.now() - start;
    await page.waitForTimeout(700);
    const writes = await page.evaluate(() => window.__writes);
    const most = Math.ceil(typedMs / 500) + 1;
    assert.ok(writes >= 2 && writes <= most, `${writes} writes for ${text.length} keys in ${typedMs} ms (at most ${most})`);
    assert.deepEqual((await storedPrograms(page)).map((p) => [p.text, p.file]), [[text, '']]);
    assert.equal(await messageOf(page).textContent(), 'программа изменена...');
    assert.equal(await button(page, 'записать программу в файл').isDisabled(), false);
    await context.close();
  });
});

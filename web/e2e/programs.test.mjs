// The side list of the programs the browser keeps (Alt+M): a program written in one tab is in the
// other's list and opens there; all of them go to one ZIP archive of CP1251 program files and come back
// from it; a program is renamed and deleted from the list; a store that is full is said.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { unzipSync } from 'fflate';

import {
  button,
  editorOf,
  editorText,
  filePickerStubs,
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

const panelName = 'мои программы, примеры и задания';

// The list of kept programs, shown (Alt+M) if it is not.
async function programList(page) {
  const panel = page.getByRole('complementary', { name: panelName, exact: true });
  if (!(await panel.isVisible())) {
    await editorOf(page).focus();
    await page.keyboard.press('Alt+M');
  }
  await panel.waitFor();
  return panel.getByRole('list', { name: 'Мои программы', exact: true });
}

// The names in the list, top first: the open button of each item.
async function listedNames(page) {
  const list = await programList(page);
  return list.getByRole('listitem').evaluateAll((items) => items.map((i) => i.querySelector('.programs-open').textContent));
}

async function until_listed(page, names, what) {
  let last = [];
  await until(
    what,
    async () => {
      last = await listedNames(page);
      return JSON.stringify(last) === JSON.stringify(names);
    },
    5000,
  ).catch(() => assert.deepEqual(last, names, what));
}

async function answer(page, choice) {
  const dialog = page.getByRole('dialog');
  await dialog.waitFor();
  await dialog.getByRole('button', { name: choice, exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
}

// The editor's text saved as a file of the given name (the pickers stubbed).
async function saveAs(page, name) {
  const count = await page.evaluate(() => window.__saved.length);
  await page.evaluate((n) => (window.__saveAs = n), name);
  await editorOf(page).focus();
  await page.keyboard.press('Control+S');
  await page.waitForFunction((c) => window.__saved.length === c + 1, count);
  await page.evaluate(() => (window.__saveAs = undefined));
}

// CP1251 as the test knows it, apart from the page: ASCII, А..я, and the letters outside that block.
const cp1251Extra = { Ё: 0xa8, ё: 0xb8, '№': 0xb9, Ґ: 0xa5, ґ: 0xb4, Є: 0xaa, є: 0xba, І: 0xb2, і: 0xb3, Ї: 0xaf, ї: 0xbf, Ў: 0xa1, ў: 0xa2 };
function cp1251(text) {
  const bytes = [];
  for (const line of text.split('\n')) {
    for (const c of line) {
      const code = c.codePointAt(0);
      if (code < 0x80) bytes.push(code);
      else if (code >= 0x410 && code <= 0x44f) bytes.push(code - 0x410 + 0xc0);
      else if (c in cp1251Extra) bytes.push(cp1251Extra[c]);
      else throw new Error(`no CP1251 byte for ${c}`);
    }
    bytes.push(0x0d, 0x0a);
  }
  return bytes;
}

describe('the list across two tabs', () => {
  test('a program written in one tab is listed in the other, and opens there', async () => {
    const { page: a, context, errors } = await openPage(harness, { initScripts: [filePickerStubs] });
    const b = await context.newPage();
    b.on('pageerror', (e) => errors.push(e.message));
    await b.goto(harness.url);
    await b.waitForSelector('html[data-ready="true"]');
    // B's list, shown before A's program is written: it appears there once A writes it.
    assert.deepEqual(await listedNames(b), []);
    await typeProgram(a, ['порт_1 = вкл', 'пауза']);
    await until_listed(b, ['прог_0001.txt'], "A's program in B's list");
    const item = (await programList(b)).getByRole('listitem');
    assert.match(await item.textContent(), /не записана в файл/);

    // A keeps its work as it is typed: B opens what A's last keep wrote.
    await until("A's whole text kept", async () => (await storedPrograms(b))[0]?.text === 'порт_1 = вкл\nпауза');
    await (await programList(b)).getByRole('button', { name: 'прог_0001.txt', exact: true }).click();
    await until('opened in B', async () => (await editorText(b)) === 'порт_1 = вкл\nпауза');
    assert.equal(await b.title(), 'Quorvel VX5-20 v2.0 — прог_0001.txt *');
    // A still has it open: B's edits go into a program of its own, A's stays as A wrote it.
    await editorOf(b).press('Control+End');
    await b.keyboard.type('\nпорт_2 = вкл');
    await until_listed(b, ['прог_0001.txt', 'прог_0001.txt'], "B's copy beside A's");
    await until_listed(a, ['прог_0001.txt', 'прог_0001.txt'], "B's copy in A's list");
    assert.equal(await editorText(a), 'порт_1 = вкл\nпауза');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('the archive', () => {
  test('holds every program as CP1251 program files, and brings them back after all were deleted', async () => {
    const { page, context, errors } = await openPage(harness, { initScripts: [filePickerStubs] });
    const programs = [
      ['ёлка.txt', ['// Ёлка, ёж №5: Ґґ Єє Іі Її Ўў', 'порт_1 = вкл']],
      ['второй.txt', ['пауза']],
    ];
    for (const [name, lines] of programs) {
      await editorOf(page).focus();
      await page.keyboard.press('Alt+N');
      await typeProgram(page, lines);
      await saveAs(page, name);
    }
    await until_listed(page, ['второй.txt', 'ёлка.txt'], 'both saved programs');

    await button(page, 'выгрузить все программы в архив').click();
    await page.waitForFunction(() => window.__saved.some((s) => s.name.endsWith('.zip')));
    const archive = await page.evaluate(() => window.__saved.find((s) => s.name.endsWith('.zip')));
    assert.equal(archive.name, 'мои_программы.zip');
    const entries = unzipSync(new Uint8Array(archive.bytes));
    assert.deepEqual(Object.keys(entries).sort(), ['второй.txt', 'ёлка.txt']);
    for (const [name, lines] of programs)
      assert.deepEqual([...entries[name]], cp1251(lines.join('\n')), `${name} as CP1251 bytes with CR LF`);
    assert.equal(await messageOf(page).textContent(), 'Программ в архиве: 2.');

    // Every one deleted: a "Нет" keeps it, a "Да" deletes it.
    const list = await programList(page);
    await list.getByRole('button', { name: 'удалить ёлка.txt', exact: true }).click();
    await answer(page, 'Нет');
    assert.deepEqual(await listedNames(page), ['второй.txt', 'ёлка.txt']);
    for (const [name] of programs) {
      await list.getByRole('button', { name: `удалить ${name}`, exact: true }).click();
      await answer(page, 'Да');
    }
    await until_listed(page, [], 'none left');

    await page.evaluate((bytes) => (window.__nextOpen = { name: 'мои_программы.zip', bytes }), archive.bytes);
    await button(page, 'добавить программы из архива').click();
    await until_listed(page, ['второй.txt', 'ёлка.txt'], 'both back');
    assert.equal(await messageOf(page).textContent(), 'Добавлено программ из архива: 2.');
    for (const [name, lines] of programs) {
      await list.getByRole('button', { name, exact: true }).click();
      await until(`${name} opened`, async () => (await editorText(page)) === lines.join('\n'));
      assert.equal(await page.title(), `Quorvel VX5-20 v2.0 — ${name}`);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a damaged archive adds nothing and says so', async () => {
    const { page, context, errors } = await openPage(harness, { initScripts: [filePickerStubs] });
    await programList(page);
    const bytes = [...Buffer.from('PK\u0003\u0004 не архив')];
    await page.evaluate((b) => (window.__nextOpen = { name: 'битый.zip', bytes: b }), bytes);
    await button(page, 'добавить программы из архива').click();
    const box = page.getByRole('alertdialog');
    await box.waitFor();
    assert.match(await box.textContent(), /Архив битый\.zip повреждён или это не архив ZIP: ничего не добавлено\./);
    await box.getByRole('button', { name: 'OK' }).click();
    assert.deepEqual(await listedNames(page), []);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('one program in the list', () => {
  test('is renamed, the name staying through its next edits, and asks before it replaces unsaved work', async () => {
    const { page, context, errors } = await openPage(harness, { initScripts: [filePickerStubs] });
    await typeProgram(page, ['пауза']);
    await saveAs(page, 'огни.txt');
    const list = await programList(page);
    await until_listed(page, ['огни.txt'], 'the saved program');
    await list.getByRole('button', { name: 'переименовать огни.txt', exact: true }).click();
    const field = page.getByRole('textbox', { name: 'имя программы', exact: true });
    await field.fill('Светофор');
    await field.press('Enter');
    await until_listed(page, ['Светофор'], 'renamed');
    await editorOf(page).press('Control+End');
    await page.keyboard.type('\nпорт_1 = вкл');
    await page.waitForTimeout(700);
    await list.getByRole('button', { name: 'Светофор', exact: true }).waitFor();
    assert.deepEqual(await listedNames(page), ['Светофор']);

    // Another program with unsaved changes: opening the kept one asks first, as Open does.
    await editorOf(page).focus();
    await page.keyboard.press('Alt+N');
    await answer(page, 'Не сохранять');
    await typeProgram(page, ['порт_2 = вкл']);
    await until_listed(page, ['прог_0001.txt', 'Светофор'], 'the new one kept too');
    await list.getByRole('button', { name: 'Светофор', exact: true }).click();
    await answer(page, 'Отмена');
    assert.equal(await editorText(page), 'порт_2 = вкл');
    await list.getByRole('button', { name: 'Светофор', exact: true }).click();
    await answer(page, 'Не сохранять');
    await until('opened', async () => (await editorText(page)) === 'пауза\nпорт_1 = вкл');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('a store that is full', () => {
  // Storage full once the test says so: every write to the store refuses. The browser does not promise
  // to keep the site's data either.
  const storageFull = () => {
    navigator.storage.persisted = async () => false;
    navigator.storage.persist = async () => false;
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (window.__storageFull) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return put.apply(this, args);
    };
  };

  test('is said: an import adds nothing, a rename changes nothing; a browser that may delete the data is said once', async () => {
    const { page, context, errors } = await openPage(harness, { initScripts: [filePickerStubs, storageFull] });
    await programList(page);
    const panel = page.getByRole('complementary', { name: panelName, exact: true });
    const note = 'Браузер может удалить эти программы, если ему не хватит места: время от времени выгружайте их в архив.';
    assert.equal(await panel.getByText(note).count(), 1);
    assert.equal(await page.getByRole('alertdialog').count(), 0, 'no box about it');
    await typeProgram(page, ['пауза']);
    await saveAs(page, 'огни.txt');
    await until_listed(page, ['огни.txt'], 'the saved program');
    await button(page, 'выгрузить все программы в архив').click();
    await page.waitForFunction(() => window.__saved.some((s) => s.name.endsWith('.zip')));
    const archive = await page.evaluate(() => window.__saved.find((s) => s.name.endsWith('.zip')));

    await page.evaluate(() => (window.__storageFull = true));
    const full = 'место для данных сайта кончилось';
    await page.evaluate((bytes) => (window.__nextOpen = { name: 'мои_программы.zip', bytes }), archive.bytes);
    await button(page, 'добавить программы из архива').click();
    let box = page.getByRole('alertdialog');
    await box.waitFor();
    assert.equal(await box.locator('#message-box-text').textContent(), `Программы не добавлены: ${full}`);
    await box.getByRole('button', { name: 'OK' }).click();
    assert.deepEqual(await listedNames(page), ['огни.txt']);

    const list = await programList(page);
    await list.getByRole('button', { name: 'переименовать огни.txt', exact: true }).click();
    const field = page.getByRole('textbox', { name: 'имя программы', exact: true });
    await field.fill('Светофор');
    await field.press('Enter');
    box = page.getByRole('alertdialog');
    await box.waitFor();
    assert.equal(await box.locator('#message-box-text').textContent(), `Не выполнено: ${full}`);
    await box.getByRole('button', { name: 'OK' }).click();
    assert.deepEqual(await listedNames(page), ['огни.txt']);

    // The program's own edits: said in the message field, as before.
    await editorOf(page).press('Control+End');
    await page.keyboard.type('\nпорт_1 = вкл');
    await until('said', async () => (await messageOf(page).textContent()) === `программа не сохраняется в браузере: ${full}`);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('the examples and the tasks in the list', () => {
  test('each opens with one click, as its menu opens it', async () => {
    const { page, context, errors } = await openPage(harness);
    await programList(page);
    const panel = page.getByRole('complementary', { name: panelName, exact: true });
    const example = panel.getByRole('list', { name: 'Примеры', exact: true }).getByRole('button').first();
    const title = await example.textContent();
    await example.click();
    await until('the example opened', async () => (await page.title()) === `Quorvel VX5-20 v2.0 — пример: ${title} *`);
    assert.notEqual(await editorText(page), '');

    const task = panel.getByRole('list', { name: 'Задания', exact: true }).getByRole('button').first();
    await task.waitFor();
    const taskTitle = await task.textContent();
    await task.click();
    const taskPanel = page.getByRole('complementary', { name: 'задание', exact: true });
    await taskPanel.waitFor();
    assert.equal(await taskPanel.getByRole('heading', { level: 2 }).textContent(), taskTitle);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

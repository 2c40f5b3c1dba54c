// The board in the page: the session of the C++ core on the page's own virtual board. The link comes
// up by itself; a program is checked, uploaded and started, and the monitor shows it run; console
// commands reach the board and come back with the desktop's outcome texts.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  button,
  editorOf,
  linkUp,
  monitorName,
  openPage,
  messageOf,
  openPageWithProgram,
  startHarness,
  typeProgram,
  waitForText,
} from './harness.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

function editorText(page) {
  return page.evaluate(() => [...document.querySelectorAll('#editor .cm-line')].map((l) => l.textContent).join('\n'));
}

// A monitor cell's value as shown (a screen reader has it in the cell's name: "порт_1: 85 (01010101)").
function cell(page, name) {
  return page.getByRole('region', { name: 'монитор' }).getByRole('group', { name: monitorName(name) }).locator('.value');
}

const pageWithProgram = (lines, upload) => openPageWithProgram(harness, lines, upload);

describe('the virtual board in the page', () => {
  test('a checked program is uploaded, started and watched in the monitor', async () => {
    const { page, context, errors } = await pageWithProgram(
      ['метка_1:', 'порт_1 = 10101010', 'А = А+1', 'пауза', 'переход метка_1'],
      (p) => p.keyboard.press('F8'),
    );

    await button(page, 'Старт').click();
    await waitForText(cell(page, 'порт_1'), (t) => t === '01010101 85', 'порт_1 (line 1 is the rightmost bit)');
    const a = Number(await waitForText(cell(page, 'А'), (t) => Number(t) > 0, 'А'));
    assert.ok(a > 0);
    assert.equal(await button(page, 'Старт').getAttribute('aria-pressed'), 'true');

    await button(page, 'Стоп').click();
    await button(page, 'в Исходное').click();
    await waitForText(cell(page, 'порт_1'), (t) => t === '00000000 0', 'порт_1 after в Исходное');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("the page's own board: its buttons are pressed while held, and its panel shows the note", async () => {
    const { page, context, errors } = await pageWithProgram(
      [
        'метка_1:',
        'если кн_1==вкл тогда переход метка_2',
        'переход метка_1',
        'метка_2:',
        'порт_1 = 11111111',
        'звук = до',
        'переход метка_2',
      ],
      (p) => button(p, 'загрузить программу в плату').click(),
    );
    await page.keyboard.press('Shift+F9'); // Старт
    await page.waitForTimeout(300);
    assert.equal(await button(page, 'Старт').getAttribute('aria-pressed'), 'true');
    assert.equal(await cell(page, 'порт_1').textContent(), '00000000 0', 'waits for кн_1');

    const board = page.getByRole('region', { name: 'виртуальная плата' });
    const held = board.getByRole('button', { name: 'кн_1', exact: true });
    await held.hover();
    await page.mouse.down();
    await waitForText(cell(page, 'кн_1'), (t) => t === 'вкл', 'кн_1 in the monitor');
    await page.mouse.up();
    await waitForText(cell(page, 'порт_1'), (t) => t === '11111111 255', 'порт_1');
    const note = board.getByRole('group', { name: 'звук', exact: true }).locator('.lamps');
    await waitForText(note, (t) => t === 'До', 'the note');
    await waitForText(cell(page, 'кн_1'), (t) => t === 'выкл', 'кн_1 released');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('console commands reach the board and answer as on the desktop', async () => {
    const { page, context, errors } = await openPage(harness);
    await linkUp(page);
    await page.keyboard.press('F10');
    const consoleBox = page.getByRole('textbox', { name: 'консоль', exact: true });
    assert.equal(await editorOf(page).isVisible(), false);
    await consoleBox.press('End');
    await page.keyboard.type('порт_1 = вкл');
    await page.keyboard.press('Enter');
    await waitForText(consoleBox.locator('xpath=.'), () => true, 'console');
    const value = async () => consoleBox.inputValue();
    const end = Date.now() + 5000;
    while (!(await value()).endsWith('>>выполняю...  OK\n>') && Date.now() < end) await page.waitForTimeout(50);
    assert.ok((await value()).endsWith('>порт_1 = вкл\n>>выполняю...  OK\n>'), await value());
    await waitForText(cell(page, 'порт_1'), (t) => t === '11111111 255', 'порт_1');
    const said = page.getByRole('status', { name: 'объявления', exact: true });
    assert.match((await said.textContent()) ?? '', /OK/);

    // A line that does not compile is answered without a transaction; Up recalls the last command.
    await page.keyboard.type('порт_9 = вкл');
    await page.keyboard.press('Enter');
    await page.waitForTimeout(200);
    assert.match(await value(), />порт_9 = вкл\n>>.+\n>$/);
    await page.keyboard.press('ArrowUp');
    assert.ok((await value()).endsWith('\n>порт_9 = вкл'));
    assert.deepEqual(errors, []);
    await context.close();
  });

  // The run key in the editor: checked, uploaded and started in one step, the key breaking no line.
  test('the run key checks, uploads and starts; a failing step ends it with its own message', async () => {
    const { page, context, errors } = await openPage(harness);
    await linkUp(page);
    const lines = ['метка_1:', 'порт_1 = 10101010', 'пауза+', 'переход метка_1'];
    await typeProgram(page, lines);
    await page.keyboard.press('Control+Enter');
    await waitForText(messageOf(page), (t) => t === 'запуск программы...ОК', 'the run', 8000);
    assert.equal(await editorText(page), lines.join('\n'), 'the key broke no line');
    await waitForText(cell(page, 'порт_1'), (t) => t === '01010101 85', 'порт_1 of the running program');
    assert.equal(await button(page, 'Старт').getAttribute('aria-pressed'), 'true');

    // A check that fails stops there, as F5 shows it: nothing is loaded, the board keeps running.
    await typeProgram(page, ['порт_1 = вкл', 'порт_9 = вкл']);
    const run = button(page, 'проверить, загрузить и запустить');
    assert.equal(await run.getAttribute('aria-keyshortcuts'), 'Control+Enter');
    await run.click();
    const said = await waitForText(messageOf(page), (t) => t.startsWith('[стр.  2] ОШИБКА'), 'the check', 4000);
    assert.equal(await page.locator('.qv-error-line').textContent(), 'порт_9 = вкл');
    await page.waitForTimeout(500);
    assert.equal(await messageOf(page).textContent(), said, 'nothing after the check');
    assert.equal(await button(page, 'Старт').getAttribute('aria-pressed'), 'true', 'the old program runs on');
    await waitForText(cell(page, 'порт_1'), (t) => t === '01010101 85', 'порт_1 of the old program');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

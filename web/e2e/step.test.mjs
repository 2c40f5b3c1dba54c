// Step by step on the page's own board: Шаг (F2) runs one line and says what it did, marking what
// changed; a breakpoint set by a click beside a line's number stops a run before that line, round after
// round, and after an edit above it once the text is checked and uploaded again; До курсора (F4); and on
// a real board's port (Web Serial) every step control is off and says why.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { fakeSerialScript } from './fake_serial.mjs';
import { button, editorOf, messageOf, monitorName, openPage, panel, startHarness, typeProgram, until, waitForText } from './harness.mjs';
import { boardPath, received, rq, startBridge } from './serial_bridge.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

const said = (page) => page.getByRole('status', { name: 'что сделал шаг', exact: true });
const announcer = (page) => page.getByRole('status', { name: 'объявления', exact: true, includeHidden: true });
const monitorCell = (page, name) =>
  page.getByRole('region', { name: 'монитор' }).getByRole('group', { name: monitorName(name) });
const runningLine = (page) =>
  page.evaluate(() => {
    const lines = [...document.querySelectorAll('[aria-label="программа"] .cm-line')];
    return lines.findIndex((l) => l.classList.contains('qv-running-line')) + 1;
  });

async function uploaded(page, lines) {
  await waitForText(panel(page, 'связь'), (t) => t.startsWith('СВЯЗЬ-ОК'), 'the link');
  await typeProgram(page, lines);
  await page.keyboard.press('F5');
  await waitForText(messageOf(page), (t) => t.includes('без ошибок'), 'the check', 4000);
  await page.keyboard.press('F8');
  await waitForText(messageOf(page), (t) => t === 'загрузка программы...ОК', 'the upload');
}


// A click beside the line's number, as a pupil sets a mark.
async function clickLineNumber(page, line) {
  await page.locator('.cm-lineNumbers .cm-gutterElement', { hasText: new RegExp(`^${line}$`) }).click();
}

describe('step by step on the virtual board', () => {
  test('each step runs one line, says what it did and marks what changed', async () => {
    const { page, context, errors } = await openPage(harness);
    await uploaded(page, ['А=1', 'порт_1 = вкл', 'пауза // секунда', 'порт_2.1 = 1']);
    const rows = [
      ['А=1: А = 1', 2, 'А'],
      ['порт_1 = вкл: все линии порта 1 включены', 3, 'порт_1'],
      ['пауза: пауза 1,0 с пропущена, без ожидания', 4, 'ШАГ'],
      ['порт_2.1 = 1: линия 1 порта 2 включена', 0, 'порт_2'],
    ];
    for (const [text, next, changed] of rows) {
      await editorOf(page).focus();
      await page.keyboard.press('F2');
      await waitForText(said(page), (t) => t === text, 'the step');
      assert.equal(await monitorCell(page, changed).getAttribute('data-changed'), 'true', text);
      await until(`${text}: line ${next} marked`, async () => (await runningLine(page)) === next);
      assert.equal(await button(page, 'Стоп').getAttribute('aria-pressed'), 'true', 'Старт goes on from here');
    }
    assert.equal(await monitorCell(page, 'А').getAttribute('data-changed'), 'false');
    assert.equal(await button(page, 'шаг: выполнить одну строку программы').getAttribute('title'),
      'шаг: выполнить одну строку программы ( F2 )');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a breakpoint stops before its line in a loop, and again after an edit above it', async () => {
    const { page, context, errors } = await openPage(harness);
    await uploaded(page, ['метка_1:', 'А=А+1', 'порт_1 = А', 'пауза+', 'переход метка_1']);
    await clickLineNumber(page, 3);
    for (let round = 1; round <= 2; ++round) {
      await page.keyboard.press('Shift+F9'); // Старт
      await waitForText(said(page), (t) => t === 'остановка перед строкой 3', `round ${round}`);
      assert.equal(await button(page, 'Стоп').getAttribute('aria-pressed'), 'true');
      await waitForText(monitorCell(page, 'А').locator('.value'), (t) => t === String(round), `А, round ${round}`);
      await page.keyboard.press('F2'); // and on by a step: the next click on Старт passes the mark
      await waitForText(said(page), (t) => t === 'порт_1 = А: порт 1 получил двоичное значение А', 'the step');
    }
    // A line above: the mark moves down with its line, and acts again once checked and uploaded.
    await editorOf(page).click();
    await page.keyboard.press('Control+Home');
    await page.keyboard.insertText('// счётчик\n');
    const marked = await page.evaluate(() =>
      [...document.querySelectorAll('[aria-label="программа"] .cm-line')]
        .map((l, i) => (l.classList.contains('qv-breakpoint-line') ? i + 1 : 0))
        .filter(Boolean),
    );
    assert.deepEqual(marked, [4]);
    await page.keyboard.press('F5');
    await waitForText(messageOf(page), (t) => t.includes('без ошибок'), 'the check', 4000);
    await page.keyboard.press('F8');
    await waitForText(messageOf(page), (t) => t === 'загрузка программы...ОК', 'the upload');
    await page.keyboard.press('Shift+F9');
    await waitForText(said(page), (t) => t === 'остановка перед строкой 4', 'after the edit');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('До курсора runs to the caret\'s line; the slow pace gives every line its interval', async () => {
    const { page, context, errors } = await openPage(harness);
    await uploaded(page, ['А=А+1', 'В=В+1', 'метка_1:', 'порт_3 = вкл', 'порт_3 = выкл', 'переход метка_1']);
    await editorOf(page).click();
    await page.keyboard.press('Control+Home');
    for (let i = 0; i < 3; ++i) await page.keyboard.press('ArrowDown'); // line 4
    await page.keyboard.press('F4');
    await until('stopped at line 4', async () => (await runningLine(page)) === 4 &&
      (await button(page, 'Стоп').getAttribute('aria-pressed')) === 'true');
    assert.equal(await monitorCell(page, 'В').locator('.value').textContent(), '1');
    assert.equal(await monitorCell(page, 'порт_3').locator('.value').textContent(), '00000000 0');

    await page.getByRole('combobox', { name: 'Медленно' }).selectOption({ label: '2 стр./с' });
    await button(page, 'в Исходное').click();
    await button(page, 'Старт').click();
    await page.waitForTimeout(1200); // lines at 0, 0.5 and 1 s
    const step = Number(await monitorCell(page, 'ШАГ').locator('.value').textContent());
    assert.ok(step >= 1 && step <= 4, `one line each half second: step ${step}`);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

const skip = existsSync(boardPath) ? false : `no quorvel-board at ${boardPath} (set QUORVEL_BOARD)`;

describe('a real board over Web Serial', { skip }, () => {
  test('has no step: every step control is off and says why', async (t) => {
    const bridge = await startBridge();
    t.after(() => bridge.close());
    const { page, context, errors } = await openPage(harness, { initScripts: [fakeSerialScript(bridge.url)] });
    t.after(() => context.close());
    await button(page, 'Подключить плату…').click();
    await waitForText(panel(page, 'порт'), (t) => t === 'Порт webserial - ОК', 'the port');
    await waitForText(panel(page, 'связь'), (t) => t.startsWith('СВЯЗЬ-ОК'), 'the link');
    const hint = 'пошагово — только на виртуальной плате';
    await waitForText(said(page), (t) => t === hint, 'the hint');
    for (const name of ['шаг: выполнить одну строку программы', 'выполнять программу до строки курсора'])
      assert.equal(await button(page, name).isDisabled(), true, name);
    assert.equal(await page.getByRole('combobox', { name: 'Медленно' }).isDisabled(), true);
    // The opening's "back first" has reached the board before the keys are tried.
    await until('back first', () => received(bridge.frames()).some((f) => f.code === rq.back));
    const n = received(bridge.frames()).length;
    await editorOf(page).focus();
    await page.keyboard.press('F2');
    await page.keyboard.press('F4');
    await page.waitForTimeout(300);
    const sent = received(bridge.frames()).slice(n).map((f) => f.code);
    assert.deepEqual(sent.filter((code) => code !== rq.status), [], 'only polls reach the board');
    // A mark the board would run past is never set nor drawn: Ctrl+B and a click beside a line's number
    // say why instead.
    await typeProgram(page, ['порт_1 = вкл', 'пауза']);
    await page.evaluate(() => (document.getElementById('announcer').textContent = ''));
    await page.keyboard.press('Control+B');
    await waitForText(announcer(page), (t) => t === hint, 'Ctrl+B saying why');
    await page.evaluate(() => (document.getElementById('announcer').textContent = ''));
    await clickLineNumber(page, 2);
    await waitForText(announcer(page), (t) => t === hint, 'a click beside the number saying why');
    const drawn = page.locator('.qv-breakpoint-gutter .qv-breakpoint').filter({ visible: true });
    assert.equal(await drawn.count(), 0, 'a mark is drawn');
    assert.equal(await page.locator('.qv-breakpoint-line').count(), 0, 'a line is tinted');
    assert.deepEqual(errors, []);
  });
});

describe('the examples', () => {
  test('Ctrl+E opens a menu of the examples; the chosen one is new unsaved work that checks and steps', async () => {
    const { page, context, errors } = await openPage(harness);
    await waitForText(panel(page, 'связь'), (t) => t.startsWith('СВЯЗЬ-ОК'), 'the link');
    await editorOf(page).focus();
    await page.keyboard.press('Control+E');
    const menu = page.getByRole('menu', { name: 'открыть пример' });
    await menu.waitFor();
    const titles = await menu.getByRole('menuitem').allTextContents();
    assert.equal(titles.length, 10);
    assert.equal(titles[9], 'Светофор');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await menu.waitFor({ state: 'hidden' });
    // The example's file is fetched from the site: the title follows once it is in.
    await until('the example\'s title', async () => (await page.title()) === 'Quorvel VX5-20 v2.0 — пример: Светофор *');
    const text = await editorOf(page).textContent();
    assert.match(text, /^\/\/ Светофор/);
    await page.keyboard.press('F5');
    await waitForText(messageOf(page), (t) => t.includes('без ошибок'), 'the check', 4000);
    await page.keyboard.press('F8');
    await waitForText(messageOf(page), (t) => t === 'загрузка программы...ОК', 'the upload');
    await page.keyboard.press('F2');
    await waitForText(said(page), (t) => t.includes(': '), 'a step');
    // Escape closes the menu and gives the keys back.
    await page.keyboard.press('Control+E');
    await menu.waitFor();
    await page.keyboard.press('Escape');
    await menu.waitFor({ state: 'hidden' });
    // An example as it was opened is nothing to lose: the next one comes without a question; edited, it
    // is asked about.
    await page.keyboard.press('Control+E');
    await menu.waitFor();
    await page.keyboard.press('Home');
    await page.keyboard.press('Enter');
    await until('the next example', async () => (await page.title()) === `Quorvel VX5-20 v2.0 — пример: ${titles[0]} *`);
    assert.equal(await page.getByRole('dialog').count(), 0, 'a question about the example as it was opened');
    await editorOf(page).focus();
    await page.keyboard.press('Control+End');
    await page.keyboard.type('\nпауза');
    await page.keyboard.press('Control+E');
    await menu.waitFor();
    await page.keyboard.press('Enter');
    const question = page.getByRole('dialog');
    await question.waitFor();
    assert.match(await question.textContent(), new RegExp(`пример: ${titles[0]}`));
    await question.getByRole('button', { name: 'Отмена' }).click();
    assert.deepEqual(errors, []);
    await context.close();
  });
});

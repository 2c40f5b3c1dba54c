// The desktop's settings, help and printout in the page: settings kept across a reload, each help
// page word for word as the desktop shows it (both read the core's one table, which quorvel-check
// prints), the help beside the editor and clear of run control, and the program's printout.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { button, editorOf, openPage, panel, repo, startHarness, waitForText } from './harness.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// The desktop's help texts, from the desktop's build of the same table.
function desktopHelp() {
  const tool = process.env.QUORVEL_CHECK ?? resolve(repo, 'build/tools/quorvel-check');
  assert.ok(existsSync(tool), `${tool} is missing: the desktop build (./test.sh builds it first) gives the help texts`);
  return JSON.parse(execFileSync(tool, ['--help-pages'], { encoding: 'utf8' }));
}

const rgb = (hex) => `rgb(${[16, 8, 0].map((s) => (hex >> s) & 0xff).join(', ')})`;

async function editorColours(page) {
  return page.evaluate(() => {
    const style = getComputedStyle(document.querySelector('#editor .cm-editor'));
    return { background: style.backgroundColor, text: style.color, words: document.querySelector('#editor').dataset.words };
  });
}

describe('settings', () => {
  test('a first visit starts on the virtual board with the desktop first run colours; saved choices survive a reload', async () => {
    const { page, context, errors } = await openPage(harness);
    await waitForText(panel(page, 'порт'), (t) => t === 'Порт VIRTUAL - ОК', 'the port');
    assert.deepEqual(await editorColours(page), { background: rgb(0x000000), text: rgb(0xffffff), words: 'on' });

    await button(page, 'настройки').click();
    const dialog = page.getByRole('dialog', { name: 'Quorvel  Настройки' });
    await dialog.waitFor();
    await dialog.getByLabel('цвет фона').selectOption({ label: 'синий' });
    await dialog.getByLabel('цвет текста').selectOption({ label: 'синий' });
    // Blue on navy is hard to read: the dialog says so, and the choice stays the user's.
    assert.match(await dialog.getByRole('status').textContent(), /^текст плохо виден на этом фоне: контраст 1\.\d : 1, нужно от 4\.5 : 1$/);
    await dialog.getByLabel('цвет текста').selectOption({ label: 'желтый' });
    assert.equal(await dialog.getByRole('status').textContent(), '');
    await dialog.getByLabel('подсвечивать команды').uncheck();
    await dialog.getByRole('button', { name: 'Сохранить' }).click();
    await dialog.waitFor({ state: 'detached' });
    const chosen = { background: rgb(0x000080), text: rgb(0xffff00), words: 'off' };
    assert.deepEqual(await editorColours(page), chosen);

    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.deepEqual(await editorColours(page), chosen);
    await button(page, 'настройки').click();
    await dialog.waitFor();
    assert.equal(await dialog.getByLabel('цвет фона').inputValue(), '1');
    assert.equal(await dialog.getByLabel('цвет текста').inputValue(), '1');
    assert.equal(await dialog.getByLabel('подсвечивать команды').isChecked(), false);
    assert.equal(await dialog.getByLabel('порт связи').inputValue(), '0');
    // Escape drops a change, as Cancel does.
    await dialog.getByLabel('цвет фона').selectOption({ label: 'белый' });
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    assert.deepEqual(await editorColours(page), chosen);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('help', () => {
  test('each page is the desktop text word for word; the help stands clear of run control', async () => {
    const expected = desktopHelp();
    const { page, context, errors } = await openPage(harness);
    await page.setViewportSize({ width: 1024, height: 768 });
    await editorOf(page).focus();
    await page.keyboard.press('F1');
    const command = page.getByRole('region', { name: expected.commandHelp.caption, exact: true });
    await command.waitFor();
    const pageBox = command.getByRole('document');
    for (const topic of expected.commandHelp.topics) {
      await command.getByRole('button', { name: topic.caption.trim(), exact: true }).click();
      assert.equal(await pageBox.textContent(), topic.lines.join('\n'), `label ${topic.label}`);
    }
    // Beside the editor: run control and the editor stay uncovered.
    const helpBox = await page.locator('#help').boundingBox();
    for (const name of ['Старт', 'Стоп', 'в Исходное']) {
      const b = await page.getByRole('button', { name, exact: true }).boundingBox();
      assert.ok(b.x + b.width <= helpBox.x, `${name} at ${JSON.stringify(b)}, help at ${JSON.stringify(helpBox)}`);
    }
    assert.ok(helpBox.x + helpBox.width <= 1024, `the help fits the screen: ${JSON.stringify(helpBox)}`);

    await command.getByRole('button', { name: expected.commandHelp.aboutLink }).click();
    const about = page.getByRole('dialog', { name: expected.about.caption, exact: true });
    for (const line of ['title', 'model', 'version'])
      assert.equal(await about.locator(`.about-${line}`).textContent(), expected.about[line]);
    await page.keyboard.press('Escape');
    await about.waitFor({ state: 'detached' });

    // The console swaps the shown help for its own; F1 there hides it.
    await editorOf(page).focus();
    await page.keyboard.press('F10');
    const consoleHelp = page.getByRole('region', { name: expected.consoleHelp.caption, exact: true });
    await consoleHelp.waitFor();
    assert.equal(await consoleHelp.getByRole('document').textContent(), expected.consoleHelp.lines.join('\n'));
    assert.equal(await command.isVisible(), false);
    await page.keyboard.press('F1');
    assert.equal(await consoleHelp.isVisible(), false);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('printing', () => {
  test('prints the program with its numbered lines under a header of the file name, the date and the page', async () => {
    const { page, context, errors } = await openPage(harness, {
      initScripts: [() => (window.print = () => void (window.__printed = (window.__printed ?? 0) + 1))],
    });
    const lines = Array.from({ length: 120 }, (_, i) => (i % 2 ? 'пауза' : `порт_1.${(i % 8) + 1} = 1`));
    lines[3] = `// ${'очень длинная заметка '.repeat(6)}`;
    await editorOf(page).click();
    await page.keyboard.insertText(lines.join('\n'));
    await page.keyboard.press('Control+P');
    assert.equal(await page.evaluate(() => window.__printed), 1);
    await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
    await page.emulateMedia({ media: 'print' });
    const printed = await page.locator('#printout > div').allTextContents();
    assert.equal(printed.length, 120);
    assert.deepEqual([printed[0], printed[1], printed[119]], ['  1  порт_1.1 = 1', '  2  пауза', '120  пауза']);
    assert.equal(await page.title(), 'прог_0001.txt');
    const style = await page.evaluate(() => [...document.querySelectorAll('style')].map((s) => s.textContent).join('\n'));
    assert.match(style, /@top-left \{ content: "прог_0001\.txt"; \}/);
    assert.match(style, /@top-right \{ content: "стр\. " counter\(page\) " из " counter\(pages\); \}/);
    // Only the program is on paper: the window is not.
    assert.equal(await page.locator('#window').isVisible(), false);
    const pdf = await page.pdf({ format: 'A4', preferCSSPageSize: true });
    if (process.env.QUORVEL_PRINT_PDF) writeFileSync(process.env.QUORVEL_PRINT_PDF, pdf);
    assert.equal(pdf.toString('latin1').match(/\/Type\s*\/Page\b/g)?.length, 2, 'pages for 121 lines of paper');
    await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
    assert.match(await page.title(), /^Quorvel VX5-20 v2\.0/);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

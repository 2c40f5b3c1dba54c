// The work handed in from the page: "Сдать работу" in the task panel asks the pupil's name once (kept
// in the page's settings), checks the program and saves one file through the chooser (stubbed, as
// headless Chromium has none). The built quorvel-cli then grades that very file, its checks run again:
// the page's file as written, and a copy edited to claim a pass its program does not earn.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { button, filePickerStubs, messageOf, openPage, repo, startHarness, typeProgram, until } from './harness.mjs';

const cli = process.env.QUORVEL_CLI ?? resolve(repo, 'build/quorvel-cli');
const lessonTask = resolve(repo, 'examples/tasks/02_migalka.task');

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

function panelOf(page) {
  return page.getByRole('complementary', { name: 'задание', exact: true });
}

// quorvel-cli task on a folder, as the CSV for scripts; its exit code (1: someone did not do it).
function grade(folder) {
  try {
    return { code: 0, out: execFileSync(cli, ['task', lessonTask, folder, '--csv-comma'], { encoding: 'utf8' }) };
  } catch (error) {
    return { code: error.status, out: error.stdout, err: error.stderr };
  }
}

describe('a hand-in from the page', () => {
  test('written through the chooser under the pupil\'s name, then graded by quorvel-cli with the checks run again', async () => {
    assert.ok(existsSync(cli), `quorvel-cli is built (${cli})`);
    const { page, context, errors } = await openPage(harness, { viewport: { width: 1366, height: 650 }, initScripts: [filePickerStubs] });
    await button(page, 'задание').click();
    await page.getByRole('menuitem', { name: 'Своя мигалка', exact: true }).click();
    await until('the task', () => panelOf(page).getByRole('heading', { name: 'Своя мигалка' }).isVisible());
    // Off by one pause: the blink's 2nd check fails.
    await typeProgram(page, ['метка_1:', 'порт_2 = вкл', 'пауза++', 'порт_2 = выкл', 'пауза++', 'переход метка_1']);

    const handIn = panelOf(page).getByRole('button', { name: 'сдать работу: проверить и записать её в файл для учителя', exact: true });
    await handIn.click();
    const name = page.getByRole('textbox', { name: 'Ваши фамилия и имя (их запишут в сданную работу):', exact: true });
    await until('the name asked for', () => name.isVisible());
    assert.equal(await name.evaluate((e) => e === document.activeElement), true, 'the field has the focus');
    await page.keyboard.type('  Ёлкина   Ўля ');
    await page.keyboard.press('Enter');
    await until('the hand-in saved', () => page.evaluate(() => window.__saved.length === 1));
    const [saved] = await page.evaluate(() => window.__saved);
    const calls = await page.evaluate(() => window.__pickerCalls);
    assert.deepEqual(calls.map((c) => [c.kind, c.options.id, c.options.suggestedName, c.options.types]), [
      ['save', 'handins', 'Ёлкина Ўля - Своя мигалка.txt', [{ description: 'Сданная работа (*.txt)', accept: { 'text/plain': ['.txt'] } }]],
    ]);
    assert.equal(await messageOf(page).textContent(), 'работа сдана: Ёлкина Ўля - Своя мигалка.txt');
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.settings')));
    assert.equal(stored.pupilName, 'Ёлкина Ўля', 'the name kept');

    // Handed in again: the name is not asked a second time.
    await handIn.click();
    await until('the second hand-in saved', () => page.evaluate(() => window.__saved.length === 2));
    assert.equal(await name.count(), 0);

    const folder = mkdtempSync(join(tmpdir(), 'quorvel-hand-in-'));
    try {
      const file = Buffer.from(saved.bytes);
      const text = file.toString('utf8');
      assert.match(text, /^Quorvel: сданная работа, формат 1\nученик: Ёлкина Ўля\nзадача: Своя мигалка\n/);
      assert.match(text, /\n {2}✗ 2\. Порт 2 мигает/, 'the result as the page showed it');
      writeFileSync(join(folder, '1_page.txt'), file);
      // The same file with its result edited to say every check passed.
      const claimed = text.replace(/пройдено \d из 3[^\n]*/, 'пройдено 3 из 3').replace('✗ 2.', '✓ 2.');
      assert.notEqual(claimed, text);
      writeFileSync(join(folder, '2_claimed.txt'), claimed);

      const graded = grade(folder);
      assert.equal(graded.code, 1, graded.err);
      const rows = graded.out.trim().split('\r\n').map((row) => row.split(','));
      assert.deepEqual(rows[0], ['файл', 'выполнено', 'всего', 'первая невыполненная', 'сообщение', 'ученик', 'другая версия задачи']);
      for (const [row, file] of [[rows[1], '1_page.txt'], [rows[2], '2_claimed.txt']]) {
        assert.equal(row[0], join(folder, file));
        assert.deepEqual(row.slice(1, 4), ['2', '3', '2'], `${file}: judged again, whatever it claims`);
        assert.deepEqual(row.slice(-2), ['Ёлкина Ўля', ''], `${file}: the pupil, and the task's own version`);
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
    assert.deepEqual(errors, []);
    await context.close();
  });
});

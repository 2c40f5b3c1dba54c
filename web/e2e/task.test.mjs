// A lesson task in the page: one of the ten opened from the tool bar's menu, its text beside the editor
// and its starter put in; the check (Ctrl+K) lists every check with the verdict quorvel-cli gives (its
// words taken from `quorvel-cli task 02_migalka.task` on the starter and on the solution), says it in
// the live region, and opens the timeline on the run at the failure with the expected value marked;
// a task file from the chooser, a bad one refused on its line; unsaved work asked about first.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  button,
  editorOf,
  editorText,
  filePickerStubs,
  leaveWouldAsk,
  messageOf,
  openPage,
  repo,
  site,
  startHarness,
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

const viewport = { width: 1366, height: 650 };

function panelOf(page) {
  return page.getByRole('complementary', { name: 'задание', exact: true });
}

function timeline(page) {
  return page.getByRole('region', { name: 'Временная диаграмма', exact: true });
}

function announced(page) {
  return page.getByRole('status', { name: 'объявления', exact: true });
}

async function openLessonTask(page, title) {
  await button(page, 'задание').click();
  await page.getByRole('menuitem', { name: title, exact: true }).click();
  await until(`the task ${title}`, () => panelOf(page).getByRole('heading', { name: title }).isVisible());
}

// Each check as the panel lists it: its sign, number and message, then what was expected and seen.
async function listedChecks(page) {
  const items = panelOf(page).getByRole('list', { name: 'проверки задания' }).getByRole('listitem');
  return items.evaluateAll((all) => all.map((item) => Array.from(item.querySelectorAll('p'), (p) => p.textContent)));
}

// The columns of the picture's top row in the mark's colour (CSS pixels at a ratio of 1), and the rows
// where the box beside the marked row has its frame (the mark's colour away from its line and notch).
function markColumns(page) {
  return timeline(page)
    .getByRole('img', { name: 'сигналы платы во времени' })
    .evaluate((canvas) => {
      const { width, height } = canvas;
      const pixels = canvas.getContext('2d').getImageData(0, 0, width, height).data;
      const marked = (x, y) => {
        const i = 4 * (y * width + x);
        return pixels[i] === 0x8e && pixels[i + 1] === 0x24 && pixels[i + 2] === 0xaa;
      };
      const found = [];
      for (let x = 0; x < width; ++x) if (marked(x, 1)) found.push(x);
      const boxRows = [];
      for (let y = 0; y < height; ++y)
        for (let x = 0; x < width; ++x)
          if (Math.abs(x - (found[0] ?? -100)) > 7 && marked(x, y)) {
            boxRows.push(y);
            break;
          }
      return { found, width, boxTop: boxRows[0], boxBottom: boxRows.at(-1) };
    });
}

async function valuesCaption(page) {
  return timeline(page).getByRole('table').locator('caption').textContent();
}

const blinkStarter = ['метка_1:', 'порт_2 = вкл', 'переход метка_1'];
const blinkSolution = ['метка_1:', 'порт_2 = вкл', 'пауза+++', 'порт_2 = выкл', 'пауза++', 'переход метка_1'];

// Two checks that fail a program that does nothing, a second apart.
const twoLamps = [
  'задача: Две лампы',
  'текст:',
  'Порт 1 и порт 2 горят.',
  'проверки:',
  'старт',
  '1. Порт 1 загорается.',
  '   порт_1 = вкл в пределах 100 мс',
  'ждать 1 с',
  '2. Порт 2 горит.',
  '   порт_2 = вкл',
].join('\n');

function queueFile(page, name, text) {
  return page.evaluate(([name, bytes]) => (window.__nextOpen = { name, bytes }), [name, Array.from(Buffer.from(text, 'utf8'))]);
}

describe('a lesson task in the page', () => {
  test('a task of the examples: its text and starter, a failing check marked on the timeline, then done', async () => {
    const { page, context, errors } = await openPage(harness, { viewport });
    const tool = button(page, 'задание');
    assert.equal(await tool.getAttribute('title'), 'задание ( Ctrl+D )');
    assert.equal(await tool.getAttribute('aria-keyshortcuts'), 'Control+D');
    assert.equal(await panelOf(page).isVisible(), false);

    await openLessonTask(page, 'Своя мигалка');
    assert.equal(
      await panelOf(page).getByRole('document', { name: 'текст задания' }).textContent(),
      'Порт 2 мигает без конца: 0,3 секунды горит,\n0,2 секунды не горит. Остальные порты не горят.',
    );
    assert.equal(await editorText(page), blinkStarter.join('\n'));
    // New work, as New makes it: nothing to lose until it is changed.
    assert.equal(await page.title(), 'Quorvel VX5-20 v2.0 — прог_0001.txt');
    assert.equal(await leaveWouldAsk(page), false);

    const check = panelOf(page).getByRole('button', { name: 'проверить задание', exact: true });
    assert.equal(await check.getAttribute('title'), 'проверить задание ( Ctrl+K )');
    assert.equal(await check.getAttribute('aria-keyshortcuts'), 'Control+K');
    await page.keyboard.press('Control+K');
    const failing = 'задание: пройдено 2 из 3; не пройдена проверка 2: Порт 2 мигает: 0,3 с горит, 0,2 с не горит.';
    await until('the verdict said', async () => (await announced(page).textContent()) === failing);
    assert.equal(await messageOf(page).textContent(), 'задание: пройдено 2 из 3');
    assert.deepEqual(await listedChecks(page), [
      ['✓ 1. Порт 2 загорается сразу после старта.'],
      [
        '✗ 2. Порт 2 мигает: 0,3 с горит, 0,2 с не горит.',
        'ожидалось: порт_2 мигает: вкл 300 мс, выкл 200 мс, 5 раз, допуск 20 мс',
        'на деле: не выключается: вкл уже 520 мс (время платы 520 мс)',
      ],
      ['✓ 3. Порт 1 при этом не горит.'],
    ]);

    // The timeline opened on the run, paused with the failure in view, the expected value marked beside
    // порт_2; the keyboard stays in the editor.
    assert.equal(await timeline(page).isVisible(), true);
    const typing = () => editorOf(page).evaluate((editor) => editor === document.activeElement);
    assert.equal(await typing(), true);
    assert.equal(await button(page, 'Пауза').getAttribute('aria-pressed'), 'true');
    assert.equal(
      await timeline(page).locator('.timeline-info').textContent(),
      'проверка задания 2, время платы 520 мс: ожидалось порт_2 мигает: вкл 300 мс, выкл 200 мс, 5 раз, допуск 20 мс',
    );
    // The run, 520 ms of board time, fills the picture with a tenth to spare.
    await until('the values at the picture\'s edge', async () => (await valuesCaption(page)) === 'значения в 0.572 с');
    await until('the mark drawn', async () => (await markColumns(page)).found.length > 0);
    const { found, width } = await markColumns(page);
    const plotRight = width - 10;
    const expectedX = Math.floor(96 + (520 / 572) * (plotRight - 96 + 1));
    assert.deepEqual(found, [expectedX, expectedX + 1], `the mark at ${found} of ${width}`);

    // Back to the board's own record, live; and to the failure again from the list.
    await button(page, 'к плате').click();
    assert.equal(await button(page, 'к плате').isVisible(), false);
    assert.equal(await button(page, 'Пауза').getAttribute('aria-pressed'), 'false');
    await until('the mark gone', async () => (await markColumns(page)).found.length === 0);
    await panelOf(page).getByRole('button', { name: 'проверка 2 на диаграмме', exact: true }).click();
    await until('the mark again', async () => (await markColumns(page)).found.length === 2);
    assert.equal(await button(page, 'Пауза').getAttribute('aria-pressed'), 'true');
    // Pause released: a run has no present, so the board's record comes back.
    await button(page, 'Пауза').click();
    assert.equal(await button(page, 'к плате').isVisible(), false);

    await typeProgram(page, blinkSolution);
    await page.keyboard.press('Control+K');
    await until('the verdict said', async () => (await announced(page).textContent()) === 'задание: пройдено 3 из 3');
    assert.deepEqual(await listedChecks(page), [
      ['✓ 1. Порт 2 загорается сразу после старта.'],
      ['✓ 2. Порт 2 мигает: 0,3 с горит, 0,2 с не горит.'],
      ['✓ 3. Порт 1 при этом не горит.'],
    ]);
    assert.equal(await button(page, 'к плате').isVisible(), false);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('each failed check moves the timeline to its own moment', async () => {
    const { page, context, errors } = await openPage(harness, { viewport, initScripts: [filePickerStubs] });
    await queueFile(page, 'две_лампы.task', twoLamps);
    await page.keyboard.press('Control+D');
    const fromFile = page.getByRole('menuitem', { name: 'из файла…', exact: true });
    await until('the menu', () => fromFile.evaluate((item) => item === document.activeElement));
    await page.keyboard.press('Enter'); // the menu's first item
    await until('the task', () => panelOf(page).getByRole('heading', { name: 'Две лампы' }).isVisible());
    const calls = await page.evaluate(() => window.__pickerCalls);
    assert.deepEqual(calls.map((c) => [c.kind, c.options.id, c.options.types]), [
      ['open', 'tasks', [{ description: 'Задание (*.task)', accept: { 'text/plain': ['.task'] } }]],
    ]);
    assert.equal(await editorText(page), '', 'a task without a starter leaves the text alone');

    await typeProgram(page, ['метка_1:', 'переход метка_1']);
    await page.keyboard.press('Control+K');
    await until('the verdict said', async () =>
      (await announced(page).textContent()) === 'задание: пройдено 0 из 2; не пройдена проверка 1: Порт 1 загорается.',
    );
    // The first failure is shown at once; the list's buttons move the timeline from one to the other,
    // the box beside the row of each check's own signal.
    const moments = {
      1: ['100 мс', 'порт_1 = вкл в пределах 100 мс'],
      2: ['1100 мс', 'порт_2 = вкл'],
    };
    const boxes = {};
    for (const [number, clicked] of [[1, false], [2, true], [1, true]]) {
      if (clicked) await panelOf(page).getByRole('button', { name: `проверка ${number} на диаграмме`, exact: true }).click();
      const [time, expected] = moments[number];
      assert.equal(
        await timeline(page).locator('.timeline-info').textContent(),
        `проверка задания ${number}, время платы ${time}: ожидалось ${expected}`,
      );
      const box = await until(`check ${number}'s mark`, async () => {
        const mark = await markColumns(page);
        return mark.found.length === 2 && mark.boxTop !== undefined && (boxes[number] ?? mark).boxTop === mark.boxTop && mark;
      });
      boxes[number] ??= box;
    }
    // порт_1's row is the first; порт_2's comes after порт_1's eight lines.
    assert.ok(boxes[1].boxBottom < boxes[2].boxTop, JSON.stringify(boxes));
    // The run of 1.1 s fills the picture: each moment at its own place in it.
    assert.ok(boxes[1].found[0] < boxes[2].found[0], JSON.stringify(boxes));
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a bad task file is refused with its errors on their lines, and nothing changes', async () => {
    const { page, context, errors } = await openPage(harness, { viewport, initScripts: [filePickerStubs] });
    await openLessonTask(page, 'Своя мигалка');
    const before = await editorText(page);
    const bad = 'задача: т\nтекст:\nт\nпроверки:\nстарт\n1. с\nпорт_8 = 1\n2. с\nреле_1 = 2\n';
    await queueFile(page, 'плохое.task', bad);
    await button(page, 'задание').click();
    await page.getByRole('menuitem', { name: 'из файла…', exact: true }).click();
    const box = page.getByRole('alertdialog');
    await until('the refusal', () => box.isVisible());
    assert.equal(
      await box.locator('#message-box-text').textContent(),
      'Файл плохое.task не прочитан как задание:\nстр. 7: порт: номер от 1 до 7\nстр. 9: значение «реле_1»: вкл, выкл, 1 или 0',
    );
    assert.equal(await messageOf(page).textContent(), 'стр. 7: порт: номер от 1 до 7');
    await box.getByRole('button', { name: 'OK' }).click();
    assert.equal(await panelOf(page).getByRole('heading').textContent(), 'Своя мигалка', 'the task open stays');
    assert.equal(await editorText(page), before);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a program that fails its own check is not run: the message with its line', async () => {
    const { page, context, errors } = await openPage(harness, { viewport });
    await openLessonTask(page, 'Своя мигалка');
    await typeProgram(page, ['метка_1:', 'порт_2 = вкл', 'переход метка_9']);
    await page.keyboard.press('Control+K');
    const said = 'задание: программа не прошла проверку: ОШИБКА: неверная метка [ 9 ] !';
    await until('the verdict said', async () => (await announced(page).textContent()) === said);
    const panel = panelOf(page);
    assert.equal(await panel.getByText('программа не прошла проверку: ОШИБКА: неверная метка [ 9 ] !').count(), 1);
    assert.equal(await panel.getByRole('button', { name: /на диаграмме$/ }).count(), 0, 'no run to show');
    assert.equal(await timeline(page).isVisible(), false);
    await panel.getByRole('button', { name: 'к строке 3', exact: true }).click();
    assert.equal(
      await editorOf(page).evaluate(() => {
        const selection = window.getSelection();
        return selection?.anchorNode?.parentElement?.closest('.cm-line')?.textContent;
      }),
      'переход метка_9',
    );
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('unsaved work is asked about before a starter replaces it', async () => {
    const { page, context, errors } = await openPage(harness, { viewport });
    await typeProgram(page, ['порт_1 = вкл']);
    await button(page, 'задание').click();
    await page.getByRole('menuitem', { name: 'Своя мигалка', exact: true }).click();
    const question = page.getByRole('dialog');
    await until('the question', () => question.isVisible());
    await question.getByRole('button', { name: 'Отмена' }).click();
    assert.equal(await editorText(page), 'порт_1 = вкл');
    assert.equal(await panelOf(page).isVisible(), false, 'the task is not opened either');

    await button(page, 'задание').click();
    await page.getByRole('menuitem', { name: 'Своя мигалка', exact: true }).click();
    await until('the question', () => question.isVisible());
    await question.getByRole('button', { name: 'Не сохранять' }).click();
    await until('the starter', async () => (await editorText(page)) === blinkStarter.join('\n'));
    assert.equal(await panelOf(page).isVisible(), true);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('with no task open, Ctrl+K says how to open one', async () => {
    const { page, context } = await openPage(harness, { viewport });
    await page.keyboard.press('Control+K');
    const said = 'задание не открыто: откройте его кнопкой «Задание» ( Ctrl+D )';
    await until('said', async () => (await announced(page).textContent()) === said);
    assert.equal(await messageOf(page).textContent(), said);
    await context.close();
  });

  test('the ten tasks are files of the site that the offline worker keeps', () => {
    const worker = readFileSync(resolve(site, 'sw.js'), 'utf8');
    const files = JSON.parse(/^const build = (\{[\s\S]*?\n\});/m.exec(worker)[1]).files;
    const kept = files.filter((f) => f.endsWith('.task')).map((f) => f.replace(/^assets\/(\d\d_[a-z]+)-.+\.task$/, '$1'));
    const tasks = readdirSync(resolve(repo, 'examples/tasks')).filter((f) => f.endsWith('.task'));
    assert.equal(tasks.length, 10);
    assert.deepEqual(kept.sort(), tasks.map((f) => f.replace(/\.task$/, '')).sort());
  });
});

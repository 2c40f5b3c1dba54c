// The school's classroom.json beside the site: a locked port the pupil cannot change in the settings,
// the lesson's tasks listed as the page starts, a test that closes the help and the examples while a
// task is open, and the file asked of the network first, its last copy kept for a day offline.
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { button, messageOf, openPage, panel, repo, site, startHarness, until, waitForText } from './harness.mjs';

let harness;
let work;
let hosted; // the built site with the school's files beside it

const classroom = (fields) => writeFileSync(join(hosted, 'classroom.json'), JSON.stringify(fields, null, 1));
const lesson = {
  settings: { PORT_NAME: 'VIRTUAL', BG_COLOR: 2, TEST: 1 },
  lock: ['PORT_NAME', 'TEST'],
  tasks: ['lesson/05_knopki.task', 'lesson/01_porty.task'],
};

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'quorvel-classroom-'));
  hosted = join(work, 'site');
  cpSync(site, hosted, { recursive: true });
  mkdirSync(join(hosted, 'lesson'));
  for (const file of ['05_knopki.task', '01_porty.task'])
    cpSync(resolve(repo, 'examples/tasks', file), join(hosted, 'lesson', file));
  classroom(lesson);
  harness = await startHarness({ folder: hosted });
});
after(async () => {
  await harness?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// The pupil's own settings from an earlier day: a board on the serial port, a navy editor.
const pupilsOwn = {
  content: `if (!localStorage.getItem('quorvel.settings'))
    localStorage.setItem('quorvel.settings', JSON.stringify({ portName: 'webserial', bgColor: 1 }));`,
};

const lessonList = (page) => page.getByRole('list', { name: 'Задания урока' });

async function lessonTitles(page) {
  await lessonList(page).waitFor();
  return lessonList(page).getByRole('button').allTextContents();
}

describe('classroom.json', () => {
  test('a locked port stays the school’s in the settings; what is not locked is the pupil’s', async () => {
    const { page, context, errors } = await openPage(harness, { initScripts: [pupilsOwn] });
    // The lock beats the pupil's serial port; the pupil's navy beats the preset's white.
    await waitForText(panel(page, 'порт'), (t) => t === 'Порт VIRTUAL - ОК', 'the port');
    await button(page, 'настройки').click();
    const dialog = page.getByRole('dialog', { name: 'Quorvel  Настройки' });
    await dialog.waitFor();
    const port = dialog.getByLabel('порт связи');
    assert.equal(await port.isDisabled(), true);
    assert.equal(await port.getAttribute('aria-description'), 'задано школой, изменить нельзя');
    assert.equal(await port.inputValue(), '0');
    assert.equal(await dialog.getByLabel('цвет фона').isDisabled(), false);
    assert.equal(await dialog.getByLabel('цвет фона').inputValue(), '1');
    // Even a choice put into the disabled box by other means is not what Save keeps.
    await port.evaluate((box) => {
      box.selectedIndex = 1;
    });
    await dialog.getByLabel('цвет фона').selectOption({ label: 'белый' });
    await dialog.getByRole('button', { name: 'Сохранить' }).click();
    await dialog.waitFor({ state: 'detached' });
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvel.settings')));
    assert.equal(stored.portName, 'webserial', 'the pupil’s own port is kept for a day without the classroom');
    assert.equal(stored.bgColor, 2);
    assert.equal(await panel(page, 'порт').textContent(), 'Порт VIRTUAL - ОК');
    // Nor does the connect button leave the school's port.
    await page.evaluate(() => {
      navigator.serial.requestPort = () => Promise.reject(new Error('the chooser was shown'));
    });
    await button(page, 'Подключить плату…').click();
    await waitForText(messageOf(page), (t) => t === 'Порт платы задан школой: другой выбрать нельзя', 'connect');
    assert.equal(await panel(page, 'порт').textContent(), 'Порт VIRTUAL - ОК');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the lesson’s tasks are listed at the start; in the test the help and the examples are closed', async () => {
    const { page, context, errors } = await openPage(harness);
    assert.deepEqual(await lessonTitles(page), ['Кнопка и звук', 'Порты через один']);
    // Before a task the help opens as ever.
    await page.keyboard.press('F1');
    await page.getByRole('complementary', { name: 'справка' }).waitFor();
    await page.keyboard.press('F1');
    await page.getByRole('complementary', { name: 'справка' }).waitFor({ state: 'hidden' });

    await lessonList(page).getByRole('button', { name: 'Кнопка и звук' }).click();
    await page.getByRole('heading', { name: 'Кнопка и звук' }).waitFor();
    assert.equal(await page.getByRole('status').filter({ hasText: /^контрольная$/ }).isVisible(), true);
    for (const name of [/^справка/, /^открыть пример/, /^поделиться/])
      assert.equal(await page.getByRole('button', { name }).count(), 0, `${name} is still in the tool bar`);
    // The side list keeps the pupil's programs and the tasks, not the examples.
    await page.keyboard.press('Alt+M');
    await page.getByRole('list', { name: 'Мои программы', exact: true }).waitFor();
    assert.equal(await page.getByRole('list', { name: 'Примеры', exact: true }).count(), 0, 'the examples in the side list');
    await page.keyboard.press('Escape');
    await page.keyboard.press('F1');
    await waitForText(messageOf(page), (t) => t === 'Справка закрыта на время контрольной', 'F1');
    assert.equal(await page.getByRole('complementary', { name: 'справка' }).isVisible(), false);
    await page.keyboard.press('Control+E');
    await waitForText(messageOf(page), (t) => t === 'Закрыто на время контрольной', 'Ctrl+E');
    assert.equal(await page.getByRole('menu').count(), 0, 'a menu opened');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('is asked of the network first; its last copy and its tasks serve with the network gone', async () => {
    const { page, context, errors } = await openPage(harness);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    // The first visit was before the worker: from the second on the worker answers.
    const again = async () => {
      await page.reload();
      await page.waitForSelector('html[data-ready="true"]');
    };
    await again();
    assert.deepEqual(await lessonTitles(page), ['Кнопка и звук', 'Порты через один']);
    // The school changes the lesson: the next visit has it, with no new site.
    classroom({ ...lesson, tasks: ['lesson/01_porty.task'] });
    await again();
    assert.deepEqual(await lessonTitles(page), ['Порты через один']);
    await harness.stopServer();
    await assert.rejects(fetch(harness.url), 'the site is still served');
    await again();
    assert.deepEqual(await lessonTitles(page), ['Порты через один'], 'the kept copy');
    await lessonList(page).getByRole('button', { name: 'Порты через один' }).click();
    await page.getByRole('heading', { name: 'Порты через один' }).waitFor();
    await until('the starter', async () => (await page.locator('.cm-line').first().textContent()) === 'порт_1 = вкл');
    assert.deepEqual(errors, []);
    await context.close();
    await harness.serveFolder(hosted);
  });
});

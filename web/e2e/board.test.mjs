// The board in the page: the session of the C++ core on the page's own virtual board. The link comes
// up by itself; a program is checked, uploaded and started, and the monitor shows it run; console
// commands reach the board and come back with the desktop's outcome texts. The board's own panel
// lights its lamps as the program sets its ports, keeps a latched button pressed for a program that
// looks only now and then, and sounds its note through a stand-in for Web Audio.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  button,
  editorOf,
  linkUp,
  messageOf,
  monitorName,
  openPage,
  openPageWithProgram,
  panel,
  startHarness,
  typeProgram,
  until,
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
    const note = board.getByRole('group', { name: 'звук', exact: true }).locator('.note');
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

// The lamps or switches of one row of the board's panel as a screen reader has them, highest line first.
function lampNames(board, row) {
  return board
    .getByRole('group', { name: row, exact: true })
    .getByRole('img')
    .evaluateAll((parts) => parts.map((p) => `${p.getAttribute('aria-label')}${p.dataset.on === 'true' ? '' : ' (unlit)'}`));
}

// What a row shows with the given lines on: "порт_2, линия 8: вкл", ... line 1 last.
function expectedRow(width, name, lit) {
  const row = [];
  for (let line = width; line >= 1; --line) {
    const on = lit.includes(line);
    row.push(`${name(line)}: ${on ? 'вкл' : 'выкл'}${on ? '' : ' (unlit)'}`);
  }
  return row;
}

// The replies the link has counted so far (the status bar's I/O count).
async function ioCount(page) {
  const text = (await panel(page, 'связь').textContent()) ?? '';
  return Number(/I\/O count: (\d+)/.exec(text)?.[1] ?? NaN);
}

// A stand-in for Web Audio: every context made, whether the page had the pupil's key or click by then;
// every tone, its pitches in order, started and stopped.
function audioStub() {
  window.__audio = { contexts: [], tones: [] };
  const node = { connect() {}, disconnect() {} };
  window.AudioContext = class {
    constructor() {
      window.__audio.contexts.push({ afterGesture: navigator.userActivation.hasBeenActive });
      this.state = 'running';
      this.destination = {};
    }
    resume() {
      return Promise.resolve();
    }
    createGain() {
      return { ...node, gain: { value: 1 } };
    }
    createOscillator() {
      const tone = { pitches: [], started: false, stopped: false };
      window.__audio.tones.push(tone);
      return {
        ...node,
        type: 'sine',
        frequency: {
          set value(hz) {
            tone.pitches.push(Math.round(hz * 100) / 100);
          },
        },
        start: () => void (tone.started = true),
        stop: () => void (tone.stopped = true),
      };
    }
  };
}

// The pitch sounding now (rounded to 0.01 Hz), 0 for none; fails if two tones sound at once.
async function sounding(page) {
  const playing = await page.evaluate(() => window.__audio.tones.filter((t) => t.started && !t.stopped).map((t) => t.pitches.at(-1)));
  assert.ok(playing.length <= 1, `tones at once: ${playing}`);
  return playing[0] ?? 0;
}

async function consoleCommand(page, command) {
  const consoleBox = page.getByRole('textbox', { name: 'консоль', exact: true });
  await consoleBox.press('End');
  await page.keyboard.type(command);
  await page.keyboard.press('Enter');
  await until(`${command} done`, async () => (await consoleBox.inputValue()).endsWith(`>${command}\n>>выполняю...  OK\n>`));
}

describe("the page's own board drawn as the board", () => {
  test("its lamps and switches show the lines the program set, and go out with в Исходное", async () => {
    const { page, context, errors } = await pageWithProgram(
      ['порт_2 = 10100101', 'порт_7 = вкл', 'реле_3 = вкл', 'ключ_1 = вкл', 'ключ_6 = вкл'],
      (p) => p.keyboard.press('F8'),
    );
    const board = page.getByRole('region', { name: 'виртуальная плата' });
    const port = (n) => (line) => `порт_${n}, линия ${line}`;
    // [the state, how it comes, row: the lines lit]
    const states = [
      ['before the run', async () => {}, {}],
      ['after the run', () => button(page, 'Старт').click(), { 2: [1, 3, 6, 8], 7: [1, 2, 3, 4, 5, 6, 7, 8], реле: [3], ключи: [1, 6] }],
      ['after в Исходное', async () => {
        await button(page, 'Стоп').click();
        await button(page, 'в Исходное').click();
      }, {}],
    ];
    for (const [state, comes, lit] of states) {
      await comes();
      const rows = [
        ...[1, 2, 3, 4, 5, 6, 7].map((n) => [`порт_${n}`, expectedRow(8, port(n), lit[n] ?? [])]),
        ['реле', expectedRow(4, (line) => `реле_${line}`, lit.реле ?? [])],
        ['ключи', expectedRow(6, (line) => `ключ_${line}`, lit.ключи ?? [])],
      ];
      for (const [row, expected] of rows) {
        await until(`${state}, ${row}: ${expected.join(', ')}; shows ${await lampNames(board, row)}`, async () =>
          JSON.stringify(await lampNames(board, row)) === JSON.stringify(expected),
        );
      }
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('while nothing changes on the board, its panel leaves the page alone', async () => {
    const { page, context, errors } = await openPage(harness);
    await linkUp(page);
    await page.evaluate(() => {
      window.__boardChanges = 0;
      const board = document.querySelector('section.virtual-board');
      new MutationObserver((changes) => (window.__boardChanges += changes.length)).observe(board, {
        subtree: true,
        attributes: true,
        childList: true,
        characterData: true,
      });
    });
    const from = await ioCount(page);
    await until('twenty more polls', async () => (await ioCount(page)) >= from + 20);
    assert.equal(await page.evaluate(() => window.__boardChanges), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a latched button is seen by a program that looks once a second, and stays down until unlatched', async () => {
    const { page, context, errors } = await pageWithProgram(
      [
        'метка_1:',
        'пауза',
        'если кн_2==вкл тогда порт_3 = вкл',
        'если кн_2==выкл тогда порт_3 = выкл',
        'переход метка_1',
      ],
      (p) => p.keyboard.press('F8'),
    );
    await button(page, 'Старт').click();
    const board = page.getByRole('region', { name: 'виртуальная плата' });
    const held = board.getByRole('button', { name: 'кн_2', exact: true });
    const lock = board.getByRole('button', { name: 'закрепить кн_2', exact: true });
    const lit = async () => (await lampNames(board, 'порт_3')).every((name) => name.endsWith(': вкл'));
    const dark = async () => (await lampNames(board, 'порт_3')).every((name) => name.endsWith('(unlit)'));
    assert.equal(await lock.getAttribute('aria-pressed'), 'false');

    await lock.click();
    assert.equal(await lock.getAttribute('aria-pressed'), 'true');
    await until('кн_2 down on the board', async () => (await held.getAttribute('aria-pressed')) === 'true');
    await until('the program saw кн_2', lit);

    // Pressed and let go while latched: still down, poll after poll.
    await held.hover();
    await page.mouse.down();
    await page.mouse.up();
    const after = await ioCount(page);
    await until('three more polls', async () => (await ioCount(page)) >= after + 3);
    assert.equal(await cell(page, 'кн_2').textContent(), 'вкл');
    assert.equal(await held.getAttribute('aria-pressed'), 'true');

    // Unlatched from the keyboard: the button comes up, and the program sees it at its next look.
    await lock.focus();
    await page.keyboard.press('Space');
    assert.equal(await lock.getAttribute('aria-pressed'), 'false');
    await until('кн_2 up on the board', async () => (await held.getAttribute('aria-pressed')) === 'false');
    await waitForText(cell(page, 'кн_2'), (t) => t === 'выкл', 'кн_2 in the monitor');
    await until('the program saw кн_2 let go', dark);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("its note sounds at the note's pitch after the pupil's first key, stops with звук = выкл and the mute, and the mute is kept", async () => {
    const { page, context, errors } = await openPage(harness, { initScripts: [audioStub] });
    await linkUp(page);
    const mute = () => page.getByRole('region', { name: 'виртуальная плата' }).getByRole('button', { name: 'без звука', exact: true });
    assert.deepEqual(await page.evaluate(() => window.__audio.contexts), [], 'no audio before a key or click');
    assert.equal(await mute().getAttribute('aria-pressed'), 'false');
    await page.keyboard.press('F10');
    // [the command or click, the pitch sounding after it]
    const rows = [
      ['звук = Ля', 440],
      ['звук = до+', 523.25],
      ['звук = выкл', 0],
      ['звук = Соль', 392],
      ['mute', 0],
      ['звук = Ми', 0],
      ['unmute', 329.63],
      ['mute', 0],
    ];
    for (const [what, hz] of rows) {
      if (what === 'mute' || what === 'unmute') {
        await mute().click();
        assert.equal(await mute().getAttribute('aria-pressed'), String(what === 'mute'), what);
      } else await consoleCommand(page, what);
      await until(`${what}: ${hz} Hz (sounding ${await sounding(page)})`, async () => (await sounding(page)) === hz);
    }
    const contexts = await page.evaluate(() => window.__audio.contexts);
    assert.deepEqual(contexts, [{ afterGesture: true }]);
    // The settings dialog, saved, leaves the mute as it is.
    await page.keyboard.press('F10');
    await button(page, 'настройки').click();
    await page.getByRole('dialog').getByRole('button', { name: 'Сохранить', exact: true }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });

    // The next visit keeps it muted: the board's note is shown, not heard.
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await linkUp(page);
    assert.equal(await mute().getAttribute('aria-pressed'), 'true', 'muted after the reload');
    await page.keyboard.press('F10');
    await consoleCommand(page, 'звук = Ля');
    const note = page.getByRole('region', { name: 'виртуальная плата' }).getByRole('group', { name: 'звук', exact: true }).locator('.note');
    await waitForText(note, (t) => t === 'Ля', 'the note shown');
    assert.equal(await sounding(page), 0);
    await mute().click();
    await until('unmuted: Ля sounds', async () => (await sounding(page)) === 440);
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await mute().getAttribute('aria-pressed'), 'false', 'unmuted after the reload');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a mute the browser does not keep still silences the board, and the pupil is told', async () => {
    const refuseSettings = () => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (key === 'quorvel.settings') throw new DOMException('full', 'QuotaExceededError');
        return setItem.call(this, key, value);
      };
    };
    const { page, context, errors } = await openPage(harness, { initScripts: [audioStub, refuseSettings] });
    await linkUp(page);
    await page.keyboard.press('F10');
    await consoleCommand(page, 'звук = Ре');
    await until('Ре sounds', async () => (await sounding(page)) === 293.66);
    await page.getByRole('button', { name: 'без звука', exact: true }).click();
    await until('silent', async () => (await sounding(page)) === 0);
    await waitForText(
      messageOf(page),
      (t) => t === 'браузер не сохранил настройки: звук платы выключен только до закрытия страницы',
      'the message',
    );
    assert.equal(await messageOf(page).getAttribute('data-colour'), 'red');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

// The page in Debian's Chromium: typing and checking a program, the word colours and the advice, the
// program files byte for byte, the keys the page takes from the browser, and unsaved work kept across
// a reload. Elements are found by role and accessible name, as a screen reader's user finds them.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  button,
  editorOf,
  filePickerStubs,
  leaveWouldAsk,
  linkUp,
  messageOf,
  openPage,
  repo,
  startHarness,
  typeProgram,
  visitedBefore,
  waitForText,
} from './harness.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

const blinkBytes = readFileSync(resolve(repo, 'examples/blink.txt')); // CP1251, CR LF
const blinkText = new TextDecoder('windows-1251').decode(blinkBytes).replaceAll('\r\n', '\n').replace(/\n$/, '');

async function editorText(page) {
  return page.evaluate(() => {
    const lines = [...document.querySelectorAll('[aria-label="программа"] .cm-line')];
    return lines.map((l) => l.textContent).join('\n');
  });
}

async function markedLine(page) {
  const marked = editorOf(page).locator('.qv-error-line');
  return (await marked.count()) === 0 ? null : marked.first().textContent();
}

async function colourOfMessage(page) {
  return messageOf(page).evaluate((e) => getComputedStyle(e).color);
}

const red = 'rgb(208, 0, 0)'; // darker than pure red: 4.5 : 1 on the white field
const green = 'rgb(0, 128, 0)';

describe('the check', () => {
  // [how, program lines, message, colour, marked line's text]
  const cases = [
    ['F5', ['// мигание', 'метка_1:', 'порт_1 = вкл', 'переход метка_1'], '  >>> без ошибок', green, null],
    ['the button', ['порт_1 = вкл', 'порт_1 = светло', 'пауза'], '[стр.  2] ОШИБКА: параметр команды', red, 'порт_1 = светло'],
    ['F5', ['пауза', 'пауза', 'ерунда'], '[стр.  3] ОШИБКА: команда', red, 'ерунда'],
    ['Shift+F5', ['пауза', 'переход метка_7'], 'ОШИБКА: неверная метка [ 7 ] !', red, 'переход метка_7'],
  ];
  for (const [how, lines, message, colour, marked] of cases) {
    test(`${how}: ${lines.join(' / ')}`, async () => {
      const { page, context, errors } = await openPage(harness);
      await typeProgram(page, lines);
      if (how === 'the button') await button(page, 'проверить программу').click();
      else await page.keyboard.press(how);
      // The notice stands during the pause, then the outcome.
      await assert.doesNotReject(messageOf(page).filter({ hasText: 'проверка программы...' }).waitFor());
      await page.waitForFunction(
        (expected) => document.getElementById('stError')?.textContent === expected,
        message,
      );
      assert.equal(await colourOfMessage(page), colour);
      assert.equal(await markedLine(page), marked);
      // An edit takes the mark away and says the program changed.
      await page.keyboard.type(' ');
      assert.equal(await markedLine(page), null);
      assert.equal(await messageOf(page).textContent(), 'программа изменена...');
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test('a second F5 during the pause is dropped; the line counter follows the caret', async () => {
    const { page, context } = await openPage(harness);
    await page.evaluate(() => {
      const field = document.getElementById('stError');
      const seen = [];
      window.__messages = seen;
      new MutationObserver(() => seen.push(field.textContent)).observe(field, {
        subtree: true,
        childList: true,
        characterData: true,
      });
    });
    await typeProgram(page, ['пауза', 'пауза', 'пауза']);
    assert.equal(await page.locator('#stNumLine').textContent(), 'стр.=  3 /   3');
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.locator('#stNumLine').textContent(), 'стр.=  2 /   3');
    await page.keyboard.press('F5');
    await page.keyboard.press('F5');
    await page.waitForFunction(() => document.getElementById('stError')?.textContent === '  >>> без ошибок');
    await page.waitForTimeout(1200); // a second check would have ended by now
    const seen = await page.evaluate(() => window.__messages);
    assert.equal(seen.filter((m) => m === '  >>> без ошибок').length, 1, seen.join(' | '));
    assert.equal(seen.filter((m) => m === '  проверка программы...').length, 1, seen.join(' | '));
    await context.close();
  });
});

describe('the editor', () => {
  test("colours the words as the language classes them and gives its advice", async () => {
    const { page, context } = await openPage(harness);
    await typeProgram(page, ['// заметка', 'метка_2:', 'порт_1 = вкл', 'переход метка_2', 'ерунда', 'пауза лишнее']);
    const editor = editorOf(page);
    const words = async (cls) => editor.locator(`.${cls}`).allTextContents();
    assert.deepEqual(await words('qv-comment'), ['// заметка']);
    assert.ok((await words('qv-keyword')).includes('порт_1'), await words('qv-keyword'));
    assert.ok((await words('qv-keyword')).includes('переход'));
    assert.ok((await words('qv-value')).includes('вкл'), await words('qv-value'));
    assert.ok((await words('qv-label')).some((w) => w.startsWith('метка_2')), await words('qv-label'));
    // Each class has a colour of its own, none of them the plain text's.
    const colours = await page.evaluate(() =>
      ['qv-keyword', 'qv-value', 'qv-label', 'qv-comment', 'cm-line'].map((c) => {
        const e = document.querySelector(`[aria-label="программа"] .${c}`);
        return e ? getComputedStyle(e).color : null;
      }),
    );
    assert.equal(new Set(colours).size, 5, colours.join(' '));
    // The advice comes after the pause: the faulty line and the ignored text, with their remarks.
    const error = editor.locator('.qv-advice-error');
    await error.first().waitFor();
    assert.deepEqual(await error.allTextContents(), ['ерунда']);
    assert.equal(await error.first().getAttribute('title'), 'ОШИБКА: команда');
    const ignored = editor.locator('.qv-advice-ignored');
    assert.equal(await ignored.first().getAttribute('title'), 'текст после команды не выполняется');
    assert.match((await ignored.allTextContents()).join(''), /лишнее/);
    await context.close();
  });

  // No animation runs while nothing changes (CodeMirror's own blink, an opacity animation, had the
  // compositor draw every frame): the caret's layer is hidden and shown by a class.
  test('its caret blinks while it has the focus, shown again at once by a key, with no animation running', async () => {
    const { page, context } = await openPage(harness);
    await typeProgram(page, ['порт_1 = вкл']);
    const states = () =>
      page.evaluate(() => {
        const layer = document.querySelector('#editor .cm-cursorLayer');
        return { hidden: getComputedStyle(layer).visibility === 'hidden', animations: document.getAnimations().length };
      });
    assert.equal((await states()).animations, 0);
    // Both states come while the editor keeps the focus.
    for (const hidden of [true, false, true])
      await page.waitForFunction(
        (h) => getComputedStyle(document.querySelector('#editor .cm-cursorLayer')).visibility === (h ? 'hidden' : 'visible'),
        hidden,
      );
    await page.keyboard.press('ArrowLeft');
    assert.deepEqual(await states(), { hidden: false, animations: 0 });
    // Away from the editor the layer is left shown (CodeMirror hides the caret itself), and nothing blinks.
    await page.locator('#editor .cm-content').evaluate((e) => e.blur());
    assert.deepEqual(await states(), { hidden: false, animations: 0 });
    await context.close();
  });

  // On a clock the test moves, installed before the page's own scripts.
  test('its caret stops blinking, shown, five seconds after it last moved, and blinks again at a key', async () => {
    const context = await harness.browser.newContext();
    await context.addInitScript(visitedBefore);
    const page = await context.newPage();
    await page.clock.install();
    await page.goto(harness.url);
    await page.waitForSelector('html[data-ready="true"]');
    await typeProgram(page, ['порт_1 = вкл']);
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 100);
    await page.keyboard.press('ArrowLeft');
    const hiddenOver = async (ms) => {
      const seen = [];
      for (let t = 0; t < ms; t += 300) {
        await page.clock.runFor(300);
        seen.push(await page.evaluate(() => getComputedStyle(document.querySelector('#editor .cm-cursorLayer')).visibility === 'hidden'));
      }
      return seen;
    };
    const blinking = await hiddenOver(4800);
    assert.ok(blinking.includes(true) && blinking.includes(false), `blinks for its first seconds: ${blinking}`);
    assert.deepEqual(await hiddenOver(6000).then((seen) => seen.slice(2)), Array(18).fill(false), 'then stays shown');
    await page.keyboard.press('ArrowRight');
    assert.ok((await hiddenOver(1800)).includes(true), 'a key starts the blink again');
    await context.close();
  });
});

describe('program files', () => {
  async function filesPage() {
    return openPage(harness, { initScripts: [filePickerStubs] });
  }
  const queueOpen = (page, name, bytes) =>
    page.evaluate(([n, b]) => (window.__nextOpen = { name: n, bytes: b }), [name, [...bytes]]);
  const saved = (page) => page.evaluate(() => window.__saved);

  test('a CP1251 file opens and saves byte for byte, under its own name', async () => {
    const { page, context } = await filesPage();
    await queueOpen(page, 'blink.txt', blinkBytes);
    await button(page, 'открыть файл с программой').click();
    await page.waitForFunction(() => document.title.includes('blink.txt'));
    assert.equal(await editorText(page), blinkText);
    assert.equal(await messageOf(page).textContent(), '');
    assert.equal(await page.title(), 'Quorvel VX5-20 v2.0 — blink.txt');
    // Nothing unsaved: Save is off until the text changes.
    assert.equal(await button(page, 'записать программу в файл').isDisabled(), true);
    await page.keyboard.press('Control+S');
    await page.waitForFunction(() => window.__saved.length === 1);
    const [file] = await saved(page);
    assert.equal(file.suggestedName, 'blink.txt');
    assert.deepEqual(Buffer.from(file.bytes), blinkBytes);
    await context.close();
  });

  test('a UTF-8 file reads as UTF-8 and saves as CP1251 with CR LF', async () => {
    const { page, context } = await filesPage();
    const utf8 = Buffer.from(blinkText + '\n', 'utf8');
    await queueOpen(page, 'утф.txt', utf8);
    await page.keyboard.press('Control+O');
    await page.waitForFunction(() => document.title.includes('утф.txt'));
    assert.equal(await editorText(page), blinkText);
    assert.equal(await messageOf(page).textContent(), 'файл был в UTF-8: запись в CP1251, CR LF');
    // A UTF-8 file is not in the program files' form: it has something to save.
    assert.match(await page.title(), / \*$/);
    await button(page, 'записать программу в файл').click();
    await page.waitForFunction(() => window.__saved.length === 1);
    assert.deepEqual(Buffer.from((await saved(page))[0].bytes), blinkBytes);
    assert.equal(await page.title(), 'Quorvel VX5-20 v2.0 — утф.txt');
    await context.close();
  });

  test('typed text saves as CP1251 with CR LF after every line; a character CP1251 lacks is refused', async () => {
    const { page, context } = await filesPage();
    await typeProgram(page, ['// ёЁ №', 'порт_1 = вкл', '']);
    await page.keyboard.press('Control+S');
    await page.waitForFunction(() => window.__saved.length === 1);
    const [file] = await saved(page);
    assert.equal(file.suggestedName, 'прог_0001.txt');
    assert.deepEqual(file.bytes, [
      ...[0x2f, 0x2f, 0x20, 0xb8, 0xa8, 0x20, 0xb9, 13, 10],
      ...[0xef, 0xee, 0xf0, 0xf2, 0x5f, 0x31, 0x20, 0x3d, 0x20, 0xe2, 0xea, 0xeb, 13, 10],
      ...[13, 10],
    ]);
    await typeProgram(page, ['пауза', 'порт_1 = вкл // ☺']);
    await page.keyboard.press('Control+S');
    const box = page.getByRole('alertdialog');
    await box.waitFor();
    assert.match(await box.textContent(), /\[стр\.  2\] ОШИБКА: недопустимый символ/);
    await box.getByRole('button', { name: 'OK' }).click();
    assert.equal((await saved(page)).length, 1);
    await context.close();
  });

  test('without the File System Access API: a file input to open, a download to save', async () => {
    // As in a browser without the API. The file input's chooser is stubbed as the pickers are: its
    // click hands over the queued file (headless Chromium shows no chooser of its own).
    const withoutApi = () => {
      delete window.showOpenFilePicker;
      delete window.showSaveFilePicker;
      const click = HTMLInputElement.prototype.click;
      HTMLInputElement.prototype.click = function () {
        if (this.type !== 'file') return click.call(this);
        const next = window.__nextOpen;
        window.__nextOpen = undefined;
        if (!next) return void this.dispatchEvent(new Event('cancel'));
        const files = new DataTransfer();
        files.items.add(new File([new Uint8Array(next.bytes)], next.name));
        this.files = files.files;
        this.dispatchEvent(new Event('change'));
      };
    };
    const { page, context } = await openPage(harness, { initScripts: [withoutApi] });
    // Cancelled: nothing changes.
    await typeProgram(page, ['пауза']);
    const first = page.waitForEvent('download');
    await button(page, 'записать программу в файл').click();
    await first;
    // The page cannot know the download arrived: Open still asks before the text goes.
    await page.keyboard.press('Control+O');
    await page.getByRole('dialog').getByRole('button', { name: 'Не сохранять' }).click();
    assert.equal(await editorText(page), 'пауза');
    await queueOpen(page, 'blink.txt', blinkBytes);
    await page.keyboard.press('Control+O');
    await page.getByRole('dialog').getByRole('button', { name: 'Не сохранять' }).click();
    await page.waitForFunction(() => document.title.includes('blink.txt'));
    assert.equal(await editorText(page), blinkText);
    const download = page.waitForEvent('download');
    await page.keyboard.press('Control+S');
    const file = await download;
    assert.equal(file.suggestedFilename(), 'blink.txt');
    const chunks = [];
    for await (const chunk of await file.createReadStream()) chunks.push(chunk);
    assert.deepEqual(Buffer.concat(chunks), blinkBytes);
    await context.close();
  });

  test('a download is not taken for a save: the work stays kept until it changes, the title says downloaded', async () => {
    const withoutApi = () => {
      delete window.showOpenFilePicker;
      delete window.showSaveFilePicker;
    };
    const { page, context, errors } = await openPage(harness, { initScripts: [withoutApi] });
    await typeProgram(page, ['порт_1 = вкл']);
    const download = page.waitForEvent('download');
    await page.keyboard.press('Control+S');
    assert.equal((await download).suggestedFilename(), 'прог_0001.txt');
    await page.waitForFunction(() => document.title.endsWith('(скачан)'));
    assert.equal(await page.title(), 'Quorvel VX5-20 v2.0 — прог_0001.txt (скачан)');
    // Leaving still asks, and the next visit offers the work back.
    let asked = null;
    page.once('dialog', async (d) => {
      asked = d.type();
      await d.accept();
    });
    await page.reload();
    assert.equal(asked, 'beforeunload');
    const question = page.getByRole('dialog');
    await question.waitFor();
    await question.getByRole('button', { name: 'Да' }).click();
    assert.equal(await editorText(page), 'порт_1 = вкл');
    // Downloaded again, then changed: unsaved work as any other.
    const again = page.waitForEvent('download');
    await page.keyboard.press('Control+S');
    await again;
    await page.waitForFunction(() => document.title.endsWith('(скачан)'));
    await page.keyboard.type(' ');
    assert.equal(await page.title(), 'Quorvel VX5-20 v2.0 — прог_0001.txt *');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a file over the size limit is no program: the text stays', async () => {
    const { page, context } = await filesPage();
    await typeProgram(page, ['пауза']);
    await button(page, 'записать программу в файл').click();
    await page.waitForFunction(() => window.__saved.length === 1);
    await queueOpen(page, 'big.txt', Buffer.alloc(64 * 1024 + 1, 0x20));
    await button(page, 'открыть файл с программой').click();
    const box = page.getByRole('alertdialog');
    await box.waitFor();
    assert.match(await box.textContent(), /Файл big\.txt больше 65536 байт: это не программа Quorvel\./);
    await box.getByRole('button', { name: 'OK' }).click();
    assert.equal(await editorText(page), 'пауза');
    await context.close();
  });

  test('a file opens as the same lines whichever line ends it has: CR, LF, CR LF, CR CR LF', async () => {
    const { page, context, errors } = await filesPage();
    const lines = blinkBytes.toString('latin1').split('\r\n');
    // [name, line end]
    const cases = [
      ['cr.txt', '\r'],
      ['lf.txt', '\n'],
      ['crlf.txt', '\r\n'],
      ['crcrlf.txt', '\r\r\n'],
    ];
    for (const [name, end] of cases) {
      await queueOpen(page, name, Buffer.from(lines.join(end), 'latin1'));
      await page.keyboard.press('Control+O');
      await page.waitForFunction((n) => document.title.includes(n), name);
      assert.equal(await editorText(page), blinkText, name);
      assert.equal(await page.locator('#stNumLine').textContent(), `стр.=${String(blinkText.split('\n').length).padStart(3)} / ${String(blinkText.split('\n').length).padStart(3)}`, name);
    }
    await page.keyboard.press('F5');
    await page.waitForFunction(() => document.getElementById('stError')?.textContent === '  >>> без ошибок');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a chooser the browser refuses is said with the desktop's texts", async () => {
    const refusing = () => {
      window.showOpenFilePicker = async () => {
        throw new DOMException('The request is not allowed.', 'SecurityError');
      };
      window.showSaveFilePicker = async () => {
        throw new DOMException('Permission denied.', 'NotAllowedError');
      };
    };
    const { page, context, errors } = await openPage(harness, { initScripts: [refusing] });
    await typeProgram(page, ['пауза']);
    // [key, message]
    const cases = [
      ['Control+O', 'Cannot open file прог_0001.txt'],
      ['Control+S', 'Cannot create file прог_0001.txt'],
    ];
    for (const [key, text] of cases) {
      if (key === 'Control+O') {
        await page.keyboard.press(key); // unsaved work: the question first
        await page.getByRole('dialog').getByRole('button', { name: 'Не сохранять' }).click();
      } else await page.keyboard.press(key);
      const box = page.getByRole('alertdialog');
      await box.waitFor();
      assert.equal(await box.locator('#message-box-text').textContent(), text, key);
      await box.getByRole('button', { name: 'OK' }).click();
      assert.equal(await editorText(page), 'пауза', key);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a text is never made larger than a program file may be: a paste beyond it is refused whole', async () => {
    const { page, context, errors } = await filesPage();
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const paste = async (text) => {
      await page.evaluate((t) => navigator.clipboard.writeText(t), text);
      await editorOf(page).focus();
      await page.keyboard.press('Control+End');
      await page.keyboard.press('Control+V');
    };
    const refusal = 'Не вставлено: в файле программа стала бы больше 65536 байт.';
    // One line of 65534 characters is a file of exactly 65536 bytes (CR LF after it): taken.
    await paste('/'.repeat(65534));
    await page.waitForFunction(() => document.title.endsWith('*'));
    assert.equal((await page.evaluate(() => document.querySelector('.cm-content').textContent.length)) > 0, true);
    assert.notEqual(await messageOf(page).textContent(), refusal);
    // [what is added, why it does not fit]
    const cases = [
      ['/', 'one character more'],
      ['\n', 'a line more (CR LF in the file)'],
      ['ф'.repeat(70_000), 'a long paste'],
    ];
    for (const [text, what] of cases) {
      await messageOf(page).evaluate((e) => (e.textContent = ''));
      await paste(text);
      await page.waitForFunction((r) => document.getElementById('stError')?.textContent === r, refusal);
      assert.equal(await messageOf(page).evaluate((e) => e.dataset.colour), 'red', what);
    }
    // The text is the one that fit, and saves as 65536 bytes.
    await page.keyboard.press('Control+S');
    await page.waitForFunction(() => window.__saved.length === 1);
    assert.equal((await saved(page))[0].bytes.length, 65536);
    // Shorter is always allowed.
    await page.keyboard.press('Backspace');
    assert.match(await page.title(), / \*$/);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('New and Open ask before unsaved work is replaced', async () => {
    const { page, context } = await filesPage();
    await typeProgram(page, ['пауза']);
    const question = page.getByRole('dialog');
    // Cancel: nothing changes.
    await page.keyboard.press('Alt+N');
    await question.waitFor();
    assert.match(await question.textContent(), /Сохранить изменения в прог_0001\.txt\?/);
    await question.getByRole('button', { name: 'Отмена' }).click();
    assert.equal(await editorText(page), 'пауза');
    // Open, then do not save: the chosen file replaces the text.
    await queueOpen(page, 'blink.txt', blinkBytes);
    await button(page, 'открыть файл с программой').click();
    await question.getByRole('button', { name: 'Не сохранять' }).click();
    await page.waitForFunction(() => document.title.includes('blink.txt'));
    assert.equal(await editorText(page), blinkText);
    // New after an edit, saving first: the save comes before the new text.
    await editorOf(page).click();
    await page.keyboard.press('Control+End');
    await page.keyboard.type('\nпауза');
    await button(page, 'новый...').click();
    await question.getByRole('button', { name: 'Сохранить' }).click();
    await page.waitForFunction(() => window.__saved.length === 1);
    assert.deepEqual(Buffer.from((await saved(page))[0].bytes), Buffer.concat([blinkBytes, Buffer.from('\xef\xe0\xf3\xe7\xe0\r\n', 'latin1')]));
    await page.waitForFunction(() => document.querySelector('[aria-label="программа"] .cm-line')?.textContent.startsWith('//-------'));
    assert.equal(await editorText(page), '//------- программа Quorvel -------\n');
    // The first command typed stands on its own line under the header, where the check finds it.
    await page.keyboard.type('порт_7 = вкл');
    assert.equal(await editorText(page), '//------- программа Quorvel -------\nпорт_7 = вкл');
    await page.keyboard.press('F5');
    await waitForText(messageOf(page), (t) => t.includes('без ошибок'), 'the check');
    // A new program without a file: Save stays on.
    assert.equal(await button(page, 'записать программу в файл').isDisabled(), false);
    await context.close();
  });
});

describe('the keys', () => {
  test('F1, F5, F8, F10, Ctrl+O, Ctrl+S and Alt+N are taken from the browser', async () => {
    // Recorded after the page's own handlers: the pickers that Ctrl+O and Ctrl+S raise cancel.
    const record = () => {
      window.__keys = {};
      window.addEventListener('keydown', (e) => {
        window.__keys[e.code + (e.ctrlKey ? '+ctrl' : '') + (e.altKey ? '+alt' : '')] = e.defaultPrevented;
      });
    };
    const { page, context } = await openPage(harness, { initScripts: [filePickerStubs, record] });
    for (const key of ['F1', 'F5', 'F8', 'F10', 'Control+O', 'Control+S', 'Alt+N', 'Shift+F5']) {
      await editorOf(page).focus();
      await page.keyboard.press(key);
      await page.keyboard.press('Escape'); // a question or a picker, if one came up
    }
    const keys = await page.evaluate(() => window.__keys);
    for (const code of ['F1', 'F5', 'F8', 'F10', 'KeyO+ctrl', 'KeyS+ctrl', 'KeyN+alt'])
      assert.equal(keys[code], true, `${code}: ${JSON.stringify(keys)}`);
    // F1 shows the keys in the help.
    assert.equal(await page.getByRole('region', { name: 'Клавиши' }).isVisible(), true);
    // The hints show the keys; the names leave them out and aria-keyshortcuts carries them.
    const check = button(page, 'проверить программу');
    assert.equal(await check.getAttribute('title'), 'проверить программу ( F5 )');
    assert.equal(await check.getAttribute('aria-keyshortcuts'), 'F5');
    assert.equal(await button(page, 'новый...').getAttribute('title'), 'новый... ( Alt+N )');
    assert.equal(await button(page, 'загрузить программу в плату').getAttribute('title'), 'загрузить программу в плату ( F8 ) ');
    await context.close();
  });
});

describe('a core that stops', () => {
  // Out of memory injected: once the test says so, every function the modules call through their
  // tables fails as an aborted WebAssembly module's does.
  const outOfMemory = () => {
    const get = WebAssembly.Table.prototype.get;
    WebAssembly.Table.prototype.get = function (index) {
      const f = get.call(this, index);
      if (typeof f !== 'function') return f;
      return function (...args) {
        if (window.__outOfMemory) throw new WebAssembly.RuntimeError('Aborted(OOM)');
        return f.apply(this, args);
      };
    };
  };

  test('keeps the text, says so, stops every command, asks before leaving; the reload it offers brings the text back', async () => {
    const { page, context } = await openPage(harness, { initScripts: [outOfMemory] });
    await typeProgram(page, ['порт_1 = вкл']);
    await page.evaluate(() => (window.__outOfMemory = true));
    // One key: the box takes the focus on its first button, and a space typed after it would press it.
    await page.keyboard.type('x');
    const box = page.getByRole('alertdialog');
    await box.waitFor();
    const said =
      'ОШИБКА: ядро страницы остановилось (не хватило памяти или сбой). Программа сохранена в браузере: перезагрузите страницу, и она откроется снова.';
    assert.equal(await box.locator('#message-box-text').textContent(), said);
    await box.getByRole('button', { name: 'Позже' }).click();
    assert.equal(await messageOf(page).textContent(), said);
    // Nothing more is typed, checked or saved, and nothing hangs.
    await editorOf(page).click();
    await page.keyboard.type('x');
    await page.keyboard.press('F5');
    await page.keyboard.press('Control+S');
    await page.waitForTimeout(1200);
    assert.equal(await editorText(page), 'порт_1 = вкл'); // as it was when the core stopped
    assert.equal(await messageOf(page).textContent(), said);
    assert.equal(await page.getByRole('alertdialog').count(), 0);
    // Leaving asks.
    assert.equal(await leaveWouldAsk(page), true);
    await context.close();
  });

  test('the reload it offers brings the text back without a question', async () => {
    const { page, context, errors } = await openPage(harness, { initScripts: [outOfMemory] });
    await typeProgram(page, ['порт_1 = вкл', 'пауза']);
    await page.evaluate(() => (window.__outOfMemory = true));
    await page.keyboard.press('F5'); // the check meets the stopped core
    const box = page.getByRole('alertdialog');
    await box.waitFor();
    await box.getByRole('button', { name: 'Перезагрузить' }).click();
    await page.waitForSelector('html[data-ready="true"]');
    await page.waitForFunction(() => document.title.endsWith('*'));
    assert.equal(await editorText(page), 'порт_1 = вкл\nпауза');
    assert.equal(await page.getByRole('dialog').count(), 0);
    await page.keyboard.press('F5');
    await page.waitForFunction(() => document.getElementById('stError')?.textContent === '  >>> без ошибок');
    assert.deepEqual(errors.filter((e) => !e.includes('Aborted(OOM)')), []);
    await context.close();
  });
});

describe('unsaved work', () => {
  test('kept with other line ends comes back as the same lines, and the page works on', async () => {
    const { page, context, errors } = await openPage(harness);
    await page.evaluate(
      () =>
        new Promise((resolve, reject) => {
          const open = indexedDB.open('quorvel');
          open.onsuccess = () => {
            const tx = open.result.transaction('programs', 'readwrite');
            tx.objectStore('programs').put({
              id: 'kept-elsewhere',
              name: 'прог_0001.txt',
              file: '',
              time: Date.now(),
              text: 'порт_1 = вкл\r\nпауза\r\r\nпауза\rпауза',
              unsaved: true,
            });
            tx.oncomplete = () => resolve();
            tx.onerror = () => reject(tx.error);
          };
        }),
    );
    await page.reload();
    await page.getByRole('dialog').getByRole('button', { name: 'Да' }).click();
    assert.equal(await editorText(page), 'порт_1 = вкл\nпауза\nпауза\nпауза');
    await page.keyboard.press('F5');
    await page.waitForFunction(() => document.getElementById('stError')?.textContent === '  >>> без ошибок');
    await linkUp(page);
    await page.keyboard.press('F8');
    await page.waitForFunction(() => document.getElementById('stError')?.textContent === 'загрузка программы...ОК');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('is offered back after a reload, and given up when refused', async () => {
    const { page, context } = await openPage(harness);
    await typeProgram(page, ['порт_1 = вкл', 'пауза']);
    // Leaving with unsaved work asks first.
    let asked = null;
    page.once('dialog', async (d) => {
      asked = d.type();
      await d.accept();
    });
    await page.reload();
    assert.equal(asked, 'beforeunload');
    const question = page.getByRole('dialog');
    await question.waitFor();
    assert.match(await question.textContent(), /Восстановить несохранённую программу\?/);
    await question.getByRole('button', { name: 'Да' }).click();
    assert.equal(await editorText(page), 'порт_1 = вкл\nпауза');
    assert.equal(await page.title(), 'Quorvel VX5-20 v2.0 — прог_0001.txt *');
    // Refused, it is not offered again.
    page.once('dialog', (d) => d.accept());
    await page.reload();
    await question.getByRole('button', { name: 'Нет' }).click();
    assert.equal(await editorText(page), '');
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await page.waitForTimeout(200);
    assert.equal(await page.getByRole('dialog').count(), 0);
    await context.close();
  });
});

describe('the first visit', () => {
  // Nothing kept in the browser yet: a program to run, and the key that runs it.
  test('starts with a program that runs at once on its key; a reload starts as every visit did', async () => {
    const { page, context, errors } = await openPage(harness, { firstVisit: true });
    const starter = await page.evaluate(() => document.title);
    assert.ok(!starter.endsWith('*'), `nothing unsaved: ${starter}`);
    const text = await editorText(page);
    assert.match(text, /^(\/\/ .+\n)+метка_1:/, 'a program with its remarks');
    assert.equal(await messageOf(page).textContent(), 'Нажмите Ctrl+Enter, чтобы запустить программу на плате');
    assert.equal(await leaveWouldAsk(page), false, 'the starter is no work to lose');

    // At once, while the board's link still comes up: the key waits for it rather than being lost.
    await page.keyboard.press('Control+Enter');
    await waitForText(messageOf(page), (t) => t === 'запуск программы...ОК', 'the run', 8000);
    assert.equal(await editorText(page), text, 'the key broke no line');
    const port1 = page.getByRole('region', { name: 'монитор' }).getByRole('group', { name: /^порт_1(: |$)/ }).locator('.value');
    await waitForText(port1, (t) => t === '11111111 255', 'порт_1 lit', 3000);
    await waitForText(port1, (t) => t === '00000000 0', 'порт_1 dark', 3000);

    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await editorText(page), '', 'a reload starts with one empty line');
    assert.notEqual(await messageOf(page).textContent(), 'Нажмите Ctrl+Enter, чтобы запустить программу на плате');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

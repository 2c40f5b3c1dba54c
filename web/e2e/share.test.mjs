// Links that carry a program (and a lesson task) in their fragment: one made by quorvel-cli opens in
// the page byte for byte as unsaved, kept work, after the question when work is unsaved; a broken one
// changes nothing; and the page's own "Поделиться" link is read back by the command line's reader.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { deflateSync } from 'node:zlib';

import {
  button,
  editorOf,
  editorText,
  messageOf,
  openPage,
  repo,
  startHarness,
  storedPrograms,
  typeProgram,
  until,
  waitForText,
} from './harness.mjs';

const cliPath = process.env.QUORVEL_CLI ?? resolve(repo, 'build/quorvel-cli');
const skip = existsSync(cliPath) ? false : `no quorvel-cli at ${cliPath} (set QUORVEL_CLI)`;
const taskPath = resolve(repo, 'examples/tasks/02_migalka.task');
const broken = 'Ссылка на программу повреждена или обрезана: ничего не открыто.';
const shareName = 'поделиться ссылкой на программу';

// Letters only CP1251 has beside the Cyrillic ones: "ё", "№", "«", "»".
const programLines = ['// ёлка № 1 «ура»', 'порт_1 = вкл', 'пауза 500', 'порт_1 = выкл'];

const toCp1251 = (() => {
  const decoder = new TextDecoder('windows-1251');
  const table = new Map();
  for (let b = 0; b < 256; ++b) table.set(decoder.decode(new Uint8Array([b])), b);
  return (text) => Buffer.from([...text].map((c) => table.get(c)));
})();

// The program as Save writes it.
const programBytes = toCp1251(programLines.map((l) => `${l}\r\n`).join(''));

let harness;
let work;
let programPath;
before(async () => {
  harness = await startHarness();
  work = mkdtempSync(join(tmpdir(), 'quorvel-share-'));
  programPath = join(work, 'ёлка.txt');
  writeFileSync(programPath, programBytes);
});
after(async () => {
  await harness?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

function cliLink(...more) {
  return execFileSync(cliPath, ['link', programPath, '--base', harness.url, ...more], { encoding: 'utf8' }).trim();
}

// What the command line's reader takes from a link: the program's bytes and the task's.
function readBack(link, withTask = true) {
  const taskOut = join(work, 'read.task');
  rmSync(taskOut, { force: true });
  const program = execFileSync(cliPath, ['link', '--read', link, ...(withTask ? ['--task-out', taskOut] : [])]);
  return { program, task: withTask ? readFileSync(taskOut) : undefined };
}

function fragmentOf(link) {
  return link.slice(link.indexOf('#') + 1);
}

function base64url(bytes) {
  return Buffer.from(bytes).toString('base64url');
}

// The page opened at a link, in a fresh context that may use the clipboard.
async function openAt(link) {
  const context = await harness.browser.newContext({ viewport: { width: 1600, height: 800 } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: harness.url });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(link);
  await page.waitForSelector('html[data-ready="true"]');
  return { page, context, errors };
}

// A link pasted into the address bar of the open page: only its fragment changes.
async function goToFragment(page, link) {
  await page.evaluate((fragment) => (location.hash = fragment), fragmentOf(link));
}

describe('links that carry a program', { skip }, () => {
  test('a link quorvel-cli made opens byte for byte with its task, as unsaved work that is kept', async () => {
    const { page, context, errors } = await openAt(cliLink('--task', taskPath));
    try {
      await until('the program from the link', async () => (await editorText(page)) === programLines.join('\n'));
      assert.equal(await page.evaluate(() => location.hash), '', 'the fragment left the address');
      assert.match(await page.title(), /\*$/, 'unsaved work');
      await until('the work kept', async () => (await storedPrograms(page)).some((p) => p.text === programLines.join('\n')));
      assert.equal(await page.getByRole('heading', { name: 'Своя мигалка' }).isVisible(), true, 'the task shown');

      // The page's own link, read by the command line: the same program and task, byte for byte.
      await button(page, shareName).click();
      await waitForText(messageOf(page), (t) => t === 'Ссылка на программу и задание скопирована в буфер обмена.', 'the copy');
      const link = await page.evaluate(() => navigator.clipboard.readText());
      assert.ok(link.startsWith(`${harness.url}#p1=`), link);
      const back = readBack(link);
      assert.deepEqual(back.program, programBytes);
      assert.deepEqual(back.task, readFileSync(taskPath));
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('over unsaved work the question comes first: cancelled, the work stays; not saved, the link goes in', async () => {
    const { page, context, errors } = await openAt(harness.url);
    try {
      await typeProgram(page, ['порт_2 = вкл']);
      const link = cliLink();
      await goToFragment(page, link);
      const question = page.getByRole('dialog');
      await until('the question', () => question.isVisible());
      assert.match(await question.textContent(), /Сохранить изменения в/);
      await question.getByRole('button', { name: 'Отмена' }).click();
      await until('the question gone', async () => !(await question.isVisible()));
      assert.equal(await editorText(page), 'порт_2 = вкл');
      assert.equal(await page.evaluate(() => location.hash), '');

      await goToFragment(page, link);
      await until('the question again', () => question.isVisible());
      await question.getByRole('button', { name: 'Не сохранять' }).click();
      await until('the program from the link', async () => (await editorText(page)) === programLines.join('\n'));
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('a broken link says so once and changes nothing', async () => {
    const { page, context, errors } = await openAt(harness.url);
    try {
      await typeProgram(page, ['порт_3 = вкл']);
      await until('the work kept', async () => (await storedPrograms(page)).some((p) => p.text === 'порт_3 = вкл'));
      const good = fragmentOf(cliLink());
      const cases = [
        ['another version', `p2=${good.slice(3)}`],
        ['base64 with padding', `${good}==`],
        ['a character outside base64url', `p1=${good.slice(3, -1)}+`],
        ['cut short', good.slice(0, -6)],
        ['not zlib', `p1=${base64url(Buffer.from('plain text'))}`],
        ['bytes after the zlib stream', `p1=${base64url(Buffer.concat([deflateSync(programBytes), Buffer.from('x')]))}`],
        ['a zlib bomb', `p1=${base64url(deflateSync(Buffer.alloc(16 * 1024 * 1024, 0x20)))}`],
        ['one byte beyond the limit', `p1=${base64url(deflateSync(Buffer.alloc(64 * 1024 + 1, 0x41)))}`],
        ['a task that is no task', `${good}&t1=${base64url(deflateSync(Buffer.from('not a task')))}`],
      ];
      for (const [what, fragment] of cases) {
        await page.evaluate(() => {
          const field = document.getElementById('stError');
          if (field) field.textContent = '';
        });
        await page.evaluate((f) => (location.hash = f), fragment);
        await waitForText(messageOf(page), (t) => t === broken, what);
        assert.equal(await editorText(page), 'порт_3 = вкл', what);
        assert.equal(await page.getByRole('dialog').count(), 0, what);
        assert.equal(await page.evaluate(() => location.hash), '', what);
      }
      assert.deepEqual((await storedPrograms(page)).map((p) => p.text), ['порт_3 = вкл']);
      assert.equal(await page.getByRole('heading', { name: 'Своя мигалка' }).count(), 0);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('a clipboard that refuses: said, and the link shown to copy by hand', async () => {
    const { page, context, errors } = await openAt(cliLink());
    try {
      await until('the program from the link', async () => (await editorText(page)) === programLines.join('\n'));
      await page.evaluate(() => {
        navigator.clipboard.writeText = () => Promise.reject(new DOMException('refused', 'NotAllowedError'));
      });
      await button(page, shareName).click();
      const box = page.getByRole('dialog');
      await until('the link shown', () => box.isVisible());
      assert.match(await box.textContent(), /Скопируйте её сами/);
      const link = await box.getByRole('textbox', { name: 'ссылка' }).inputValue();
      assert.deepEqual(readBack(link, false).program, programBytes);
      await box.getByRole('button', { name: 'OK' }).click();
      assert.match(await messageOf(page).textContent(), /Ссылку не удалось скопировать/);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

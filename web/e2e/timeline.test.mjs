// The timeline in the page: the core's record of a program on the page's own board, in the board's own
// clock, as the desktop's CSV; the picture as a PNG with every open row, drawn live in strips exactly
// as it would be drawn whole; the values under the cursor as text; its tool button and key; and the
// page's layout with it open on a 1024 × 768 screen.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';

import { button, editorOf, filePickerStubs, openPageWithProgram, startHarness, until } from './harness.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// On for a tenth of a second, off for two: each word but the pause takes one of the board's
// milliseconds, so the light is on for 100 + 1 ms (its own word) and off for 200 + 2 (its word and the
// jump), exactly, however slowly this machine runs the page.
const blink = ['метка_1:', 'порт_1 = вкл', 'пауза+', 'порт_1 = выкл', 'пауза++', 'переход метка_1'];
const onMs = 100 + 1;
const offMs = 200 + 2;

// The desktop's columns: the CSV of its timeline and the keys of `quorvel-cli status --json`.
const desktopColumns = [
  'time_ms', 'step', 'run_state', 'port_1', 'port_2', 'port_3', 'port_4', 'port_5', 'port_6', 'port_7',
  'relays', 'keys', 'buttons', 'А', 'В', 'note',
];

// The rows the page's own board shows with порт_1 open: seven port values (30 px each), порт_1's eight
// bits, 4 relays, 6 keys and 4 buttons (17 px each), the note, А, В and the step; 4 px above and below,
// and the time axis (24 px).
const wholeHeight = 11 * 30 + 22 * 17 + 2 * 4 + 24;

// Counts to 6 in А and порт_2, with порт_1 blinking, then stays where it is, running: its values get
// written on their lines, the value rows' scales grow, and then nothing changes any more.
const counting = [
  'метка_1:', 'порт_1 = вкл', 'А = А+1', 'порт_2 = А', 'пауза++', 'порт_1 = выкл', 'пауза+',
  'если А<6 тогда переход метка_1', 'метка_2:', 'переход метка_2',
];

async function running(program, viewport) {
  const opened = await openPageWithProgram(harness, program, (p) => p.keyboard.press('F8'), {
    viewport,
    initScripts: [filePickerStubs],
  });
  await opened.page.keyboard.press('Shift+F9'); // Старт
  return opened;
}

function timeline(page) {
  return page.getByRole('region', { name: 'Временная диаграмма', exact: true });
}

async function downloaded(page, caption) {
  const [download] = await Promise.all([page.waitForEvent('download'), button(page, caption).click()]);
  return { name: download.suggestedFilename(), bytes: await readFile(await download.path()) };
}

// A PNG as the page's browser decodes it: its size, and how many bytes of its first rows (RGBA) differ
// from `pixels` (a canvas's, of that width).
function comparePng(page, bytes, pixels) {
  return page.evaluate(
    async ([base64, pixels]) => {
      const data = Uint8Array.from(atob(base64), (ch) => ch.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([data], { type: 'image/png' }));
      const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      c.drawImage(bitmap, 0, 0);
      const decoded = c.getImageData(0, 0, bitmap.width, bitmap.height).data;
      let differing = 0;
      for (let i = 0; i < pixels.length; ++i) if (decoded[i] !== pixels.charCodeAt(i)) ++differing;
      return { width: bitmap.width, height: bitmap.height, differing };
    },
    [bytes.toString('base64'), pixels],
  );
}

describe('the timeline in the page', () => {
  test("a blink reads exactly in the board's clock, in the desktop's CSV; button, key and layout", async () => {
    const { page, context, errors } = await running(blink, { width: 1024, height: 768 });
    const tool = button(page, 'временная диаграмма');
    assert.equal(await tool.getAttribute('title'), 'временная диаграмма ( Alt+T )');
    assert.equal(await tool.getAttribute('aria-keyshortcuts'), 'Alt+T');
    assert.equal(await timeline(page).isVisible(), false);
    const pageHeight = () => page.evaluate(() => document.documentElement.scrollHeight);
    const heightClosed = await pageHeight();

    await page.keyboard.press('Alt+T');
    assert.equal(await timeline(page).isVisible(), true);
    assert.equal(await tool.getAttribute('aria-expanded'), 'true');
    const typing = () => editorOf(page).evaluate((editor) => editor === document.activeElement);
    assert.equal(await typing(), true, 'the timeline shows without taking the keyboard');
    // Beside the monitor panel and run control, not over them, all of it on the screen, and the page no
    // longer than before: the editor gave it room.
    const picture = await timeline(page).boundingBox();
    const monitor = await page.getByRole('region', { name: 'монитор' }).boundingBox();
    const board = await page.getByRole('region', { name: 'виртуальная плата' }).boundingBox();
    for (const other of [monitor, board])
      assert.ok(picture.x + picture.width <= other.x, JSON.stringify({ picture, other }));
    assert.ok(picture.y + picture.height <= 768, `the timeline ends at ${picture.y + picture.height}`);
    assert.equal(await pageHeight(), heightClosed);

    await page.waitForTimeout(2200);
    // Saved through the chooser programs are saved with, in a folder the browser keeps for tables.
    await button(page, 'Сохранить CSV...').click();
    const saved = await until('the table saved', () => page.evaluate(() => window.__saved[0]));
    const calls = await page.evaluate(() => window.__pickerCalls);
    assert.deepEqual(calls.map((c) => [c.kind, c.options.suggestedName, c.options.id, c.options.types]), [
      ['save', 'timeline.csv', 'timeline', [{ description: 'CSV (*.csv)', accept: { 'text/csv': ['.csv'] } }]],
    ]);
    const csv = { name: saved.name, bytes: Buffer.from(saved.bytes) };
    assert.equal(csv.name, 'timeline.csv');
    const [header, ...lines] = csv.bytes.toString('utf8').trimEnd().split('\n');
    assert.deepEqual(header.split(','), desktopColumns);
    const port1 = desktopColumns.indexOf('port_1');
    const changes = [];
    for (const line of lines) {
      const fields = line.split(',').map(Number);
      if (fields[port1] !== changes.at(-1)?.value) changes.push({ ms: fields[0], value: fields[port1] });
    }
    const intervals = changes.slice(1, -1).map((c, i) => ({ value: c.value, ms: changes[i + 2].ms - c.ms }));
    assert.ok(intervals.length >= 12, `${intervals.length} intervals in ${lines.length} rows`);
    for (const { value, ms } of intervals.slice(1)) assert.equal(ms, value ? onMs : offMs, JSON.stringify(intervals));

    await page.keyboard.press('Alt+T');
    assert.equal(await timeline(page).isVisible(), false);
    assert.equal(await tool.getAttribute('aria-expanded'), 'false');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the PNG holds every open row, drawn in strips as it would be drawn whole; hover gives the values', async () => {
    const { page, context, errors } = await running(counting);
    await button(page, 'временная диаграмма').click();
    const canvas = timeline(page).getByRole('img', { name: 'сигналы платы во времени' });
    const box = await canvas.boundingBox();
    await page.waitForTimeout(3000); // it counts for 1.8 s

    // The values under the cursor, as text: a moment ago, after the count.
    await page.mouse.move(box.x + box.width - 30, box.y + 20);
    const table = timeline(page).getByRole('table');
    const cell = (name) =>
      table.getByRole('row').filter({ has: page.getByRole('rowheader', { name, exact: true }) }).getByRole('cell').first();
    assert.match((await table.locator('caption').textContent()) ?? '', /^значения в \d+\.\d{3} с$/);
    assert.deepEqual(
      await Promise.all(['порт_1', 'порт_1.1', 'порт_2', 'А', 'звук'].map((name) => cell(name).textContent())),
      ['0', '0', '6', '6', '—'],
    );
    await page.mouse.move(box.x + box.width + 40, box.y - 40);

    // Nothing changes any more, but the picture moves on; after some frames the picture drawn in strips
    // (while the program ran, too) is the one drawn whole at the same time.
    await page.waitForTimeout(1200);
    const [download, pixels] = await Promise.all([
      page.waitForEvent('download'),
      canvas.evaluate((picture) => {
        // The rows (the axis stands lower in the whole picture), as a string: quick to pass back.
        const rows = picture.getContext('2d').getImageData(0, 0, picture.width, picture.height - 24).data;
        let pixels = '';
        for (let i = 0; i < rows.length; i += 8192) pixels += String.fromCharCode(...rows.subarray(i, i + 8192));
        // Made as the button is pressed, from the same picture.
        const buttons = [...document.querySelectorAll('button')];
        buttons.find((b) => b.textContent === 'Сохранить PNG...').click();
        return pixels;
      }),
    ]);
    assert.equal(download.suggestedFilename(), 'timeline.png');
    const bytes = await readFile(await download.path());
    assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    const png = await comparePng(page, bytes, pixels);
    assert.equal(png.width, box.width);
    assert.equal(png.height, wholeHeight, 'every open row and the axis');
    assert.ok(png.height > box.height, 'taller than the picture shown');
    // The rows in view: the whole picture's top, pixel for pixel.
    assert.equal(png.differing, 0, 'bytes that differ between the live picture and the whole one');

    // A click on порт_1's name folds its bits, and the keyboard stays where it was.
    await editorOf(page).focus();
    await page.mouse.click(box.x + 30, box.y + 15);
    assert.equal(await cell('порт_1.1').count(), 0);
    assert.equal(await cell('порт_1').count(), 1);
    assert.equal(await editorOf(page).evaluate((editor) => editor === document.activeElement), true);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

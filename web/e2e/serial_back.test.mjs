// Back to the page's own board in one click once a real board was used (over the stand-in serial port
// of fake_serial.mjs, its board quorvel-board behind a local WebSocket bridge): the button stands
// where the page's board does, takes the page's own board whether the real port answers or never
// opened, and the next visit starts on it.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { fakeSerialScript } from './fake_serial.mjs';
import { button, openPage, panel, startHarness, waitForText } from './harness.mjs';
import { boardPath, startBridge } from './serial_bridge.mjs';

const skip = existsSync(boardPath) ? false : `no quorvel-board at ${boardPath} (set QUORVEL_BOARD)`;

let harness;
before(async () => {
  if (!skip) harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

const connectCaption = 'Подключить плату…';

// A fresh board, its bridge and a page whose navigator.serial reaches them; all closed after the test.
async function boardAndPage(t) {
  const bridge = await startBridge();
  t.after(() => bridge.close());
  const opened = await openPage(harness, { initScripts: [fakeSerialScript(bridge.url)] });
  t.after(() => opened.context.close());
  return { ...opened, bridge };
}

describe("back to the page's own board", { skip }, () => {
  const useVirtual = (page) => page.getByRole('button', { name: 'Работать на виртуальной плате', exact: true });

  // [how the real board came to be the port, what the status bar then says of it]
  const ways = [
    ['a board that answers', async () => {}, 'Порт webserial - ОК'],
    ['a port that does not open', (page) => page.evaluate(() => window.__serial.setFaults({ openFails: 'NetworkError' })), 'Порт webserial - ошибка'],
  ];
  for (const [way, fault, portText] of ways) {
    test(`after ${way}: one click takes the page's own board, for this visit and the next`, async (t) => {
      const b = await boardAndPage(t);
      const { page, bridge } = b;
      await waitForText(panel(page, 'порт'), (t) => t === 'Порт VIRTUAL - ОК', 'the own board first');
      assert.equal(await useVirtual(page).isVisible(), false, 'not offered while the page is on its own board');
      await fault(page);
      await button(page, connectCaption).click();
      const box = page.getByRole('alertdialog');
      if (portText.endsWith('ошибка')) {
        await box.waitFor();
        await box.getByRole('button', { name: 'OK' }).click();
      }
      await waitForText(panel(page, 'порт'), (t) => t === portText, 'the real port');
      await useVirtual(page).waitFor();
      // Beside the monitor panel, where the page's board stands when it is on the line, and in reach.
      const where = await useVirtual(page).boundingBox();
      const viewport = page.viewportSize();
      assert.ok(where.x + where.width <= viewport.width && where.y + where.height <= viewport.height, JSON.stringify(where));

      await useVirtual(page).click();
      await waitForText(panel(page, 'порт'), (t) => t === 'Порт VIRTUAL - ОК', 'the own board');
      await waitForText(panel(page, 'связь'), (t) => t.startsWith('СВЯЗЬ-ОК'), 'the link');
      await page.getByRole('region', { name: 'виртуальная плата', exact: true }).waitFor();
      assert.equal(await useVirtual(page).isVisible(), false, 'gone once the own board is on the line');
      const n = bridge.frames().length;
      await page.waitForTimeout(300);
      assert.equal(bridge.frames().length, n, 'nothing reaches the real board any more');

      // The next visit starts on it without asking.
      await page.reload();
      await page.waitForSelector('html[data-ready="true"]');
      await waitForText(panel(page, 'порт'), (t) => t === 'Порт VIRTUAL - ОК', 'the own board on the next visit');
      assert.equal(await page.getByRole('alertdialog').count(), 0);
      assert.deepEqual(b.errors, []);
    });
  }
});

// A real board over Web Serial: the page's serial port is a stand-in whose streams reach quorvel-board
// through a local WebSocket bridge, so the board's trace judges the page's frames as it judges the
// desktop's: the back request first, 20 polls a second, 18 then 36 for an upload, 37 for a console
// command. The stand-in records how the page opens the port and sets its lines.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { fakeSerialScript } from './fake_serial.mjs';
import { button, messageOf, openPage, panel, startHarness, typeProgram, until, waitForText } from './harness.mjs';
import { boardPath, received, rq, startBridge } from './serial_bridge.mjs';

const skip = existsSync(boardPath) ? false : `no quorvel-board at ${boardPath} (set QUORVEL_BOARD)`;

let harness;
before(async () => {
  if (!skip) harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

const connectCaption = 'Подключить плату…';
const desktopLine = { baudRate: 57600, dataBits: 8, stopBits: 1, parity: 'none', flowControl: 'none' };
const linesOff = { dataTerminalReady: false, requestToSend: false };

// A fresh board, its bridge and a page whose navigator.serial reaches them; all closed after the test.
async function boardAndPage(t) {
  const bridge = await startBridge();
  t.after(() => bridge.close());
  const opened = await openPage(harness, { initScripts: [fakeSerialScript(bridge.url)] });
  t.after(() => opened.context.close());
  return { ...opened, bridge };
}


async function linkUpOnSerial(page) {
  await waitForText(panel(page, 'порт'), (t) => t === 'Порт webserial - ОК', 'the port');
  await waitForText(panel(page, 'связь'), (t) => t.startsWith('СВЯЗЬ-ОК'), 'the link');
  // A real board on the line: the page's own board's panel is out of the way.
  await page.getByRole('region', { name: 'виртуальная плата' }).waitFor({ state: 'hidden' });
}

const record = (page) => page.evaluate(() => window.__serial.record);

// Codes of the requests the board received from frame n on, status polls left out.
function requests(bridge, n) {
  return received(bridge.frames(), n)
    .map((f) => f.code)
    .filter((code) => code !== rq.status);
}

describe('a real board over Web Serial', { skip }, () => {
  test('the connect button opens the port as the desktop does; back first, then 20 polls a second', async (t) => {
    const b = await boardAndPage(t);
    const { page, bridge } = b;
    assert.equal(bridge.frames().length, 0, 'nothing reaches the board before it is chosen');
    await button(page, connectCaption).click();
    await linkUpOnSerial(page);
    const r = await record(page);
    assert.equal(r.requests, 1);
    assert.deepEqual(r.opens, [desktopLine]);
    assert.deepEqual(r.signals, [linesOff]);

    // The link may read up already from the page's own board; the new line's first frame comes soon.
    const first = await until('the first request', () => received(bridge.frames())[0], 3000);
    assert.equal(first.code, rq.back, `the first request is back (в Исходное): ${JSON.stringify(bridge.frames().slice(0, 6))}`);
    // Over a few seconds of polling, counted from the board's own clock.
    const polls = await until('3 s of polls', () => {
      const p = received(bridge.frames()).filter((f) => f.code === rq.status);
      return p.length > 1 && p.at(-1).ms - p[0].ms >= 3000 ? p : undefined;
    }, 8000);
    const perSecond = ((polls.length - 1) * 1000) / (polls.at(-1).ms - polls[0].ms);
    assert.ok(perSecond >= 19.8 && perSecond <= 20.2, `${perSecond.toFixed(2)} polls a second`);
    assert.deepEqual(requests(bridge, 0), [rq.back], 'only polls after back');
    assert.deepEqual(b.errors, []);
  });

  test('a port being opened holds back no check: F5 right after "Подключить плату…" is answered', async (t) => {
    const b = await boardAndPage(t);
    const { page } = b;
    await waitForText(panel(page, 'порт'), (t) => t === 'Порт VIRTUAL - ОК', 'the own board first');
    await page.evaluate(() => window.__serial.setFaults({ openHeld: true }));
    await button(page, connectCaption).click();
    await until('the open asked of the port', async () => (await record(page)).opens.length === 1 || undefined, 3000);
    await typeProgram(page, ['порт_1 = вкл']);
    await page.keyboard.press('F5');
    await waitForText(messageOf(page), (t) => t === '  >>> без ошибок', 'the check');
    await page.evaluate(() => window.__serial.releaseOpen());
    await linkUpOnSerial(page);
    assert.deepEqual(b.errors, []);
  });

  test('an upload sends 18 then 36, a console command 37', async (t) => {
    const b = await boardAndPage(t);
    const { page, bridge } = b;
    await button(page, connectCaption).click();
    await linkUpOnSerial(page);
    await typeProgram(page, ['метка_1:', 'порт_1 = 10101010', 'переход метка_1']);
    await page.keyboard.press('F5');
    await waitForText(messageOf(page), (t) => t.includes('без ошибок'), 'the check');
    let n = bridge.frames().length;
    await page.keyboard.press('F8');
    await waitForText(messageOf(page), (t) => t === 'загрузка программы...ОК', 'the upload');
    assert.deepEqual(requests(bridge, n), [rq.linkQuery, rq.upload]);

    await page.keyboard.press('F10');
    const consoleBox = page.getByRole('textbox', { name: 'консоль', exact: true });
    await consoleBox.press('End');
    n = bridge.frames().length;
    await page.keyboard.type('порт_1 = вкл');
    await page.keyboard.press('Enter');
    await until('the outcome', async () => (await consoleBox.inputValue()).endsWith('>>выполняю...  OK\n>'));
    assert.deepEqual(requests(bridge, n), [rq.direct]);
    assert.deepEqual(b.errors, []);
  });

  test('a port granted once is used again after a reload without asking', async (t) => {
    const b = await boardAndPage(t);
    const { page, bridge } = b;
    await button(page, connectCaption).click();
    await linkUpOnSerial(page);
    const n = bridge.frames().length;
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await linkUpOnSerial(page);
    const r = await record(page);
    assert.equal(r.requests, 0, 'not asked again');
    assert.deepEqual(r.opens, [desktopLine]);
    assert.deepEqual(r.signals, [linesOff]);
    assert.equal(requests(bridge, n)[0], rq.back, 'the reloaded page starts with back');
    assert.deepEqual(b.errors, []);
  });

  test('an unplugged board shows НЕТ СВЯЗИ, and the page takes it up again when it comes back', async (t) => {
    const b = await boardAndPage(t);
    const { page, bridge } = b;
    await button(page, connectCaption).click();
    await linkUpOnSerial(page);
    await button(page, 'Старт').click();
    await until('Старт sent', () => requests(bridge, 0).includes(rq.start));
    await page.evaluate(() => window.__serial.unplug());
    await waitForText(panel(page, 'связь'), (t) => t.includes('НЕТ СВЯЗИ'), 'the link after the unplug');
    const n = bridge.frames().length;

    await page.evaluate(() => window.__serial.plug());
    await linkUpOnSerial(page);
    const r = await record(page);
    assert.equal(r.requests, 1, 'not asked again');
    assert.deepEqual(r.opens, [desktopLine, desktopLine]);
    assert.deepEqual(r.signals, [linesOff, linesOff]);
    // Taken up again, the board's program goes back to its initial state first, and run control says so.
    await until('a request after the replug', () => received(bridge.frames(), n).length > 0);
    assert.equal(received(bridge.frames(), n)[0].code, rq.back);
    assert.equal(await button(page, 'в Исходное').getAttribute('aria-pressed'), 'true');
    assert.deepEqual(b.errors, []);
  });

  test('a board plugged in again comes back as a new port object, and is taken up', async (t) => {
    const b = await boardAndPage(t);
    const { page, bridge } = b;
    await button(page, connectCaption).click();
    await linkUpOnSerial(page);
    await page.evaluate(() => window.__serial.unplug());
    await waitForText(panel(page, 'связь'), (t) => t.includes('НЕТ СВЯЗИ'), 'the link after the unplug');
    const n = bridge.frames().length;
    await page.evaluate(() => window.__serial.plug({ newObject: true }));
    await linkUpOnSerial(page);
    assert.deepEqual((await record(page)).opens, [desktopLine, desktopLine]);
    await until('a request after the replug', () => received(bridge.frames(), n).length > 0);
    assert.equal(received(bridge.frames(), n)[0].code, rq.back);
    assert.deepEqual(b.errors, []);
  });

  test('a line error (break, framing, parity, overrun) ends no link: the port is read on', async (t) => {
    const b = await boardAndPage(t);
    const { page, bridge } = b;
    await button(page, connectCaption).click();
    await linkUpOnSerial(page);
    for (const name of ['BreakError', 'FramingError', 'ParityError', 'BufferOverrunError']) {
      await page.evaluate((n) => window.__serial.lineError(n), name);
      const n = bridge.frames().length;
      // Polls go on and are answered: the replies are read from the port's new readable.
      await until(`answers read after ${name}`, () => received(bridge.frames(), n).length >= 10, 3000);
      assert.match(await panel(page, 'связь').textContent(), /^СВЯЗЬ-ОК/, name);
      assert.equal(await panel(page, 'порт').textContent(), 'Порт webserial - ОК', name);
    }
    assert.equal((await record(page)).opens.length, 1, 'never reopened');
    assert.deepEqual(b.errors, []);
  });

  test('"Подключить плату…" on a port open but no longer read closes it and opens it anew', async (t) => {
    const b = await boardAndPage(t);
    const { page } = b;
    await button(page, connectCaption).click();
    await linkUpOnSerial(page);
    // Its stream fails for good while the port stays open (no disconnect follows).
    await page.evaluate(() => window.__serial.lineError('NetworkError'));
    await waitForText(panel(page, 'связь'), (t) => t.includes('НЕТ СВЯЗИ'), 'the link after the failure');
    await button(page, connectCaption).click();
    await linkUpOnSerial(page);
    const r = await record(page);
    assert.equal(r.closes, 1);
    assert.deepEqual(r.opens, [desktopLine, desktopLine]);
    assert.equal(await page.getByRole('alertdialog').count(), 0);
    assert.deepEqual(b.errors, []);
  });
});

describe('a real board whose port does not open', { skip }, () => {
  const held = '  Opening port Error: webserial   \nПорт занят другой программой или другой вкладкой браузера. Закройте её и подключите плату снова.';

  // The program checked and F8: the upload stops at its link test, and nothing reaches any board.
  async function uploadRefused(page) {
    await typeProgram(page, ['порт_1 = вкл']);
    await page.keyboard.press('F5');
    await waitForText(messageOf(page), (t) => t.includes('без ошибок'), 'the check');
    await page.keyboard.press('F8');
    const box = page.getByRole('alertdialog');
    await box.waitFor();
    assert.equal(await box.locator('#message-box-text').textContent(), 'Проверь связь с платой и повтори загрузку!');
    await box.getByRole('button', { name: 'OK' }).click();
    assert.notEqual(await messageOf(page).textContent(), 'загрузка программы...ОК');
  }

  test("at start-up: its error, НЕТ СВЯЗИ, no upload; the page's own board one click away, never taken silently", async (t) => {
    const b = await boardAndPage(t);
    const { page, bridge } = b;
    await button(page, connectCaption).click();
    await linkUpOnSerial(page);
    // Held by another program when the page starts again.
    await page.evaluate(() => window.__serial.setFaults({ openFails: 'NetworkError' }));
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    const box = page.getByRole('alertdialog');
    await box.waitFor();
    assert.equal(await box.locator('#message-box-text').textContent(), held);
    assert.equal(await panel(page, 'порт').textContent(), 'Порт webserial - ошибка');
    await waitForText(panel(page, 'связь'), (t) => t.includes('НЕТ СВЯЗИ'), 'the link');
    await box.getByRole('button', { name: 'OK' }).click();
    const n = bridge.frames().length;
    await uploadRefused(page);
    assert.equal(await panel(page, 'порт').textContent(), 'Порт webserial - ошибка', 'no other board taken');
    assert.equal(bridge.frames().length, n);

    // Started again, the page's own board taken in one click.
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await page.getByRole('alertdialog').getByRole('button', { name: 'Работать на виртуальной плате' }).click();
    await waitForText(panel(page, 'порт'), (t) => t === 'Порт VIRTUAL - ОК', 'the own board');
    await waitForText(panel(page, 'связь'), (t) => t.startsWith('СВЯЗЬ-ОК'), 'the link');
    assert.deepEqual(b.errors, []);
  });

  test('"Подключить плату…": its error, and no board left on the line', async (t) => {
    const b = await boardAndPage(t);
    const { page } = b;
    await waitForText(panel(page, 'порт'), (t) => t === 'Порт VIRTUAL - ОК', 'the own board first');
    await page.evaluate(() => window.__serial.setFaults({ openFails: 'NetworkError' }));
    await button(page, connectCaption).click();
    const box = page.getByRole('alertdialog');
    await box.waitFor();
    assert.equal(await box.locator('#message-box-text').textContent(), held);
    await box.getByRole('button', { name: 'OK' }).click();
    assert.equal(await panel(page, 'порт').textContent(), 'Порт webserial - ошибка');
    await waitForText(panel(page, 'связь'), (t) => t.includes('НЕТ СВЯЗИ'), 'the link');
    await uploadRefused(page);
    assert.deepEqual(b.errors, []);
  });

  test('a port whose line signals are refused is closed again, and said', async (t) => {
    const b = await boardAndPage(t);
    const { page } = b;
    await page.evaluate(() => window.__serial.setFaults({ signalsFail: 'NetworkError' }));
    await button(page, connectCaption).click();
    const box = page.getByRole('alertdialog');
    await box.waitFor();
    assert.equal(
      await box.locator('#message-box-text').textContent(),
      ' Configuring COM-port Error! \nПорт занят другой программой или другой вкладкой браузера. Закройте её и подключите плату снова.',
    );
    await box.getByRole('button', { name: 'OK' }).click();
    assert.equal((await record(page)).closes, 1);
    assert.equal(await panel(page, 'порт').textContent(), 'Порт webserial - ошибка');
    assert.deepEqual(b.errors, []);
  });
});

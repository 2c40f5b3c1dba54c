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
});

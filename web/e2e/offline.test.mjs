// The page as a school hosts it: the archive of scripts/web_package.sh unpacked and served, kept by
// the browser after one visit and opened again with the server gone, replaced by a new version of
// the site without losing unsaved work, and offered for installation by Chromium.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { fakeSerialScript } from './fake_serial.mjs';
import { button, launchProfile, openPage, panel, repo, site, startHarness, typeProgram, waitForText } from './harness.mjs';
import { boardPath, startBridge } from './serial_bridge.mjs';

const { version } = JSON.parse(readFileSync(resolve(repo, 'web/package.json'), 'utf8'));
const top = `quorvel-web-${version}`;
const archive = resolve(site, '..', `${top}.tar.gz`);

let harness;
let work; // a temporary folder: the unpacked archive, and the site's next version
let hosted; // the unpacked archive's site
before(async () => {
  if (!existsSync(archive)) throw new Error(`no ${archive}: run scripts/web_package.sh after the build`);
  work = mkdtempSync(join(tmpdir(), 'quorvel-offline-'));
  execFileSync('tar', ['-xzf', archive, '-C', work]);
  hosted = join(work, top);
  harness = await startHarness({ folder: hosted });
});
after(async () => {
  await harness?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

const files = (folder) =>
  execFileSync('find', ['.', '-type', 'f'], { cwd: folder, encoding: 'utf8' }).split('\n').filter(Boolean).sort();

// The worker's version as the build wrote it into sw.js.
const versionOf = (folder) => /"version": "([^"]+)"/.exec(readFileSync(join(folder, 'sw.js'), 'utf8'))[1];

// A fresh context's first visit, left once the service worker has kept the site and controls the page.
async function firstVisit(initScripts = []) {
  const opened = await openPage(harness, { initScripts });
  await opened.page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  return opened;
}

// Another visit in the same context (the same browser profile), in a new tab.
async function visitAgain(context, errors) {
  const page = await context.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(harness.url);
  await page.waitForSelector('html[data-ready="true"]');
  return page;
}

async function networkGone() {
  await harness.stopServer();
  await assert.rejects(fetch(harness.url), 'the site is still served');
}

async function checksProgram(page) {
  await typeProgram(page, ['порт_1 = вкл']);
  await page.keyboard.press('F5');
  await page.waitForFunction(() => document.getElementById('stError')?.textContent === '  >>> без ошибок');
}

async function editorText(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('[aria-label="программа"] .cm-line')].map((l) => l.textContent).join('\n'),
  );
}

const cacheNames = (page) => page.evaluate(() => caches.keys());

async function until(what, condition, timeout = 10000) {
  const end = Date.now() + timeout;
  while (!(await condition())) {
    if (Date.now() > end) assert.fail(`${what}: not within ${timeout} ms`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

describe('the package for hosting', () => {
  test('holds one folder with the built site, byte for byte', () => {
    const entries = execFileSync('tar', ['-tzf', archive], { encoding: 'utf8' }).split('\n').filter(Boolean);
    assert.deepEqual(entries.filter((e) => !e.startsWith(`${top}/`)), []);
    const list = files(hosted);
    assert.deepEqual(list, files(site), 'the archive is not the built site: run scripts/web_package.sh');
    for (const file of list) assert.ok(readFileSync(join(hosted, file)).equals(readFileSync(join(site, file))), file);
    for (const needed of ['./index.html', './sw.js', './manifest.webmanifest'])
      assert.ok(list.includes(needed), `${needed} in ${list.join(' ')}`);
    for (const module of ['quorvel_core', 'quorvel_session'])
      assert.ok(list.some((f) => f.startsWith(`./assets/${module}-`) && f.endsWith('.wasm')), `${module} in ${list.join(' ')}`);
    // The worker keeps every file but itself.
    const kept = JSON.parse(/const build = (\{[^;]*\});/.exec(readFileSync(join(hosted, 'sw.js'), 'utf8'))[1]).files;
    assert.deepEqual(kept.map((f) => `./${f}`), list.filter((f) => f !== './sw.js'));
  });

  test("the manifest's icons are in it, at the sizes it gives", () => {
    const manifest = JSON.parse(readFileSync(join(hosted, 'manifest.webmanifest'), 'utf8'));
    assert.deepEqual(
      [manifest.name, manifest.short_name, manifest.lang, manifest.start_url, manifest.display],
      ['Quorvel VX5-20', 'Quorvel', 'ru', './', 'standalone'],
    );
    const sizes = manifest.icons.map((icon) => {
      const png = readFileSync(join(hosted, icon.src));
      assert.equal(png.toString('latin1', 1, 4), 'PNG', icon.src);
      assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
      return `${icon.sizes} ${icon.purpose}`;
    });
    for (const needed of ['192x192 any', '512x512 any']) assert.ok(sizes.includes(needed), sizes.join(', '));
  });
});

describe('without a network', () => {
  test('after one visit the page opens and checks a program, on its own board', async () => {
    await harness.serveFolder(hosted);
    const { context, page, errors } = await firstVisit();
    await page.close();
    await networkGone();
    const again = await visitAgain(context, errors);
    assert.equal(await again.evaluate(() => navigator.serviceWorker.controller !== null), true);
    await checksProgram(again);
    // The session's module came from the kept site: the page's own board answers.
    await waitForText(panel(again, 'связь'), (t) => t.startsWith('СВЯЗЬ-ОК'), 'the link');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('after one visit a real board over Web Serial', { skip: !existsSync(boardPath) && `no quorvel-board at ${boardPath} (set QUORVEL_BOARD)` }, async (t) => {
    await harness.serveFolder(hosted);
    const bridge = await startBridge();
    t.after(() => bridge.close());
    const { context, page, errors } = await firstVisit([fakeSerialScript(bridge.url)]);
    t.after(() => context.close());
    await page.close();
    await networkGone();
    const again = await visitAgain(context, errors);
    await button(again, 'Подключить плату…').click();
    await waitForText(panel(again, 'порт'), (t) => t === 'Порт webserial - ОК', 'the port');
    await waitForText(panel(again, 'связь'), (t) => t.startsWith('СВЯЗЬ-ОК'), 'the link');
    await checksProgram(again);
    assert.deepEqual(errors, []);
  });
});

describe('a new version of the site', () => {
  test('replaces the kept one on the next visit; unsaved work is offered back', async () => {
    await harness.serveFolder(hosted);
    const { context, page, errors } = await firstVisit();
    const first = versionOf(hosted);
    assert.deepEqual(await cacheNames(page), [`quorvel / ${first}`]);
    await typeProgram(page, ['порт_1 = вкл', 'пауза']);

    // The next build: another page (a marker in it), so another worker version.
    const next = join(work, 'next');
    cpSync(hosted, next, { recursive: true });
    const html = readFileSync(join(next, 'index.html'), 'utf8');
    writeFileSync(join(next, 'index.html'), html.replace('</head>', '<meta name="quorvel-next" content="1" /></head>'));
    const second = `${first.split('-')[0]}-next`;
    const worker = readFileSync(join(next, 'sw.js'), 'utf8');
    writeFileSync(join(next, 'sw.js'), worker.replace(`"version": "${first}"`, `"version": "${second}"`));
    await harness.serveFolder(next);

    // Reloaded as the user reloads it: leaving with unsaved work asks first.
    page.once('dialog', (d) => d.accept());
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    const marker = (p) => p.locator('meta[name="quorvel-next"]').count();
    assert.equal(await marker(page), 1, 'the page is the old one');
    // The new worker has the new site; the old one's copy is gone.
    await until('the new version kept alone', async () => (await cacheNames(page)).join() === `quorvel / ${second}`);
    const question = page.getByRole('dialog');
    await question.waitFor();
    assert.match(await question.textContent(), /Восстановить несохранённую программу\?/);
    await question.getByRole('button', { name: 'Да' }).click();
    assert.equal(await editorText(page), 'порт_1 = вкл\nпауза');

    // The kept site is the new one, and the work is still offered back without a network.
    await page.close();
    await networkGone();
    const offline = await visitAgain(context, errors);
    assert.equal(await marker(offline), 1, 'the kept page is the old one');
    await offline.getByRole('dialog').getByRole('button', { name: 'Да' }).click();
    assert.equal(await editorText(offline), 'порт_1 = вкл\nпауза');
    assert.equal(await offline.title(), 'Quorvel VX5-20 v2.0 — прог_0001.txt *');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('installing', () => {
  test('Chromium offers to install the page', async () => {
    await harness.serveFolder(hosted);
    const context = await launchProfile(join(work, 'profile'));
    try {
      const page = context.pages()[0] ?? (await context.newPage());
      await page.goto(harness.url);
      await page.waitForSelector('html[data-ready="true"]');
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      const cdp = await context.newCDPSession(page);
      const manifest = await cdp.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, []);
      assert.equal(new URL(manifest.url).pathname, '/manifest.webmanifest');
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      // The tab's icon is the app's.
      const icon = await page.evaluate(() => fetch(document.querySelector('link[rel=icon]').href).then((r) => r.status));
      assert.equal(icon, 200);
    } finally {
      await context.close();
    }
  });
});

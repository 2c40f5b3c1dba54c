// The page as a school hosts it: the archive of scripts/web_package.sh unpacked and served, kept by
// the browser after one visit and opened again with the server gone, replaced by a new version of
// the site without losing unsaved work, and offered for installation by Chromium.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { fakeSerialScript } from './fake_serial.mjs';
import {
  button,
  editorText,
  launchProfile,
  openPage,
  panel,
  repo,
  site,
  startHarness,
  typeProgram,
  waitForText,
} from './harness.mjs';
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

// The versions of the site the browser keeps (the worker's note of open pages left out).
const cacheNames = (page) => page.evaluate(async () => (await caches.keys()).filter((n) => !n.endsWith(' pages')).sort());

// The next build of a site: a copy in which each change replaces one file's name (and every mention of
// it) or text, and the worker has a new version; files not listed stay as they are.
function nextSite(from, name, { rename = {}, text = {}, remove = [] } = {}) {
  const next = join(work, name);
  cpSync(from, next, { recursive: true });
  // Bytes as they are (the examples are CP1251): read and written as latin1.
  for (const [file, change] of Object.entries(text))
    writeFileSync(join(next, file), change(readFileSync(join(next, file), 'latin1')), 'latin1');
  for (const [oldName, newName] of Object.entries(rename)) renameSync(join(next, oldName), join(next, newName));
  for (const file of files(next).filter((f) => /\.(js|html)$/.test(f))) {
    let code = readFileSync(join(next, file), 'latin1');
    for (const [oldName, newName] of Object.entries(rename))
      code = code.replaceAll(oldName.split('/').at(-1), newName.split('/').at(-1));
    writeFileSync(join(next, file), code, 'latin1');
  }
  for (const file of remove) rmSync(join(next, file));
  const worker = readFileSync(join(next, 'sw.js'), 'utf8');
  let written = worker.replace(`"version": "${versionOf(from)}"`, `"version": "${versionOf(from).split('-')[0]}-${name}"`);
  for (const [oldName, newName] of Object.entries(rename)) written = written.replaceAll(`"${oldName}"`, `"${newName}"`);
  writeFileSync(join(next, 'sw.js'), written);
  return next;
}

// The version the worker in charge runs, once it is the only one: a new version has been kept whole and
// taken over.
async function versionActive(page, version) {
  await until(`version ${version} in charge`, async () =>
    page.evaluate(async (v) => {
      const registration = await navigator.serviceWorker.getRegistration();
      const keys = await caches.keys();
      return !registration.installing && !registration.waiting && registration.active?.state === 'activated' && keys.some((k) => k.endsWith(v));
    }, version),
  );
}

const asset = (folder, pattern) => `assets/${readdirSync(join(folder, 'assets')).find((f) => pattern.test(f))}`;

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
    // One WebAssembly module: the language's and the board's session together.
    const modules = list.filter((f) => f.endsWith('.wasm'));
    assert.equal(modules.length, 1, modules.join(' '));
    assert.ok(modules[0].startsWith('./assets/quorvel_core-'), modules[0]);
    // The compressed copies a server sends in a file's place travel with the site.
    for (const copied of ['./index.html', './sw.js', `./${modules[0].slice(2)}`])
      for (const suffix of ['.br', '.gz']) assert.ok(list.includes(copied + suffix), `${copied}${suffix} in the package`);
    // The worker keeps every file but itself and those copies.
    const kept = JSON.parse(/const build = (\{[^;]*\});/.exec(readFileSync(join(hosted, 'sw.js'), 'utf8'))[1]).files;
    assert.deepEqual(kept.map((f) => `./${f}`), list.filter((f) => f !== './sw.js' && !/\.(br|gz)$/.test(f)));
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
  test('is kept whole in the background and opens from the next visit on; unsaved work is offered back', async () => {
    await harness.serveFolder(hosted);
    const { context, page, errors } = await firstVisit();
    const first = versionOf(hosted);
    assert.deepEqual(await cacheNames(page), [`quorvel / ${first}`]);
    await typeProgram(page, ['порт_1 = вкл', 'пауза']);

    // The next build: another page (a marker in it), so another worker version.
    const next = nextSite(hosted, 'next', {
      text: { 'index.html': (html) => html.replace('</head>', '<meta name="quorvel-next" content="1" /></head>') },
    });
    const second = versionOf(next);
    await harness.serveFolder(next);

    // Reloaded as the user reloads it (leaving with unsaved work asks first): the kept version's page,
    // while the new version is fetched whole.
    page.once('dialog', (d) => d.accept());
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    const marker = (p) => p.locator('meta[name="quorvel-next"]').count();
    assert.equal(await marker(page), 0, 'the page of a version not yet kept whole');
    await versionActive(page, second);
    await page.getByRole('dialog').getByRole('button', { name: 'Да' }).click();
    assert.equal(await editorText(page), 'порт_1 = вкл\nпауза');

    // The next visit opens the new version; the old one goes once no page runs it.
    page.once('dialog', (d) => d.accept());
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.equal(await marker(page), 1, 'the new page');
    await until('the old version gone', async () => (await cacheNames(page)).join() === `quorvel / ${second}`);
    await page.getByRole('dialog').getByRole('button', { name: 'Да' }).click();
    assert.equal(await editorText(page), 'порт_1 = вкл\nпауза');

    // Without a network the new version opens, the work still offered back.
    page.once('dialog', (d) => d.accept());
    await page.close({ runBeforeUnload: true });
    await networkGone();
    const offline = await visitAgain(context, errors);
    assert.equal(await marker(offline), 1, 'the kept page is the new one');
    await offline.getByRole('dialog').getByRole('button', { name: 'Да' }).click();
    assert.equal(await editorText(offline), 'порт_1 = вкл\nпауза');
    assert.equal(await offline.title(), 'Quorvel VX5-20 v2.0 — прог_0001.txt *');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('that is broken (its core missing) never stops the page: the kept version goes on, online too', async () => {
    await harness.serveFolder(hosted);
    const { context, page, errors } = await firstVisit();
    const first = versionOf(hosted);
    const core = asset(hosted, /^quorvel_core-.*\.wasm$/);
    const code = asset(hosted, /^index-.*\.js$/);
    // The next build names a new core and a new bundle, and the core is not on the server.
    const broken = nextSite(hosted, 'broken', {
      rename: { [core]: 'assets/quorvel_core-next.wasm', [code]: 'assets/index-next.js' },
      remove: ['assets/quorvel_core-next.wasm'],
    });
    await harness.serveFolder(broken);
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    await checksProgram(page);
    // The broken version's install fails, and leaves nothing kept of it.
    await until('the broken version given up', async () =>
      page.evaluate(async (v) => {
        const registration = await navigator.serviceWorker.getRegistration();
        const keys = (await caches.keys()).filter((n) => !n.endsWith(' pages'));
        return !registration.installing && keys.join() === v;
      }, `quorvel / ${first}`),
    );

    // Passed the worker by (a reload that skips it), the broken page says so and goes back to the kept one.
    const cdp = await context.newCDPSession(page);
    page.once('dialog', (d) => d.accept());
    await cdp.send('Page.reload', { ignoreCache: true });
    await page.waitForSelector('html[data-ready="true"]', { timeout: 15000 });
    // The work typed before is offered back, as after any reload.
    await page.getByRole('dialog').getByRole('button', { name: 'Да' }).click();
    assert.equal(await editorText(page), 'порт_1 = вкл');
    await checksProgram(page);
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
    assert.deepEqual(errors.filter((e) => !e.includes('Aborted')), []);
    await context.close();

    // With no kept version at all, the page says so in Russian, and the work kept in the browser stays.
    const fresh = await harness.browser.newContext();
    const lone = await fresh.newPage();
    await lone.goto(harness.url);
    await lone.waitForFunction(() => document.getElementById('stError')?.textContent.startsWith('ОШИБКА: страница не запустилась'));
    assert.equal(
      await lone.locator('#stError').textContent(),
      'ОШИБКА: страница не запустилась, не все её файлы загрузились. Несохранённая программа осталась в браузере: откройте страницу позже.',
    );
    await fresh.close();
  });

  test('a page open across an update opens its examples from its own version', async () => {
    await harness.serveFolder(hosted);
    const { context, page, errors } = await firstVisit();
    const first = versionOf(hosted);
    const example = asset(hosted, /^01_porty-.*\.txt$/);
    const exampleText = readFileSync(join(hosted, example), 'latin1');
    // The next build changed the first example: a new name, the old one no longer on the server.
    const next = nextSite(hosted, 'examples', {
      rename: { [example]: 'assets/01_porty-next.txt' },
      text: { [example]: (t) => `// changed\r\n${t}` },
    });
    await harness.serveFolder(next);
    // Another tab brings the new version in and runs it.
    const other = await visitAgain(context, errors);
    await versionActive(other, versionOf(next));
    await other.reload();
    await other.waitForSelector('html[data-ready="true"]');

    // The first page, of the old version, opens the example it knows.
    await page.bringToFront();
    await page.keyboard.press('Control+E');
    await page.getByRole('menuitem').first().click();
    await page.waitForFunction(() => !document.title.includes('прог_0001'));
    assert.equal(await page.getByRole('alertdialog').count(), 0, 'the example could not be opened');
    const firstLine = new TextDecoder('windows-1251').decode(Buffer.from(exampleText, 'latin1')).split('\r\n')[0];
    assert.equal((await editorText(page)).split('\n')[0], firstLine);
    assert.ok((await cacheNames(page)).includes(`quorvel / ${first}`), 'the old version is kept while its page is open');

    // Once that page is closed, its version goes.
    await page.close();
    await other.reload();
    await other.waitForSelector('html[data-ready="true"]');
    await until('the old version gone', async () => !(await cacheNames(other)).includes(`quorvel / ${first}`));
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

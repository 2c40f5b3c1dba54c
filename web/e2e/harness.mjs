// The end-to-end tests' harness: the built page (build-web/site) served on a free local port, and
// Debian's Chromium, headless, driven by playwright-core. No browser is ever downloaded.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { serve } from '../../scripts/serve_web.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const repo = resolve(here, '../..');
export const site = process.env.QUORVEL_WEB_SITE ?? resolve(repo, 'build-web/site');

const chromiumFlags = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// One server and one browser for a test file; every test takes a fresh context (its own storage).
// The server serves the built page, or another folder (an unpacked archive); it can be stopped, as
// a network that is gone, and serve another folder on the same port, as the same site updated.
export async function startHarness({ folder = site } = {}) {
  if (!existsSync(resolve(folder, 'index.html'))) throw new Error(`no page in ${folder}: run scripts/web_build.sh`);
  let server = await serve(folder, 0);
  const port = server.address().port;
  const url = `http://127.0.0.1:${port}/`;
  // headless: --headless; launch() gives the browser a fresh --user-data-dir of its own.
  const browser = await chromium.launch({
    executablePath: process.env.QUORVEL_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: chromiumFlags,
  });
  const stopServer = async () => {
    const running = server;
    server = undefined;
    if (!running) return;
    const closed = new Promise((r) => running.close(r));
    running.closeAllConnections(); // the browser's kept-alive connections go too
    await closed;
  };
  return {
    url,
    browser,
    stopServer,
    async serveFolder(next) {
      await stopServer();
      server = await serve(next, port);
    },
    async close() {
      await browser.close();
      await stopServer();
    },
  };
}

// Chromium on a profile of its own in a folder: newContext's contexts are incognito, and an
// incognito page cannot be installed.
export async function launchProfile(userDataDir) {
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: process.env.QUORVEL_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: chromiumFlags,
    viewport: { width: 1000, height: 760 },
  });
  await context.addInitScript(visitedBefore);
  return context;
}

// The mark a visit leaves (web/src/first_visit.ts): a fresh context with it starts as every later visit
// does, with the editor's one empty line. Every page of the tests has it unless it asks for a first
// visit.
export function visitedBefore() {
  try {
    localStorage.setItem('quorvel.visited', '1');
  } catch {
    // a page whose storage is refused: it cannot tell a first visit either
  }
}

// A page of a fresh context, ready (core loaded, editor focused); its errors are collected. initScripts
// run in the page before its own scripts. The page's Content-Security-Policy holds, except for a page
// whose stand-in serial port reaches its board through a local WebSocket (fake_serial.mjs). firstVisit:
// the page's very first visit, with its starter program.
export async function openPage(
  harness,
  { initScripts = [], viewport = { width: 1000, height: 760 }, firstVisit = false } = {},
) {
  const bypassCSP = initScripts.some((script) => script?.opensWebSocket === true);
  const context = await harness.browser.newContext({ viewport, bypassCSP });
  if (!firstVisit) await context.addInitScript(visitedBefore);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // On the context: a page it opens later (a second visit) runs them too.
  for (const script of initScripts) await context.addInitScript(script?.content !== undefined ? { content: script.content } : script);
  await page.goto(harness.url);
  await page.waitForSelector('html[data-ready="true"]');
  return { page, context, errors };
}

// The link up on the page's own board.
export async function linkUp(page) {
  await waitForText(panel(page, 'связь'), (t) => t.startsWith('СВЯЗЬ-ОК'), 'the link');
  assert.equal(await panel(page, 'порт').textContent(), 'Порт VIRTUAL - ОК');
  // The page's own board shows itself only while it is the one on the line.
  assert.equal(await page.getByRole('region', { name: 'виртуальная плата' }).isVisible(), true);
}

// A page on its own board, the program typed, checked (F5) and uploaded (upload: how the upload is asked).
export async function openPageWithProgram(harness, lines, upload, options) {
  const opened = await openPage(harness, options);
  const { page } = opened;
  await linkUp(page);
  await typeProgram(page, lines);
  await page.keyboard.press('F5');
  await waitForText(messageOf(page), (t) => t.includes('без ошибок'), 'the check', 4000);
  await upload(page);
  await waitForText(messageOf(page), (t) => t === 'загрузка программы...ОК', 'the upload');
  return opened;
}

export function editorOf(page) {
  return page.getByRole('textbox', { name: 'программа', exact: true });
}

// The editor's text as its lines show it, LF between them.
export async function editorText(page) {
  return editorOf(page).evaluate((e) => Array.from(e.querySelectorAll('.cm-line'), (l) => l.textContent).join('\n'));
}

// Every record of the page's store of kept programs (IndexedDB), newest first.
export function storedPrograms(page) {
  return page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('quorvel');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains('programs')) {
            db.close();
            return resolve([]);
          }
          const all = db.transaction('programs').objectStore('programs').getAll();
          all.onsuccess = () => {
            db.close();
            resolve(all.result.sort((a, b) => b.time - a.time));
          };
          all.onerror = () => reject(all.error);
        };
      }),
  );
}

export function messageOf(page) {
  return page.getByRole('status', { name: 'сообщение', exact: true });
}

// A monitor cell's name: its caption, then what it shows ("порт_1: 255 (11111111)", "реле_2: вкл").
export function monitorName(caption) {
  return new RegExp(`^${caption}(: |$)`);
}

// A panel of the status bar (or any group) by its name.
export function panel(page, name) {
  return page.getByRole('group', { name, exact: true });
}

// The locator's text once the predicate holds; fails with the last text after the timeout.
export async function waitForText(locator, predicate, what, timeout = 5000) {
  const end = Date.now() + timeout;
  let text = '';
  while (Date.now() < end) {
    text = (await locator.textContent()) ?? '';
    if (predicate(text)) return text;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.fail(`${what}: still "${text}"`);
}

// The condition's value once it is truthy; fails after the timeout.
export async function until(what, condition, timeout = 5000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) assert.fail(`${what}: not within ${timeout} ms`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Whether leaving the page now would ask first: the page's own answer to the leave event. The
// browser's native question is not raised for it: refusing that question (closing a tab or reloading,
// then staying) now and then leaves headless Chromium stuck or gone, and the test with it.
export function leaveWouldAsk(page) {
  return page.evaluate(() => {
    const leaving = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(leaving);
    return leaving.defaultPrevented;
  });
}

export function button(page, name) {
  return page.getByRole('button', { name, exact: true });
}

// The program in the editor, as if typed; lines joined by LF.
export async function typeProgram(page, lines) {
  const editor = editorOf(page);
  await editor.click();
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Delete');
  await page.keyboard.type(lines.join('\n'));
}

// The stubs of the File System Access pickers: headless Chromium raises no chooser. The page opens
// the file the test puts in window.__nextOpen ({name, bytes: number[]}); every save is recorded in
// window.__saved ({name, suggestedName, bytes: number[]}). No file queued: the user cancelled.
export function filePickerStubs() {
  window.__saved = [];
  window.__pickerCalls = [];
  const abort = () => new DOMException('The user aborted a request.', 'AbortError');
  window.showOpenFilePicker = async (options) => {
    window.__pickerCalls.push({ kind: 'open', options: { ...options, startIn: options?.startIn?.name } });
    const next = window.__nextOpen;
    window.__nextOpen = undefined;
    if (!next) throw abort();
    const file = new File([new Uint8Array(next.bytes)], next.name);
    return [{ kind: 'file', name: next.name, getFile: async () => file }];
  };
  window.showSaveFilePicker = async (options) => {
    window.__pickerCalls.push({ kind: 'save', options: { ...options, startIn: options?.startIn?.name } });
    if (window.__cancelSave) throw abort();
    const name = window.__saveAs ?? options.suggestedName;
    return {
      kind: 'file',
      name,
      getFile: async () => new File([], name),
      createWritable: async () => {
        const chunks = [];
        return {
          write: async (data) => void chunks.push(...(ArrayBuffer.isView(data) ? data : new Uint8Array(data))),
          close: async () => void window.__saved.push({ name, suggestedName: options.suggestedName, bytes: chunks }),
          abort: async () => {},
        };
      },
    };
  };
}

#!/usr/bin/env node
// The page's figures, against the built site (build-web/site) served locally, in Debian's Chromium
// headless through playwright-core (the end-to-end tests' harness): the page usable after a cold load,
// the bytes a gzip-serving host sends, the check of a 1000-line program without its pause, a key typed
// in a text at the program files' size limit (64 KiB as the file would be written), console
// Enter -> outcome over a bridged port against quorvel-board, the polls a second on the board's trace,
// and the renderer's CPU while the page's own virtual board is polled; then, with a program running on
// that board, the polls a second and the renderer's CPU with the timeline closed and open (--timeline:
// that alone); then the site as it is kept for offline use (its files and bytes) and the page opened
// with the server gone (--offline: that alone).
//   node bench/web_bench.mjs [--offline | --timeline] [LOADS] [COMMANDS] [IDLE_SECONDS] [TIMELINE_SECONDS]
// Needs scripts/web_build.sh and build/tools/quorvel-board (or QUORVEL_BOARD).
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { serve } from '../scripts/serve_web.mjs';

import { fakeSerialScript } from '../web/e2e/fake_serial.mjs';
import {
  button,
  editorOf,
  openPageWithProgram,
  panel,
  site,
  startHarness,
  waitForText,
} from '../web/e2e/harness.mjs';
import { received, rq, startBridge } from '../web/e2e/serial_bridge.mjs';

const only = ['--offline', '--timeline', '--idle', '--load'].find((flag) => process.argv.includes(flag));
const args = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const loads = Number(args[0] ?? 7);
const commands = Number(args[1] ?? 30);
const idleSeconds = Number(args[2] ?? 20);
const timelineSeconds = Number(args[3] ?? 20);
const idleRounds = Number(process.env.QUORVEL_IDLE_ROUNDS ?? 3);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const figure = (name, value, goal) => console.log(`${name.padEnd(46)} ${value.padEnd(34)} goal ${goal}`);

// When the page marks itself ready, measured from its navigation's start, and whether the editor has
// the focus then.
// The tool bar is built once the language's core is instantiated, before the board's session opens
// its port (whose waits are the desktop's).
const readyClock = () => {
  new MutationObserver((_, observer) => {
    if (window.__toolbarMs === undefined && document.getElementById('toolbar')?.childElementCount)
      window.__toolbarMs = performance.now();
    if (document.documentElement?.dataset.ready !== 'true') return;
    window.__readyMs = performance.now();
    window.__editorFocused = document.activeElement?.closest('.cm-editor') != null;
    observer.disconnect();
  }).observe(document, { attributes: true, childList: true, subtree: true });
};

// A school's network for the cold loads, QUORVEL_LOAD_NETWORK=LATENCY_MS/MBIT (say 20/20), emulated by
// the browser (DevTools' network conditions); unset, the local server as it is.
const network = (() => {
  const given = process.env.QUORVEL_LOAD_NETWORK;
  if (!given) return undefined;
  const [latency, mbit] = given.split('/').map(Number);
  if (!(latency >= 0) || !(mbit > 0)) throw new Error(`QUORVEL_LOAD_NETWORK=${given}: give LATENCY_MS/MBIT`);
  return { latency, bytesPerSecond: (mbit * 1e6) / 8, text: `${latency} ms, ${mbit} Mbit/s` };
})();

// The time to data-ready of one fresh context (no cache, no service worker yet).
async function coldLoad(harness, url) {
  const context = await harness.browser.newContext({ viewport: { width: 1000, height: 760 } });
  try {
    const page = await context.newPage();
    if (network) {
      const cdp = await context.newCDPSession(page);
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', {
        offline: false,
        latency: network.latency,
        downloadThroughput: network.bytesPerSecond,
        uploadThroughput: network.bytesPerSecond,
      });
    }
    await page.addInitScript(readyClock);
    await page.goto(url);
    await page.waitForSelector('html[data-ready="true"]');
    return await page.evaluate(() => ({
      ms: window.__readyMs,
      toolbarMs: window.__toolbarMs,
      editorFocused: window.__editorFocused,
    }));
  } finally {
    await context.close();
  }
}

// The page's cold loads, each beside one of the blank page from the same kind of server (the browser's
// own start of a context, its navigation and first frame: the floor no page gets under).
async function coldLoads(harness, blank) {
  const times = [];
  const blankTimes = [];
  const coreTimes = [];
  let focused = true;
  for (let i = 0; i < loads; ++i) {
    const { ms, toolbarMs, editorFocused } = await coldLoad(harness, harness.url);
    blankTimes.push((await coldLoad(harness, blank.url)).ms);
    if (!(ms > 0) || !(blankTimes.at(-1) > 0)) throw new Error(`cold load ${i}: no time of readiness`);
    times.push(ms);
    coreTimes.push(toolbarMs);
    focused &&= editorFocused;
  }
  const s = (t) => (t / 1000).toFixed(2);
  const page = median(times);
  const floor = median(blankTimes);
  const over = network ? `, over ${network.text}` : '';
  figure(`page usable after a cold load (median${over})`, `${s(page)} s (blank page ${s(floor)} s)`, '<= 0.6 s');
  console.log(`  ${loads} fresh contexts: ${times.map(s).join(' ')} s; editor focused at ready: ${focused ? 'yes' : 'NO'}`);
  console.log(`  the blank page beside each: ${blankTimes.map(s).join(' ')} s; the page's own part: median ${s(page - floor)} s`);
  console.log(`  core up, tool bar built: median ${s(median(coreTimes))} s (the rest: the board's session and the panels)`);
}

// Every file of the site, the compressed copies beside them left out.
function siteFileList() {
  const files = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) walk(path);
      else if (!/\.(br|gz)$/.test(name)) files.push(path);
    }
  };
  walk(site);
  return files;
}

// What a host sends of a file: its copy of that coding where the build wrote one, else the file.
const sentBytes = (path, suffix) => {
  try {
    return statSync(path + suffix).size;
  } catch {
    return statSync(path).size;
  }
};

function siteBytes() {
  let raw = 0;
  let gzip = 0;
  let br = 0;
  for (const path of siteFileList()) {
    raw += statSync(path).size;
    gzip += sentBytes(path, '.gz');
    br += sentBytes(path, '.br');
  }
  const mb = (n) => (n / 1e6).toFixed(2);
  figure('bytes transferred, gzip (every file of the site)', `${mb(gzip)} MB (brotli ${mb(br)}, raw ${mb(raw)} MB)`, '<= 1.5 MB');
}

// The text of the 1000-line program of the desktop's check benchmark.
function thousandLines() {
  const forms = [
    'метка_1:', 'порт_1 = 01000000', 'порт_3.5 = вкл', 'порт = выкл', 'реле_2 = вкл', 'ключ_6 = выкл',
    'ключ = сохр_1', 'звук = соль+', 'А = А+17', 'В = В-А', 'сохр_2 = порт_4', 'порт_2 = сохр_2', 'пауза+++',
    'если кн_3==выкл тогда переход метка_1', 'если А>100 тогда А=0', '// комментарий', '', 'возврат',
    '\tпорт_7 = В', 'переход метка_1',
  ];
  const lines = [];
  for (let i = 0; i < 1000; ++i) lines.push(i > 0 && i % forms.length === 0 ? 'пауза' : forms[i % forms.length]);
  return lines.join('\n');
}

// F5 with the check's one-second pause cut to nothing: from the end of the pause to the outcome being
// written into the message field (the text taken from the editor, the core's check, the message).
async function check(harness, runs = 9) {
  const context = await harness.browser.newContext();
  const page = await context.newPage();
  await page.goto(harness.url);
  await page.waitForSelector('html[data-ready="true"]');
  await editorOf(page).click();
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Delete');
  await page.keyboard.insertText(thousandLines());
  await page.evaluate(() => {
    window.__checks = [];
    const setTimeoutBefore = window.setTimeout;
    window.setTimeout = (fn, ms, ...rest) =>
      ms === 1000
        ? setTimeoutBefore(() => {
            window.__checkStart = performance.now();
            fn(...rest);
          }, 0)
        : setTimeoutBefore(fn, ms, ...rest);
    const field = document.getElementById('stError');
    const text = Object.getOwnPropertyDescriptor(Node.prototype, 'textContent');
    Object.defineProperty(field, 'textContent', {
      configurable: true,
      get() {
        return text.get.call(this);
      },
      set(value) {
        if (window.__checkStart !== undefined) {
          window.__checks.push({ ms: performance.now() - window.__checkStart, message: value });
          window.__checkStart = undefined;
        }
        text.set.call(this, value);
      },
    });
  });
  for (let i = 0; i < runs; ++i) {
    await page.keyboard.press('F5');
    await page.waitForFunction((n) => window.__checks.length > n, i);
    await sleep(100);
  }
  const checks = await page.evaluate(() => window.__checks);
  const message = checks.at(-1).message.trim();
  const counter = await page.evaluate(() => document.getElementById('stNumLine').textContent);
  figure('check of 1000 lines in the page, no pause', `${median(checks.map((c) => c.ms)).toFixed(1)} ms (median of ${runs})`, '<= 50 ms');
  console.log(`  outcome: "${message}" (line counter "${counter}"); each: ${checks.map((c) => c.ms.toFixed(1)).join(' ')} ms`);
  await context.close();
}

// Keys typed at the end of a text as large as a program file may be (its lines 14 bytes each in the
// file): from the key's press to the frame after the editor took it (the word colours, the size limit,
// the program's change test, the kept work). The page keeps the text at most twice a second.
async function typingAtTheLimit(harness, keys = 60) {
  const context = await harness.browser.newContext();
  const page = await context.newPage();
  await page.goto(harness.url);
  await page.waitForSelector('html[data-ready="true"]');
  await editorOf(page).click();
  const lines = Math.floor(65536 / 14) - 1; // room left for the keys
  await page.keyboard.insertText(Array.from({ length: lines }, () => 'порт_1 = вкл').join('\n'));
  await page.keyboard.press('Control+End');
  await page.keyboard.press('Enter');
  await page.evaluate(() => {
    window.__keys = [];
    let pressed;
    window.addEventListener('keydown', () => (pressed = performance.now()), true);
    new MutationObserver(() => {
      if (pressed === undefined) return;
      const from = pressed;
      pressed = undefined;
      requestAnimationFrame(() => window.__keys.push(performance.now() - from));
    }).observe(document.querySelector('.cm-content'), { childList: true, subtree: true, characterData: true });
  });
  for (let i = 0; i < keys; ++i) {
    await page.keyboard.press(i % 2 ? 'Backspace' : 'KeyA');
    await sleep(50);
  }
  const times = (await page.evaluate(() => window.__keys)).sort((a, b) => a - b);
  const size = await page.evaluate(() => document.querySelector('.cm-content').textContent.length);
  if (times.length < keys * 0.9) throw new Error(`typing: only ${times.length} of ${keys} keys seen`);
  figure('a key at the 64 KiB limit, to the next frame', `${median(times).toFixed(1)} ms (p95 ${times[Math.floor(times.length * 0.95)].toFixed(1)} ms)`, '<= 16 ms');
  console.log(`  ${times.length} keys in a text of ${lines + 1} lines (${size} characters on the screen); slowest ${times.at(-1).toFixed(1)} ms`);
  await context.close();
}

// A page on the bridged board: the polls a second on the board's trace while it idles, then console
// commands from Enter to the outcome said in the page's live region.
async function bridged(harness) {
  const bridge = await startBridge();
  // The stand-in port's socket to the bridge is beyond the page's policy.
  const context = await harness.browser.newContext({ bypassCSP: true });
  const page = await context.newPage();
  await page.addInitScript(fakeSerialScript(bridge.url));
  await page.goto(harness.url);
  await page.waitForSelector('html[data-ready="true"]');
  await button(page, 'Подключить плату…').click();
  await waitForText(panel(page, 'связь'), (t) => t.startsWith('СВЯЗЬ-ОК'), 'the link');

  const pollFrom = bridge.frames().length;
  await sleep(6000);
  const polls = received(bridge.frames(), pollFrom).filter((f) => f.code === rq.status);
  const perSecond = ((polls.length - 1) * 1000) / (polls.at(-1).ms - polls[0].ms);
  figure('polls per second (board trace, 6 s idle)', perSecond.toFixed(2), '19.8-20');

  await page.keyboard.press('F10');
  const consoleBox = page.getByRole('textbox', { name: 'консоль', exact: true });
  await consoleBox.press('End');
  await page.evaluate(() => {
    window.__console = [];
    let enter;
    document.addEventListener(
      'keydown',
      (e) => {
        if (e.key === 'Enter') enter = performance.now();
      },
      true,
    );
    // The outcome is said in the page's one live region as it is written.
    const said = document.getElementById('announcer');
    new MutationObserver(() => window.__console.push(performance.now() - enter)).observe(said, {
      childList: true,
      characterData: true,
      subtree: true,
    });
  });
  for (let i = 0; i < commands; ++i) {
    await page.keyboard.type(i % 2 ? 'порт_1 = выкл' : 'порт_1 = вкл');
    await page.keyboard.press('Enter');
    await page.waitForFunction((n) => window.__console.length > n, i);
    await sleep(37 + ((i * 13) % 50)); // Enter at every phase of the 50 ms cycle
  }
  const times = await page.evaluate(() => window.__console);
  const last = (await consoleBox.inputValue()).split('\n').at(-2);
  figure('console Enter -> outcome, bridged quorvel-board', `${median(times).toFixed(1)} ms (median of ${commands})`, '<= 35 ms');
  console.log(`  last outcome: "${last}"; min ${Math.min(...times).toFixed(1)} max ${Math.max(...times).toFixed(1)} ms`);
  await context.close();
  await bridge.close();
}

// Every process below this one, by its parent in /proc.
function descendants(root) {
  const parent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parent.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const found = [];
  const walk = (pid) => {
    for (const [child, p] of parent) if (p === pid) found.push(child), walk(child);
  };
  walk(root);
  return found;
}

function renderers() {
  return descendants(process.pid).filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer');
    } catch {
      return false;
    }
  });
}

// utime + stime, in clock ticks (100 a second on Linux).
function cpuTicks(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return Number(fields[11]) + Number(fields[12]);
}

// The blank page the idle page is held against: a counter's text changed ten times a second, as the
// status bar's I/O count is, and nothing else. It marks itself ready at once, for the cold loads.
function startBlankSite() {
  const folder = mkdtempSync(join(tmpdir(), 'quorvel-blank-'));
  writeFileSync(
    join(folder, 'index.html'),
    '<!doctype html>\n<html lang="ru"><head><meta charset="utf-8" /><title>blank</title></head>\n' +
      '<body><span id="count">0</span><script src="count.js"></script></body></html>\n',
  );
  writeFileSync(
    join(folder, 'count.js'),
    "document.documentElement.dataset.ready = 'true';\nlet n = 0;\n" +
      "setInterval(() => (document.getElementById('count').textContent = String(++n)), 100);\n",
  );
  return serve(folder, 0).then((server) => ({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => {
      server.closeAllConnections();
      server.close();
      rmSync(folder, { recursive: true, force: true });
    },
  }));
}

// The CPU of the busiest renderer (the page's; Chromium may keep a spare one) over `seconds`, in % of a
// core, and the page's main thread: its tasks, layouts and style recalculations a second (DevTools'
// Performance metrics).
async function rendererLoad(page, seconds) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const pids = renderers();
  if (pids.length === 0) throw new Error('no renderer process found');
  const before = new Map(pids.map((pid) => [pid, cpuTicks(pid)]));
  const m0 = await metrics();
  const start = performance.now();
  await sleep(seconds * 1000);
  const m1 = await metrics();
  const elapsed = (performance.now() - start) / 1000;
  const shares = pids.map((pid) => ((cpuTicks(pid) - before.get(pid)) / 100 / elapsed) * 100);
  const rate = (name) => (m1[name] - m0[name]) / elapsed;
  return {
    cpu: Math.max(...shares),
    shares: pids.map((pid, i) => `${pid}: ${shares[i].toFixed(2)} %`).join(', '),
    taskMs: rate('TaskDuration') * 1000,
    layouts: rate('LayoutCount'),
    styles: rate('RecalcStyleCount'),
    layoutMs: rate('LayoutDuration') * 1000,
    nodes: m1.Nodes,
  };
}

// The page on its own virtual board, polled 20 times a second, left alone, against the blank page, in
// rounds (on a shared machine the CPU wanders: each round holds the two side by side in time): the
// renderer's CPU, and the page's over the blank page's (goal 1.3 at most, each round and the median).
async function idleCpu(harness, blank) {
  const rounds = [];
  for (let round = 0; round < idleRounds; ++round) {
    const blankContext = await harness.browser.newContext();
    let floor;
    try {
      const page = await blankContext.newPage();
      await page.goto(blank.url);
      await sleep(2000);
      const counted = Number(await page.locator('#count').textContent());
      floor = await rendererLoad(page, idleSeconds);
      const advanced = Number(await page.locator('#count').textContent()) - counted;
      if (advanced < idleSeconds * 9) throw new Error(`the blank page counted only ${advanced} in ${idleSeconds} s`);
    } finally {
      await blankContext.close();
    }
    const context = await harness.browser.newContext();
    let load;
    try {
      const page = await context.newPage();
      await page.goto(harness.url);
      await page.waitForSelector('html[data-ready="true"]');
      const link = panel(page, 'связь');
      await waitForText(link, (t) => t.startsWith('СВЯЗЬ-ОК'), 'the link');
      await sleep(2000);
      const ioCount = async () => Number(/I\/O count: (\d+)/.exec(await link.textContent())?.[1]);
      const counted = await ioCount();
      load = await rendererLoad(page, idleSeconds);
      const polled = (await ioCount()) - counted;
      if (!(polled >= idleSeconds * 19)) throw new Error(`the page polled its board only ${polled} times in ${idleSeconds} s`);
    } finally {
      await context.close();
    }
    if (!(floor.cpu > 0) || !(load.cpu > 0)) throw new Error(`round ${round + 1}: no CPU seen (blank ${floor.cpu}, page ${load.cpu})`);
    rounds.push({ floor, load, ratio: load.cpu / floor.cpu, taskRatio: load.taskMs / floor.taskMs });
    const r = rounds.at(-1);
    console.log(
      `  round ${round + 1}: renderer ${load.cpu.toFixed(2)} % against ${floor.cpu.toFixed(2)} %: ${r.ratio.toFixed(2)} x; ` +
        `main thread ${load.taskMs.toFixed(1)} against ${floor.taskMs.toFixed(1)} ms/s in tasks (${r.taskRatio.toFixed(2)} x), ` +
        `layouts ${load.layouts.toFixed(1)}/s (${load.layoutMs.toFixed(2)} ms/s), style ${load.styles.toFixed(1)}/s; renderers ${load.shares}`,
    );
  }
  figure(`idle CPU of the renderer (${idleSeconds} s, virtual board)`, `${median(rounds.map((r) => r.load.cpu)).toFixed(2)} % of a core`, '<= 2 %');
  figure('  idle renderer over the blank page (median)', `${median(rounds.map((r) => r.ratio)).toFixed(2)} x (rounds ${rounds.map((r) => r.ratio.toFixed(2)).join(' ')})`, '<= 1.3 x');
  figure('  idle main thread over the blank page (median)', `${median(rounds.map((r) => r.taskRatio)).toFixed(2)} x (rounds ${rounds.map((r) => r.taskRatio.toFixed(2)).join(' ')})`, '-');
}

// The page's own board runs a program that blinks порт_1 and counts in А and порт_2 (a change every
// 100 ms, and the step at every word); for timelineSeconds with the timeline closed, then as long with it
// open: the polls a second, from the link's I/O count (every reply; only polls meanwhile) as the status
// bar shows it at each of its refreshes, and the renderer's CPU.
async function timelineRunning(harness) {
  const program = ['метка_1:', 'порт_1 = вкл', 'А = А+1', 'порт_2 = А', 'пауза+', 'порт_1 = выкл', 'пауза+', 'переход метка_1'];
  const { page, context } = await openPageWithProgram(harness, program, (p) => p.keyboard.press('F8'));
  await page.keyboard.press('Shift+F9'); // Старт
  await page.evaluate(() => {
    window.__ioCounts = [];
    const link = document.querySelector('[role="group"][aria-label="связь"] span');
    new MutationObserver(() => {
      const count = /I\/O count: (\d+)/.exec(link.textContent);
      if (count) window.__ioCounts.push([performance.now(), Number(count[1])]);
    }).observe(link, { childList: true, characterData: true, subtree: true });
  });
  const measure = async (what) => {
    await sleep(2000);
    const from = await page.evaluate(() => window.__ioCounts.length);
    const pids = renderers();
    const before = new Map(pids.map((pid) => [pid, cpuTicks(pid)]));
    const start = performance.now();
    await sleep(timelineSeconds * 1000);
    const seconds = (performance.now() - start) / 1000;
    const shares = pids.map((pid) => ((cpuTicks(pid) - before.get(pid)) / 100 / seconds) * 100);
    const counts = (await page.evaluate(() => window.__ioCounts)).slice(from);
    const [first, last] = [counts[0], counts.at(-1)];
    const perSecond = ((last[1] - first[1]) * 1000) / (last[0] - first[0]);
    figure(`polls a second, running, timeline ${what}`, perSecond.toFixed(2), '19.8-20');
    figure(`renderer CPU (${timelineSeconds} s), running, timeline ${what}`, `${Math.max(...shares).toFixed(2)} % of a core`, '-');
    console.log(`  renderers: ${pids.map((pid, i) => `${pid}: ${shares[i].toFixed(2)} %`).join(', ')}`);
  };
  await measure('closed');
  await page.keyboard.press('Alt+T');
  await page.getByRole('region', { name: 'Временная диаграмма' }).waitFor();
  await measure('open');
  await context.close();
}

// The site its service worker keeps: every file, and the code (scripts and WebAssembly) raw and as a
// gzip-serving host sends it.
function keptSite() {
  const files = siteFileList();
  const sizes = files.map((path) => {
    const bytes = readFileSync(path);
    return { code: /\.(js|wasm)$/.test(path), raw: bytes.length, gzip: gzipSync(bytes).length };
  });
  const sum = (list, key) => list.reduce((total, s) => total + s[key], 0);
  const code = sizes.filter((s) => s.code);
  const kb = (n) => `${(n / 1000).toFixed(0)} kB`;
  figure('the site: files, bytes', `${files.length} files, ${kb(sum(sizes, 'raw'))}`, '-');
  figure('  of which scripts and wasm (raw / gzip)', `${code.length} files, ${kb(sum(code, 'raw'))} / ${kb(sum(code, 'gzip'))}`, '-');
}

// After one visit, the server stopped: navigation to the page marked ready, each in a new tab of the
// same profile (the kept site from the service worker; the browser's own caches warm as a pupil's).
async function offlineOpen(harness) {
  const context = await harness.browser.newContext({ viewport: { width: 1000, height: 760 } });
  const first = await context.newPage();
  await first.goto(harness.url);
  await first.waitForSelector('html[data-ready="true"]');
  await first.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await first.close();
  await harness.stopServer();
  const times = [];
  try {
    for (let i = 0; i < loads; ++i) {
      const page = await context.newPage();
      await page.addInitScript(readyClock);
      await page.goto(harness.url);
      await page.waitForSelector('html[data-ready="true"]');
      times.push(await page.evaluate(() => window.__readyMs));
      await page.close();
    }
  } finally {
    await context.close();
    await harness.serveFolder(site);
  }
  figure('page usable offline, server stopped (median)', `${(median(times) / 1000).toFixed(2)} s`, '-');
  console.log(`  ${loads} opens: ${times.map((t) => (t / 1000).toFixed(2)).join(' ')} s`);
}

const harness = await startHarness();
const blank = await startBlankSite();
try {
  console.log(`site ${site}; ${harness.browser.version()}`);
  const runs = (flag) => only === undefined || only === flag;
  if (runs('--load')) {
    await coldLoads(harness, blank);
    siteBytes();
  }
  if (only === undefined) {
    await check(harness);
    await typingAtTheLimit(harness);
    await bridged(harness);
  }
  if (runs('--idle')) await idleCpu(harness, blank);
  if (runs('--timeline')) await timelineRunning(harness);
  if (runs('--offline')) {
    keptSite();
    await offlineOpen(harness);
  }
} finally {
  blank.close();
  await harness.close();
}

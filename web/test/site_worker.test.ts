import { mkdirSync, mkdtempSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { afterEach, describe, expect, it, vi } from 'vitest';

import { describeSite, workerSource, type SiteBuild } from '../offline/site_worker';

const folders: string[] = [];
afterEach(() => {
  for (const folder of folders.splice(0)) rmSync(folder, { recursive: true, force: true });
});

// A small built site: a page, hashed assets, the public folder's files and an old worker.
function site(): string {
  const dir = mkdtempSync(join(tmpdir(), 'quorvel-site-'));
  folders.push(dir);
  mkdirSync(join(dir, 'assets'));
  mkdirSync(join(dir, 'icons'));
  const files: Record<string, string> = {
    'index.html': '<!doctype html>',
    'assets/index-a1.js': 'code',
    'assets/quorvel_core-b2.wasm': '\0asm',
    'icons/quorvel-192.png': 'png',
    'manifest.webmanifest': '{}',
    'sw.js': 'an older worker',
  };
  for (const [name, text] of Object.entries(files)) writeFileSync(join(dir, name), text);
  return dir;
}

describe('the list of the site and its version', () => {
  it('lists every file but the worker and precompressed copies, by its path in the site, in order', () => {
    const dir = site();
    writeFileSync(join(dir, 'assets/index-a1.js.gz'), 'gz');
    writeFileSync(join(dir, 'assets/index-a1.js.br'), 'br');
    expect(describeSite(dir, '2.0.0').files).toEqual([
      'assets/index-a1.js',
      'assets/quorvel_core-b2.wasm',
      'icons/quorvel-192.png',
      'index.html',
      'manifest.webmanifest',
    ]);
  });

  // [what changes, the change] -> a new version; the worker itself does not count.
  const changes: [string, (dir: string) => void, boolean][] = [
    ['nothing', () => {}, false],
    ['the worker', (dir) => writeFileSync(join(dir, 'sw.js'), 'yet another'), false],
    ['one byte of the core', (dir) => writeFileSync(join(dir, 'assets/quorvel_core-b2.wasm'), '\0asn'), true],
    ['a file renamed', (dir) => renameSync(join(dir, 'icons/quorvel-192.png'), join(dir, 'icons/q.png')), true],
    ['a file added', (dir) => writeFileSync(join(dir, 'robots.txt'), ''), true],
    ['a precompressed copy added', (dir) => writeFileSync(join(dir, 'index.html.br'), 'br'), false],
    // the same bytes split differently between two files
    ['bytes moved between files', (dir) => {
      writeFileSync(join(dir, 'assets/index-a1.js'), 'cod');
      writeFileSync(join(dir, 'assets/quorvel_core-b2.wasm'), 'e\0asm');
    }, true],
  ];
  it.each(changes)('%s: a new version %s', (_, change, changed) => {
    const dir = site();
    const before = describeSite(dir, '2.0.0').version;
    change(dir);
    const after = describeSite(dir, '2.0.0').version;
    expect(before).toMatch(/^2\.0\.0-[0-9a-f]{16}$/);
    expect(after !== before).toBe(changed);
  });
});

// The worker's code run against stand-ins for the worker's world: its scope, the caches, the open pages
// (clients), the network.
interface WorkerEvent {
  request?: Request;
  clientId?: string;
  resultingClientId?: string;
  waitUntil(p: Promise<unknown>): void;
  respondWith(p: Promise<Response>): void;
}
type Handler = (event: WorkerEvent) => void;

function worker(
  build: SiteBuild,
  scope: string,
  network: (url: string, init?: RequestInit) => Promise<Response>,
  stores = new Map<string, Map<string, Response>>(),
  openPages = new Set<string>(),
) {
  const handlers = new Map<string, Handler>();
  const caches = {
    open: async (name: string) => {
      if (!stores.has(name)) stores.set(name, new Map());
      const store = stores.get(name)!;
      return {
        addAll: async (requests: Request[]) => {
          const answers = await Promise.all(requests.map((r) => network(r.url)));
          if (answers.some((a) => !a.ok)) throw new TypeError('a file of the version is missing');
          requests.forEach((r, i) => store.set(r.url, answers[i]!));
        },
        match: async (url: string) => store.get(url)?.clone(),
        put: async (url: string, response: Response) => void store.set(url, response),
        delete: async (url: string) => store.delete(url),
      };
    },
    has: async (name: string) => stores.has(name),
    keys: async () => [...stores.keys()],
    delete: async (name: string) => stores.delete(name),
  };
  const self = {
    registration: { scope },
    addEventListener: (type: string, handler: Handler) => handlers.set(type, handler),
    skipWaiting: async () => {},
    clients: { claim: async () => {}, matchAll: async () => [...openPages].map((id) => ({ id })) },
  };
  const code = readFileSync(fileURLToPath(new URL('../offline/sw.js', import.meta.url)), 'utf8');
  new Function('self', 'caches', 'fetch', workerSource(build, code))(self, caches, (r: Request, init?: RequestInit) =>
    network(r.url, init),
  );
  const run = async (type: string, request?: Request, client: { clientId?: string; resultingClientId?: string } = {}) => {
    const waited: Promise<unknown>[] = [];
    let answer: Promise<Response> | undefined;
    handlers.get(type)!({ request, ...client, waitUntil: (p) => void waited.push(p), respondWith: (p) => (answer = p) });
    const response = await answer;
    await Promise.all(waited);
    return response;
  };
  return { stores, openPages, run };
}

describe('the worker', () => {
  const scope = 'http://school.example/quorvel/';
  const build: SiteBuild = { version: '2.0.0-new', files: ['assets/a-1.js', 'index.html'] };
  const older: SiteBuild = { version: '2.0.0-old', files: ['assets/a-0.js', 'index.html'] };
  const served = (url: string) => Promise.resolve(new Response(`served ${url}`));
  const request = (path: string, mode: RequestMode = 'no-cors') => ({ url: scope + path, method: 'GET', mode }) as Request;
  const text = async (response: Response | undefined) => (response ? response.text() : undefined);
  const versions = (stores: Map<string, unknown>) => [...stores.keys()].filter((k) => !k.endsWith(' pages')).sort();

  it('keeps its version whole, and an older one only while a page of it is open', async () => {
    // The older version kept, one page open on it.
    const old = worker(older, scope, served);
    await old.run('install');
    await old.run('activate');
    old.openPages.add('page-1');
    await old.run('fetch', request('', 'navigate'), { resultingClientId: 'page-1' });
    old.stores.set('quorvel /other/ 1.0.0-x', new Map()); // another site on the same host

    const next = worker(build, scope, served, old.stores, old.openPages);
    await next.run('install');
    await next.run('activate');
    expect(versions(next.stores)).toEqual(['quorvel /other/ 1.0.0-x', 'quorvel /quorvel/ 2.0.0-new', 'quorvel /quorvel/ 2.0.0-old']);
    expect([...next.stores.get('quorvel /quorvel/ 2.0.0-new')!.keys()]).toEqual([scope + 'assets/a-1.js', scope + 'index.html']);
    // The old page still finds its files; a new page gets the new version.
    expect(await text(await next.run('fetch', request('assets/a-0.js'), { clientId: 'page-1' }))).toBe(`served ${scope}assets/a-0.js`);
    next.openPages.delete('page-1');
    next.openPages.add('page-2');
    expect(await text(await next.run('fetch', request('', 'navigate'), { resultingClientId: 'page-2' }))).toBe(`served ${scope}index.html`);
    // The old page closed: its version goes as the next page asks for its first file.
    await next.run('fetch', request('assets/a-1.js'), { clientId: 'page-2' });
    expect(versions(next.stores)).toEqual(['quorvel /other/ 1.0.0-x', 'quorvel /quorvel/ 2.0.0-new']);
  });

  it('never installs a version whose files are not all there', async () => {
    const { stores, run } = worker(build, scope, (url) =>
      url.endsWith('a-1.js') ? Promise.resolve(new Response('', { status: 404 })) : served(url),
    );
    await expect(run('install')).rejects.toThrow(/missing/);
    expect([...(stores.get('quorvel /quorvel/ 2.0.0-new') ?? new Map()).keys()]).toEqual([]);
  });

  it('answers its files from the cache, leaves other requests to the network', async () => {
    let online = true;
    const { run } = worker(build, scope, (url) => (online ? served(url) : Promise.reject(new TypeError('offline'))));
    await run('install');
    online = false;
    expect(await text(await run('fetch', request('assets/a-1.js?v=1')))).toBe(`served ${scope}assets/a-1.js`);
    await expect(run('fetch', request('assets/a-0.js'))).rejects.toThrow('offline');
  });

  // A school's file beside the site (classroom.json, its tasks): the network's answer first, each
  // kept apart from the versions; without the network, or with a failing server, the last copy; a file
  // the server no longer has is forgotten.
  it('asks the network first for a school’s file and keeps its last copy', async () => {
    let answer: (url: string) => Promise<Response> = (url) => Promise.resolve(new Response(`first ${url}`));
    const { run, stores } = worker(build, scope, (url) =>
      url.endsWith('.json') || url.endsWith('.task') ? answer(url) : served(url),
    );
    await run('install');
    const classroom = scope + 'classroom.json';
    expect(await text(await run('fetch', request('classroom.json')))).toBe(`first ${classroom}`);
    answer = (url) => Promise.resolve(new Response(`edited ${url}`));
    expect(await text(await run('fetch', request('classroom.json')))).toBe(`edited ${classroom}`);
    const rows: [string, () => Promise<Response>, string | undefined][] = [
      ['without a network', () => Promise.reject(new TypeError('offline')), `edited ${classroom}`],
      ['with a failing server', () => Promise.resolve(new Response('', { status: 503 })), `edited ${classroom}`],
      ['once the server has it no more', () => Promise.resolve(new Response('gone', { status: 404 })), 'gone'],
    ];
    for (const [what, network, expected] of rows) {
      answer = network;
      expect(await text(await run('fetch', request('classroom.json'))), what).toBe(expected);
    }
    answer = () => Promise.reject(new TypeError('offline'));
    await expect(run('fetch', request('classroom.json'))).rejects.toThrow('offline');
    expect(versions(stores)).toEqual(['quorvel /quorvel/ 2.0.0-new', 'quorvel /quorvel/ school']);
  });

  // A server that takes the request and never answers must not hold the page's start up.
  it('answers from the kept copy when the network does not answer in time, and keeps the late answer', async () => {
    vi.useFakeTimers();
    try {
      let late: (r: Response) => void = () => {};
      let answer: () => Promise<Response> = () => Promise.resolve(new Response('kept'));
      const { run } = worker(build, scope, (url) => (url.endsWith('.json') ? answer() : served(url)));
      await run('install');
      await run('fetch', request('classroom.json'));
      answer = () => new Promise((resolve) => (late = resolve));
      const slow = run('fetch', request('classroom.json'));
      await vi.advanceTimersByTimeAsync(3999);
      let settled = false;
      void slow.then(() => (settled = true));
      await vi.advanceTimersByTimeAsync(0);
      expect(settled).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      expect(await text(await slow)).toBe('kept');
      late(new Response('late'));
      await vi.advanceTimersByTimeAsync(0);
      answer = () => Promise.reject(new TypeError('offline'));
      expect(await text(await run('fetch', request('classroom.json')))).toBe('late');
    } finally {
      vi.useRealTimers();
    }
  });

  it('keeps a school’s files through the clean-up of old versions', async () => {
    const { run, stores, openPages } = worker(build, scope, served);
    await run('install');
    await run('fetch', request('lesson/a.task'));
    openPages.clear();
    await run('activate');
    expect(versions(stores)).toEqual(['quorvel /quorvel/ 2.0.0-new', 'quorvel /quorvel/ school']);
  });

  // [the network's answer, what a visit gets]: always the kept page of the complete version.
  const navigations: [string, () => Promise<Response>][] = [
    ['online, the server sending a newer page', () => Promise.resolve(new Response('a page naming files not kept'))],
    ['without a network', () => Promise.reject(new TypeError('offline'))],
    ['with a failing server', () => Promise.resolve(new Response('', { status: 503 }))],
  ];
  it.each(navigations)('a visit %s gets the kept page', async (_, answer) => {
    let installed = false;
    const { run } = worker(build, scope, (url) => (installed ? answer() : served(url)));
    await run('install');
    installed = true;
    expect(await text(await run('fetch', request('', 'navigate'), { resultingClientId: 'p' }))).toBe(`served ${scope}index.html`);
    expect(await text(await run('fetch', request('index.html?x=1', 'navigate'), { resultingClientId: 'q' }))).toBe(`served ${scope}index.html`);
  });
});

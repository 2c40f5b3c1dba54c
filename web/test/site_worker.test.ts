import { mkdirSync, mkdtempSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { afterEach, describe, expect, it } from 'vitest';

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
  it('lists every file but the worker, by its path in the site, in order', () => {
    expect(describeSite(site(), '2.0.0').files).toEqual([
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

// The worker's code run against stand-ins for the worker's world: its scope, the caches, the network.
type Handler = (event: { request?: Request; waitUntil(p: Promise<unknown>): void; respondWith(p: Promise<Response>): void }) => void;

function worker(build: SiteBuild, scope: string, network: (url: string, init?: RequestInit) => Promise<Response>) {
  const stores = new Map<string, Map<string, Response>>();
  const handlers = new Map<string, Handler>();
  const caches = {
    open: async (name: string) => {
      if (!stores.has(name)) stores.set(name, new Map());
      const store = stores.get(name)!;
      return {
        addAll: async (requests: Request[]) => {
          for (const r of requests) store.set(r.url, await network(r.url));
        },
        match: async (url: string) => store.get(url)?.clone(),
      };
    },
    keys: async () => [...stores.keys()],
    delete: async (name: string) => stores.delete(name),
  };
  const self = {
    registration: { scope },
    addEventListener: (type: string, handler: Handler) => handlers.set(type, handler),
    skipWaiting: async () => {},
    clients: { claim: async () => {} },
  };
  const code = readFileSync(fileURLToPath(new URL('../offline/sw.js', import.meta.url)), 'utf8');
  new Function('self', 'caches', 'fetch', workerSource(build, code))(self, caches, (r: Request, init?: RequestInit) =>
    network(r.url, init),
  );
  const run = async (type: string, request?: Request) => {
    let waited: Promise<unknown> | undefined;
    let answer: Promise<Response> | undefined;
    handlers.get(type)!({ request, waitUntil: (p) => (waited = p), respondWith: (p) => (answer = p) });
    await waited;
    return answer;
  };
  return { stores, run };
}

describe('the worker', () => {
  const scope = 'http://school.example/quorvel/';
  const build: SiteBuild = { version: '2.0.0-new', files: ['assets/a-1.js', 'index.html'] };
  const served = (url: string) => Promise.resolve(new Response(`served ${url}`));
  const request = (path: string, mode: RequestMode = 'no-cors') => ({ url: scope + path, method: 'GET', mode }) as Request;

  it('keeps its version whole and drops its own older versions only', async () => {
    const { stores, run } = worker(build, scope, served);
    stores.set('quorvel /quorvel/ 2.0.0-old', new Map());
    stores.set('quorvel /other/ 1.0.0-x', new Map()); // another site on the same host
    await run('install');
    await run('activate');
    expect([...stores.keys()].sort()).toEqual(['quorvel /other/ 1.0.0-x', 'quorvel /quorvel/ 2.0.0-new']);
    expect([...stores.get('quorvel /quorvel/ 2.0.0-new')!.keys()]).toEqual([scope + 'assets/a-1.js', scope + 'index.html']);
  });

  it('answers its files from the cache, leaves other requests to the network', async () => {
    let online = true;
    const { run } = worker(build, scope, (url) => (online ? served(url) : Promise.reject(new TypeError('offline'))));
    await run('install');
    online = false;
    expect(await (await run('fetch', request('assets/a-1.js?v=1')))!.text()).toBe(`served ${scope}assets/a-1.js`);
    expect(await run('fetch', request('assets/a-0.js'))).toBeUndefined();
  });

  // [the network's answer to the page, what the page gets]
  const navigations: [string, () => Promise<Response>, string][] = [
    ['the network first', () => Promise.resolve(new Response('new page')), 'new page'],
    ['the kept page without a network', () => Promise.reject(new TypeError('offline')), `served ${scope}index.html`],
    ['the kept page when the server fails', () => Promise.resolve(new Response('', { status: 503 })), `served ${scope}index.html`],
  ];
  it.each(navigations)('a visit gets %s', async (_, answer, page) => {
    let installed = false;
    const asked: (RequestCache | undefined)[] = [];
    const { run } = worker(build, scope, (url, init) => {
      if (!installed) return served(url);
      asked.push(init?.cache);
      return answer();
    });
    await run('install');
    installed = true;
    expect(await (await run('fetch', request('', 'navigate')))!.text()).toBe(page);
    // Past the HTTP cache, or a server's caching headers would hide a new version.
    expect(asked).toEqual(['no-cache']);
  });
});

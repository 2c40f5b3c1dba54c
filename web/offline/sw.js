// The page's service worker: after one visit the page opens and works with no network at all. The
// build (web/offline/site_worker.ts) puts `build` in front of this code: every file of the site and a
// version that changes whenever any file does, so that a new site is a new worker to the browser.
//
// Every file of one version is kept in one cache, filled whole before the worker takes over, so the
// page never mixes the files of two versions. The files are answered from that cache; the page itself
// is asked of the network first, so that the first visit after the site changed already gets the new
// page (whose new files pass through to the network until the new worker has them), and from the
// cache when the network does not answer.
/* global build */

const scope = new URL(self.registration.scope);
// Caches are per origin: the scope's path in the name keeps two sites on one host apart.
const cachePrefix = `quorvel ${scope.pathname} `;
const cacheName = cachePrefix + build.version;
const pageUrl = new URL('index.html', scope).href;
const files = new Set(build.files.map((file) => new URL(file, scope).href));
// How long a navigation waits for the network before the kept page is shown (a network that takes
// requests and never answers them).
const networkWait = 3000;

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(cacheName);
      // Revalidated, not taken from the HTTP cache unasked: the kept copy must be this version's.
      await cache.addAll([...files].map((url) => new Request(url, { cache: 'no-cache' })));
      // A new version takes over at once; the open pages already hold everything they load.
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys())
        if (name.startsWith(cachePrefix) && name !== cacheName) await caches.delete(name);
      await self.clients.claim();
    })(),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  if (request.mode === 'navigate') {
    event.respondWith(page(request));
    return;
  }
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  // Anything not of the site (another version's file, another host) is the network's.
  if (!files.has(url.href)) return;
  event.respondWith(kept(url.href).then((response) => response ?? fetch(request)));
});

async function kept(url) {
  const cache = await caches.open(cacheName);
  return cache.match(url);
}

async function page(request) {
  // Revalidated (a 304 is cheap): a page a server lets browsers keep for a while would hide a new version.
  const network = fetch(request, { cache: 'no-cache' });
  network.catch(() => {}); // answered by the kept page instead
  let timer;
  const late = new Promise((resolve) => {
    timer = setTimeout(resolve, networkWait);
  });
  try {
    const response = await Promise.race([network, late]);
    // A server that answers but fails (5xx, in the middle of an update) is no better than none.
    if (response && response.status < 500) return response;
  } catch {
    // no network: the kept page
  } finally {
    clearTimeout(timer);
  }
  return (await kept(pageUrl)) ?? network;
}

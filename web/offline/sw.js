// The page's service worker: after one visit the page opens and works with no network at all. The
// build (web/offline/site_worker.ts) puts `build` in front of this code: the site's files and a version
// made of their contents, so that a new site is a new worker to the browser.
//
// How versions are kept and served (every file added to the site later follows these rules):
// - A version is the list build.files with build.version. It is kept in one cache of its own, filled
//   whole at install before the version serves anything; a version whose files cannot all be fetched
//   (a site copied half, a file missing) never installs, and the one before goes on serving.
// - Every navigation in the scope gets the page (index.html) of the newest complete version: this
//   worker's own. A page the server sends is used only once its version is complete, so a page never
//   names files that are not kept. A new version is fetched whole in the background after the site
//   changed, takes over at once (skipWaiting), and its page is served from the next navigation on.
// - A file of the site is answered from the version the asking page runs (the worker notes which
//   version each page it served runs), else from any kept version (asset names carry their content's
//   hash), else from the network. So a page open across an update goes on finding its examples, help
//   and code.
// - An older version's cache is kept while a page of it is open, and deleted once none is.
// - Files outside the list are not part of any version: a school's own files beside the site
//   (classroom.json and the tasks it lists), meant to change without a new site, are asked of the
//   network first, and the last copy of each is kept apart from the versions, for a day without the
//   network; a file the server no longer has (404) is forgotten. Precompressed copies (.gz, .br)
//   beside the files are the server's business and stay out of the list (site_worker.ts).
/* global build */

const scope = new URL(self.registration.scope);
// Caches are per origin: the scope's path in the names keeps two sites on one host apart.
const cachePrefix = `quorvel ${scope.pathname} `;
const cacheName = cachePrefix + build.version;
// Which version each open page runs: {clientId: cache name}, one entry of a cache of its own.
const pagesCache = `${cachePrefix}pages`;
const pagesEntry = new URL('quorvel-pages.json', scope).href;
// The school's own files, by address: the last copy the network gave.
const schoolCache = `${cachePrefix}school`;
const pageUrl = new URL('index.html', scope).href;
const files = new Set(build.files.map((file) => new URL(file, scope).href));

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(cacheName);
      // Revalidated, not taken from the HTTP cache unasked: the kept copy must be this version's.
      try {
        await cache.addAll([...files].map((url) => new Request(url, { cache: 'no-cache' })));
      } catch (error) {
        await caches.delete(cacheName); // a version that is not whole is not kept at all
        throw error;
      }
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      await self.clients.claim();
      await noteUnknownPages();
      await cleanUp();
    })(),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  if (request.mode === 'navigate') {
    event.respondWith(navigation(event));
    return;
  }
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  if (!url.href.startsWith(scope.href)) return;
  event.respondWith(
    files.has(url.href)
      ? keptFile(url.href, event.clientId).then((response) => response ?? fetch(request))
      : keptFile(url.href, event.clientId).then((response) => response ?? schoolFile(request, url.href)),
  );
  // A page's first file: the page it replaced (a reload, a link) is gone by now.
  if (event.clientId && !cleanedFor.has(event.clientId)) {
    cleanedFor.add(event.clientId);
    event.waitUntil(cleanUp());
  }
});

const cleanedFor = new Set();

async function navigation(event) {
  const url = new URL(event.request.url);
  const isPage = url.pathname === scope.pathname || url.href.split('?')[0] === pageUrl;
  const kept = isPage ? await (await caches.open(cacheName)).match(pageUrl) : undefined;
  if (!kept) return fetch(event.request); // not the page, or no version is complete yet
  event.waitUntil(notePage(event.resultingClientId, cacheName));
  return kept;
}

// The file from the version the page runs, else from any kept version.
async function keptFile(url, clientId) {
  const pages = await readPages();
  const own = pages[clientId];
  if (own) {
    const response = await (await caches.open(own)).match(url);
    if (response) return response;
  }
  for (const name of await versions()) {
    const response = await (await caches.open(name)).match(url);
    if (response) return response;
  }
  return undefined;
}

// A school's file: the network's answer, kept; without the network, the copy kept last. A server that
// is there but does not answer would hold the page's start up for the browser's own time-out (minutes):
// after a few seconds the kept copy answers instead, if there is one, and the network's answer, when
// it comes, is still kept for the next visit.
const schoolWait = 4000;

async function schoolFile(request, url) {
  const network = fetch(request).then(
    async (answer) => {
      if (answer.ok) {
        await (await caches.open(schoolCache)).put(url, answer.clone());
      } else if (answer.status === 404 || answer.status === 410) {
        if (await caches.has(schoolCache)) await (await caches.open(schoolCache)).delete(url);
      } else {
        // The server is there but failing: the last good copy serves better than its error.
        const kept = await keptSchoolFile(url);
        if (kept) return kept;
      }
      return answer;
    },
    async (error) => {
      const kept = await keptSchoolFile(url);
      if (kept) return kept;
      throw error;
    },
  );
  const keptAfterWait = new Promise((resolve) => {
    setTimeout(() => void keptSchoolFile(url).then((kept) => kept && resolve(kept)), schoolWait);
  });
  return Promise.race([network, keptAfterWait]);
}

async function keptSchoolFile(url) {
  return (await caches.has(schoolCache)) ? (await caches.open(schoolCache)).match(url) : undefined;
}

// The kept versions, this worker's first.
async function versions() {
  const names = (await caches.keys()).filter(
    (name) => name.startsWith(cachePrefix) && name !== pagesCache && name !== schoolCache,
  );
  return [cacheName, ...names.filter((name) => name !== cacheName)];
}

// Read once a worker's life, then kept here as it is written.
let pagesRead;

async function readPages() {
  pagesRead ??= (async () => {
    const response = await (await caches.open(pagesCache)).match(pagesEntry);
    try {
      return response ? await response.json() : {};
    } catch {
      return {};
    }
  })();
  return { ...(await pagesRead) };
}

async function writePages(pages) {
  pagesRead = Promise.resolve({ ...pages });
  const body = JSON.stringify(pages);
  await (await caches.open(pagesCache)).put(pagesEntry, new Response(body, { headers: { 'content-type': 'application/json' } }));
}

async function notePage(clientId, version) {
  if (!clientId) return;
  const pages = await readPages();
  pages[clientId] = version;
  await writePages(pages);
}

// Pages no worker served (opened before the first version was kept) run the version kept before this
// one, or this one on a first visit.
async function noteUnknownPages() {
  const pages = await readPages();
  const older = (await versions()).filter((name) => name !== cacheName);
  for (const client of await self.clients.matchAll({ includeUncontrolled: true, type: 'window' }))
    pages[client.id] ??= older[0] ?? cacheName;
  await writePages(pages);
}

// Forgets the pages that are closed, and deletes every version that no open page runs but this one.
async function cleanUp() {
  const open = new Set((await self.clients.matchAll({ includeUncontrolled: true, type: 'window' })).map((c) => c.id));
  const pages = await readPages();
  for (const id of Object.keys(pages)) if (!open.has(id)) delete pages[id];
  await writePages(pages);
  const inUse = new Set([cacheName, ...Object.values(pages)]);
  for (const name of await versions()) if (!inUse.has(name)) await caches.delete(name);
}

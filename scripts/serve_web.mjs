#!/usr/bin/env node
// Serves a built page folder (build-web/site) on 127.0.0.1: any static server does; this one needs
// nothing beyond Node.js and gives the .wasm file its type, so the browser compiles it as it loads.
// Usage: serve_web.mjs [folder] [port]   (port 0: any free port; the address is printed)
//
// No request can stop it: a path that cannot be decoded is a 400, a file is opened before anything is
// answered (one removed meanwhile, as a rebuild of the site while it is served does, is a 404), and a
// file that fails while it is sent ends only that response. Only what really lies inside the folder is
// served, symbolic links included; only GET and HEAD are answered.
//
// The build writes a compressed copy beside each file worth it (NAME.br, NAME.gz): a client whose
// Accept-Encoding takes one gets it in the file's place, as the same file with its Content-Encoding;
// any other gets the file itself. The copies are not files of the site: asked for by name, they are not
// found.
import { close, createReadStream, fstat, open, realpath } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, sep } from 'node:path';
import { promisify } from 'node:util';

import { contentSecurityPolicy } from '../web/site_policy.mjs';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

// The compressed copies beside a file, in the order preferred at an equal weight.
const copies = [
  { coding: 'br', suffix: '.br' },
  { coding: 'gzip', suffix: '.gz' },
];
const copyName = /\.(br|gz)$/;

// Each coding an Accept-Encoding header names, with its weight (q=0: refused). "*" stands for any coding
// not named; "x-gzip" is gzip.
export function acceptedCodings(header) {
  const weights = new Map();
  for (const part of (header ?? '').split(',')) {
    const [name, ...params] = part.split(';').map((p) => p.trim());
    if (!name) continue;
    let q = 1;
    for (const param of params) {
      const [key, value] = param.split('=').map((p) => p.trim());
      // A weight not written as one (0 to 1, three decimals at most) weighs nothing.
      if (key.toLowerCase() === 'q') q = /^(0(\.\d{0,3})?|1(\.0{0,3})?)$/.test(value ?? '') ? Number(value) : 0;
    }
    const coding = name.toLowerCase() === 'x-gzip' ? 'gzip' : name.toLowerCase();
    weights.set(coding, q);
  }
  return weights;
}

// The copy to send for a request's Accept-Encoding among those at hand: the one weighed highest, else
// undefined (the file itself). No header at all asks for no coding.
export function chooseCopy(header, available) {
  const weights = acceptedCodings(header);
  let best;
  let bestWeight = 0;
  for (const copy of available) {
    const weight = weights.get(copy.coding) ?? weights.get('*') ?? 0;
    if (weight > bestWeight) [best, bestWeight] = [copy, weight];
  }
  return best;
}

const openFile = promisify(open);
const statOf = promisify(fstat);
const realPathOf = promisify(realpath);

// The folder's file a request names, by its real path; undefined when there is none inside it.
async function fileOf(root, pathname) {
  let path;
  try {
    path = decodeURIComponent(pathname);
  } catch {
    return { status: 400 };
  }
  if (path.includes('\0')) return { status: 400 };
  if (path.endsWith('/')) path += 'index.html';
  if (copyName.test(path)) return { status: 404 };
  let real;
  try {
    real = await realPathOf(join(root, path));
  } catch {
    return { status: 404 };
  }
  if (!real.startsWith(root + sep) || copyName.test(real)) return { status: 404 };
  return { real };
}

// An open regular file: {fd, st}, or undefined (closed again) when there is none at the path.
async function openRegular(path) {
  let fd;
  try {
    fd = await openFile(path, 'r');
  } catch {
    return undefined;
  }
  try {
    const st = await statOf(fd);
    if (st.isFile()) return { fd, st };
  } catch {
    // treated as absent
  }
  close(fd, () => {});
  return undefined;
}

// The compressed copy of a file (opened) that the request takes, if any: one beside the file's real
// path, itself inside the folder, and not older than the file (a copy left from before a change to the
// file is not its copy).
async function copyFor(root, real, st, acceptEncoding) {
  const present = [];
  for (const copy of copies) {
    let copyReal;
    try {
      copyReal = await realPathOf(real + copy.suffix);
    } catch {
      continue;
    }
    if (copyReal.startsWith(root + sep)) present.push({ ...copy, path: copyReal });
  }
  for (;;) {
    const chosen = chooseCopy(acceptEncoding, present);
    if (!chosen) return undefined;
    const opened = await openRegular(chosen.path);
    if (opened && opened.st.mtimeMs >= st.mtimeMs) return { ...chosen, ...opened };
    if (opened) close(opened.fd, () => {});
    present.splice(present.indexOf(chosen), 1);
  }
}

function plain(res, status, headers = {}) {
  const text = `${status}\n`;
  res.writeHead(status, { 'content-type': 'text/plain', 'content-length': text.length, ...headers });
  res.end(text);
}

// The validators of one version of a file (a new build writes new files: a new size or time), each
// coding's body a tag of its own.
function validators(st, coding) {
  const tag = `${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}${coding ? `-${coding}` : ''}`;
  return { etag: `W/"${tag}"`, modified: st.mtime.toUTCString() };
}

function notModified(req, { etag, modified }, st) {
  const match = req.headers['if-none-match'];
  if (match !== undefined) return match.split(',').some((tag) => tag.trim() === etag || tag.trim() === '*');
  const since = Date.parse(req.headers['if-modified-since'] ?? '');
  return !Number.isNaN(since) && Math.floor(st.mtimeMs / 1000) * 1000 <= since;
}

async function answer(root, req, res) {
  res.setHeader('x-content-type-options', 'nosniff');
  if (req.method !== 'GET' && req.method !== 'HEAD') return plain(res, 405, { allow: 'GET, HEAD' });
  let pathname;
  try {
    pathname = new URL(req.url ?? '/', 'http://x').pathname;
  } catch {
    return plain(res, 400);
  }
  const found = await fileOf(root, pathname);
  if (!found.real) return plain(res, found.status);

  const file = await openRegular(found.real);
  if (!file) return plain(res, 404);
  const copy = await copyFor(root, found.real, file.st, req.headers['accept-encoding']);
  const { fd, st } = copy ?? file;
  if (copy) close(file.fd, () => {});
  const type = types[extname(found.real)] ?? 'application/octet-stream';
  const tags = validators(st, copy?.coding);
  const headers = {
    'content-type': type,
    'cache-control': 'no-cache',
    // Which body a request gets depends on its Accept-Encoding: a cache must keep them apart.
    vary: 'Accept-Encoding',
    ...(copy ? { 'content-encoding': copy.coding } : {}),
    etag: tags.etag,
    'last-modified': tags.modified,
    ...(type.startsWith('text/html') ? { 'content-security-policy': contentSecurityPolicy } : {}),
  };
  if (notModified(req, tags, st)) {
    close(fd, () => {});
    res.writeHead(304, headers).end();
    return;
  }
  res.writeHead(200, { ...headers, 'content-length': st.size });
  if (req.method === 'HEAD' || st.size === 0) {
    close(fd, () => {});
    res.end();
    return;
  }
  // The length the headers promised, even if the file grows meanwhile.
  const stream = createReadStream(null, { fd, start: 0, end: st.size - 1 });
  // A read that fails after the headers went out can only cut this response short.
  stream.on('error', () => res.destroy());
  res.on('close', () => stream.destroy());
  stream.pipe(res);
}

export async function serve(folder, port = 0, host = '127.0.0.1') {
  const root = await realPathOf(folder);
  const server = createServer((req, res) => {
    answer(root, req, res).catch(() => {
      if (res.headersSent) res.destroy();
      else plain(res, 500);
    });
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolvePromise(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const folder = process.argv[2] ?? 'build-web/site';
  const port = Number(process.argv[3] ?? process.env.QUORVEL_WEB_PORT ?? 8020);
  const server = await serve(folder, port);
  console.log(`Quorvel VX5-20 in the browser: http://127.0.0.1:${server.address().port}/  (Ctrl+C stops it)`);
}

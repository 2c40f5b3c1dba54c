#!/usr/bin/env node
// Serves a built page folder (build-web/site) on 127.0.0.1: any static server does; this one needs
// nothing beyond Node.js and gives the .wasm file its type, so the browser compiles it as it loads.
// Usage: serve_web.mjs [folder] [port]   (port 0: any free port; the address is printed)
//
// No request can stop it: a path that cannot be decoded is a 400, a file is opened before anything is
// answered (one removed meanwhile, as a rebuild of the site while it is served does, is a 404), and a
// file that fails while it is sent ends only that response. Only what really lies inside the folder is
// served, symbolic links included; only GET and HEAD are answered.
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
  let real;
  try {
    real = await realPathOf(join(root, path));
  } catch {
    return { status: 404 };
  }
  if (!real.startsWith(root + sep)) return { status: 404 };
  return { real };
}

function plain(res, status, headers = {}) {
  const text = `${status}\n`;
  res.writeHead(status, { 'content-type': 'text/plain', 'content-length': text.length, ...headers });
  res.end(text);
}

// The validators of one version of a file: a new build writes new files (a new size or time).
function validators(st) {
  return { etag: `W/"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`, modified: st.mtime.toUTCString() };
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

  let fd;
  try {
    fd = await openFile(found.real, 'r');
  } catch {
    return plain(res, 404);
  }
  let st;
  try {
    st = await statOf(fd);
  } catch {
    st = undefined;
  }
  if (!st?.isFile()) {
    close(fd, () => {});
    return plain(res, 404);
  }
  const type = types[extname(found.real)] ?? 'application/octet-stream';
  const tags = validators(st);
  const headers = {
    'content-type': type,
    'cache-control': 'no-cache',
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

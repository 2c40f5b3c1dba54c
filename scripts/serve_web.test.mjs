// The page's little server (serve_web.mjs): what it answers, and that no request stops it. Run by the
// page's stage of the tests (scripts/web_test.sh): node --test scripts/serve_web.test.mjs
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { gunzipSync, brotliDecompressSync } from 'node:zlib';

import { contentSecurityPolicy } from '../web/site_policy.mjs';
import { serve } from './serve_web.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const page = '<!doctype html><title>t</title>\n';

// A small site beside files outside it, for one test each.
function makeSite() {
  const dir = mkdtempSync(join(tmpdir(), 'quorvel-serve-'));
  const site = join(dir, 'site');
  mkdirSync(join(site, 'assets'), { recursive: true });
  writeFileSync(join(site, 'index.html'), page);
  writeFileSync(join(site, 'assets', 'core.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
  writeFileSync(join(site, 'empty.txt'), '');
  writeFileSync(join(dir, 'secret.txt'), 'secret\n');
  symlinkSync(join(dir, 'secret.txt'), join(site, 'leak.txt'));
  symlinkSync(dir, join(site, 'leak'));
  symlinkSync('index.html', join(site, 'inner.html'));
  return { dir, site };
}

// One request with the path exactly as given: {status, headers, body, complete}. complete is false when
// the server cut the body short of its content-length.
function get(port, path, { method = 'GET', headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port, path, method, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      const done = (complete) => {
        const body = Buffer.concat(chunks);
        resolve({ status: res.statusCode, headers: res.headers, body, complete });
      };
      res.on('end', () => done(true));
      res.on('aborted', () => done(false));
      res.on('error', () => done(false));
    });
    req.on('error', reject);
    req.end();
  });
}

// The server in a process of its own, with the file faults loaded first: a fault that stopped it must
// not stop the test runner. Resolves to {child, port}.
async function serveWithFaults(site) {
  const child = spawn(
    process.execPath,
    ['--import', join(here, 'serve_web_faults.mjs'), join(here, 'serve_web.mjs'), site, '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] },
  );
  let out = '';
  const port = await new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      out += d;
      const found = /127\.0\.0\.1:(\d+)/.exec(out);
      if (found) resolve(Number(found[1]));
    });
    child.once('exit', (code) => reject(new Error(`the server ended (${code}) before it served`)));
  });
  return { child, port };
}

describe('the server stays up', () => {
  // [what, path, the answer's check]
  const cases = [
    ['a bad escape', '/%', (r) => assert.equal(r.status, 400)],
    ['a cut escape', '/%E0%A4%A', (r) => assert.equal(r.status, 400)],
    ['a file removed as it is looked up', '/vanishing.txt', (r) => assert.equal(r.status, 404)],
    [
      'a file whose read fails in the middle',
      '/failing.txt',
      (r) => {
        assert.equal(r.status, 200);
        assert.equal(r.complete, false, 'the response must end short, not seem whole');
        assert.ok(r.body.length < 512 * 1024, `${r.body.length} bytes`);
      },
    ],
  ];
  for (const [what, path, check] of cases) {
    test(`${what} (${path}): answered, and the next request served`, async (t) => {
      const { dir, site } = makeSite();
      writeFileSync(join(site, 'vanishing.txt'), 'here a moment\n');
      writeFileSync(join(site, 'failing.txt'), Buffer.alloc(512 * 1024, 0x41));
      const { child, port } = await serveWithFaults(site);
      t.after(() => {
        child.kill();
        rmSync(dir, { recursive: true, force: true });
      });
      check(await get(port, path));
      const next = await get(port, '/');
      assert.equal(next.status, 200, `after ${path}`);
      assert.equal(next.body.toString(), page);
      assert.equal(child.exitCode, null, `the server ended after ${path}`);
    });
  }
});

describe('what the server answers', () => {
  let dir;
  let site;
  let server;
  let port;
  before(async () => {
    ({ dir, site } = makeSite());
    server = await serve(site, 0);
    port = server.address().port;
  });
  after(async () => {
    await new Promise((r) => server.close(r));
    rmSync(dir, { recursive: true, force: true });
  });

  test('only what lies inside the folder, by its real path', async () => {
    // [path, status, body]
    const cases = [
      ['/', 200, page],
      ['/index.html', 200, page],
      ['/inner.html', 200, page], // a link within the folder
      ['/empty.txt', 200, ''],
      ['/leak.txt', 404, undefined], // a link to a file outside
      ['/leak/secret.txt', 404, undefined], // through a linked folder
      ['/leak/site/index.html', 200, page], // a way round that ends inside is inside
      ['/../secret.txt', 404, undefined],
      ['/%2e%2e/secret.txt', 404, undefined],
      ['/assets', 404, undefined], // a folder
      ['/nothing.html', 404, undefined],
      ['/index.html%00.txt', 400, undefined],
    ];
    for (const [path, status, body] of cases) {
      const r = await get(port, path);
      assert.equal(r.status, status, path);
      if (body !== undefined) assert.equal(r.body.toString(), body, path);
      assert.ok(!r.body.toString().includes('secret'), path);
    }
  });

  test('GET and HEAD only', async () => {
    for (const method of ['POST', 'PUT', 'DELETE', 'PATCH', 'OPTIONS']) {
      const r = await get(port, '/index.html', { method });
      assert.equal(r.status, 405, method);
      assert.equal(r.headers.allow, 'GET, HEAD', method);
    }
    const head = await get(port, '/index.html', { method: 'HEAD' });
    assert.equal(head.status, 200);
    assert.equal(head.headers['content-length'], String(Buffer.byteLength(page)));
    assert.equal(head.body.length, 0);
  });

  test('types, nosniff on every answer, and the policy on the page', async () => {
    // [path, status, content type, policy sent]
    const cases = [
      ['/', 200, 'text/html; charset=utf-8', true],
      ['/assets/core.wasm', 200, 'application/wasm', false],
      ['/empty.txt', 200, 'text/plain; charset=utf-8', false],
      ['/nothing', 404, 'text/plain', false],
      ['/%', 400, 'text/plain', false],
    ];
    for (const [path, status, type, policy] of cases) {
      const r = await get(port, path);
      assert.equal(r.status, status, path);
      assert.equal(r.headers['content-type'], type, path);
      assert.equal(r.headers['x-content-type-options'], 'nosniff', path);
      assert.equal(r.headers['content-security-policy'], policy ? contentSecurityPolicy : undefined, path);
    }
    const refused = await get(port, '/', { method: 'POST' });
    assert.equal(refused.headers['x-content-type-options'], 'nosniff');
  });

  test('a file not changed since the browser kept it is a 304; a changed one is sent again', async () => {
    const file = join(site, 'kept.txt');
    writeFileSync(file, 'first\n');
    utimesSync(file, new Date('2024-01-01T00:00:00Z'), new Date('2024-01-01T00:00:00Z'));
    const first = await get(port, '/kept.txt');
    assert.equal(first.status, 200);
    const { etag } = first.headers;
    const modified = first.headers['last-modified'];
    assert.match(etag, /^W\/".+"$/);
    assert.equal(modified, 'Mon, 01 Jan 2024 00:00:00 GMT');
    // [request headers, status]
    const cases = [
      [{ 'if-none-match': etag }, 304],
      [{ 'if-none-match': `W/"other", ${etag}` }, 304],
      [{ 'if-none-match': 'W/"other"' }, 200],
      [{ 'if-modified-since': modified }, 304],
      [{ 'if-modified-since': 'Sun, 31 Dec 2023 23:59:59 GMT' }, 200],
      [{ 'if-none-match': 'W/"other"', 'if-modified-since': modified }, 200], // the tag decides
    ];
    for (const [headers, status] of cases) {
      const r = await get(port, '/kept.txt', { headers });
      assert.equal(r.status, status, JSON.stringify(headers));
      assert.equal(r.body.length, status === 304 ? 0 : 6, JSON.stringify(headers));
      assert.equal(r.headers.etag, etag);
    }
    writeFileSync(file, 'second, longer\n');
    const changed = await get(port, '/kept.txt', { headers: { 'if-none-match': etag } });
    assert.equal(changed.status, 200);
    assert.equal(changed.body.toString(), 'second, longer\n');
    assert.notEqual(changed.headers.etag, etag);
  });
});

describe('compressed copies', () => {
  let dir;
  let site;
  let server;
  let port;
  // A script with both copies, the core with only its gzip copy, a page whose copies are older than it
  // (left from before it changed), a copy that is a link out of the folder.
  const script = 'console.log("script");\n'.repeat(40);
  const brCopy = Buffer.from('brotli body');
  const gzCopy = Buffer.from('gzip body');
  const wasmGz = Buffer.from('wasm gzip');
  before(async () => {
    ({ dir, site } = makeSite());
    writeFileSync(join(site, 'app.js'), script);
    writeFileSync(join(site, 'app.js.br'), brCopy);
    writeFileSync(join(site, 'app.js.gz'), gzCopy);
    writeFileSync(join(site, 'assets', 'core.wasm.gz'), wasmGz);
    writeFileSync(join(site, 'old.html.gz'), 'stale');
    writeFileSync(join(site, 'old.html'), page);
    utimesSync(join(site, 'old.html.gz'), new Date('2024-01-01T00:00:00Z'), new Date('2024-01-01T00:00:00Z'));
    writeFileSync(join(site, 'out.txt'), 'plain\n');
    symlinkSync(join(dir, 'secret.txt'), join(site, 'out.txt.gz'));
    server = await serve(site, 0);
    port = server.address().port;
  });
  after(async () => {
    await new Promise((r) => server.close(r));
    rmSync(dir, { recursive: true, force: true });
  });

  test('each Accept-Encoding gets the copy it takes, else the file itself', async () => {
    const plainScript = Buffer.from(script);
    const wasm = Buffer.from([0, 0x61, 0x73, 0x6d]);
    // [path, Accept-Encoding (undefined: none sent), coding sent, body]
    const cases = [
      ['/app.js', 'br', 'br', brCopy],
      ['/app.js', 'gzip', 'gzip', gzCopy],
      ['/app.js', 'gzip, deflate, br, zstd', 'br', brCopy], // Chromium's
      ['/app.js', 'BR;Q=1', 'br', brCopy],
      ['/app.js', 'x-gzip', 'gzip', gzCopy],
      ['/app.js', undefined, undefined, plainScript],
      ['/app.js', '', undefined, plainScript],
      ['/app.js', 'identity', undefined, plainScript],
      ['/app.js', 'deflate, zstd', undefined, plainScript],
      ['/app.js', 'br;q=0, gzip;q=0', undefined, plainScript],
      ['/app.js', 'br;q=0, gzip', 'gzip', gzCopy],
      ['/app.js', 'gzip;q=0.9, br;q=0.5', 'gzip', gzCopy],
      ['/app.js', 'gzip;q=0.5, br;q=0.5', 'br', brCopy], // an equal weight: the smaller
      ['/app.js', '*', 'br', brCopy],
      ['/app.js', '*;q=0', undefined, plainScript],
      ['/app.js', 'gzip;q=0, *', 'br', brCopy],
      ['/app.js', 'br;q=2', undefined, plainScript], // no weight at all
      ['/app.js', 'br;q=nonsense', undefined, plainScript],
      ['/assets/core.wasm', 'br', undefined, wasm], // no copy of that coding
      ['/assets/core.wasm', 'br, gzip', 'gzip', wasmGz],
      ['/old.html', 'gzip', undefined, Buffer.from(page)], // the copy is older than the file
      ['/out.txt', 'gzip', undefined, Buffer.from('plain\n')], // the copy lies outside
    ];
    for (const [path, accept, coding, body] of cases) {
      const what = `${path} with Accept-Encoding ${accept === undefined ? '(none)' : JSON.stringify(accept)}`;
      for (const method of ['GET', 'HEAD']) {
        const r = await get(port, path, { method, headers: accept === undefined ? {} : { 'accept-encoding': accept } });
        assert.equal(r.status, 200, `${method} ${what}`);
        assert.equal(r.headers['content-encoding'], coding, `${method} ${what}`);
        assert.equal(r.headers.vary, 'Accept-Encoding', `${method} ${what}`);
        assert.equal(r.headers['content-length'], String(body.length), `${method} ${what}`);
        assert.equal(r.headers['content-type'], path.endsWith('.wasm') ? 'application/wasm' : path.endsWith('.js') ? 'text/javascript; charset=utf-8' : path.endsWith('.html') ? 'text/html; charset=utf-8' : 'text/plain; charset=utf-8', `${method} ${what}`);
        assert.deepEqual(r.body, method === 'GET' ? body : Buffer.alloc(0), `${method} ${what}`);
      }
    }
  });

  test('a copy is not a file of the site: asked for by name, it is not found', async () => {
    for (const path of ['/app.js.gz', '/app.js.br', '/assets/core.wasm.gz', '/app.js.gz?x=1', '/nothing.gz']) {
      for (const accept of [undefined, 'gzip, br']) {
        const r = await get(port, path, { headers: accept === undefined ? {} : { 'accept-encoding': accept } });
        assert.equal(r.status, 404, `${path} with ${accept}`);
        assert.equal(r.headers['content-encoding'], undefined, `${path} with ${accept}`);
      }
    }
  });

  test('each body has its own tag: a 304 only for the body the request would get', async () => {
    const br = await get(port, '/app.js', { headers: { 'accept-encoding': 'br' } });
    const gz = await get(port, '/app.js', { headers: { 'accept-encoding': 'gzip' } });
    const none = await get(port, '/app.js');
    const tags = [br.headers.etag, gz.headers.etag, none.headers.etag];
    assert.equal(new Set(tags).size, 3, tags.join(' '));
    // [Accept-Encoding, tag held, status]
    const cases = [
      ['br', br.headers.etag, 304],
      ['gzip', br.headers.etag, 200],
      [undefined, br.headers.etag, 200],
      ['gzip', gz.headers.etag, 304],
      [undefined, none.headers.etag, 304],
      ['br', none.headers.etag, 200],
    ];
    for (const [accept, tag, status] of cases) {
      const headers = { 'if-none-match': tag, ...(accept === undefined ? {} : { 'accept-encoding': accept }) };
      const r = await get(port, '/app.js', { headers });
      assert.equal(r.status, status, `${accept} holding ${tag}`);
      assert.equal(r.headers.vary, 'Accept-Encoding', `${accept} holding ${tag}`);
    }
  });
});

describe("the build's copies", () => {
  test('the built site serves each copy decoding to the file itself', async (t) => {
    const built = join(here, '..', 'build-web', 'site');
    let server;
    try {
      server = await serve(built, 0);
    } catch {
      t.skip('no built site (scripts/web_build.sh)');
      return;
    }
    t.after(() => new Promise((r) => server.close(r)));
    const port = server.address().port;
    const names = [];
    const walk = (folder, prefix) => {
      for (const entry of readdirSync(folder, { withFileTypes: true })) {
        if (entry.isDirectory()) walk(join(folder, entry.name), `${prefix}${entry.name}/`);
        else if (!/\.(br|gz)$/.test(entry.name)) names.push(prefix + entry.name);
      }
    };
    walk(built, '');
    const decode = { br: brotliDecompressSync, gzip: gunzipSync };
    let coded = 0;
    for (const name of names) {
      const file = readFileSync(join(built, name));
      for (const coding of ['br', 'gzip']) {
        const r = await get(port, `/${name}`, { headers: { 'accept-encoding': coding } });
        assert.equal(r.status, 200, name);
        const sent = r.headers['content-encoding'];
        if (sent === undefined) {
          assert.ok(!/\.(js|wasm|css|html)$/.test(name), `${name}: no ${coding} copy`);
          assert.deepEqual(r.body, file, name);
          continue;
        }
        assert.equal(sent, coding, name);
        assert.ok(r.body.length < file.length, `${name}: the ${coding} copy is no smaller`);
        assert.deepEqual(decode[coding](r.body), file, `${name} as ${coding}`);
        ++coded;
      }
    }
    assert.ok(coded > 0, 'no copies in the built site');
  });
});

describe('the lines for other servers', () => {
  test("docs/hosting.md gives nginx and Apache the page's policy as it is, and its compressed copies", () => {
    const doc = readFileSync(join(here, '..', 'docs', 'hosting.md'), 'utf8');
    const policy = contentSecurityPolicy;
    // [server, the line]
    const cases = [
      ['the policy', `\n${policy}\n`],
      ['nginx', `add_header Content-Security-Policy "${policy}" always;`],
      ['nginx', 'add_header X-Content-Type-Options "nosniff" always;'],
      ['Apache', `Header always set Content-Security-Policy "${policy}"`],
      ['Apache', 'Header always set X-Content-Type-Options "nosniff"'],
      ['nginx, compressed copies', 'gzip_static on;'],
      ['nginx, compressed copies', 'brotli_static on;'],
      ['nginx, compressed copies', 'gzip_vary on;'],
      ['Apache, compressed copies', 'RewriteRule "^(.+)$" "$1.br"'],
      ['Apache, compressed copies', 'Header append Vary Accept-Encoding'],
    ];
    for (const [server, line] of cases) assert.ok(doc.includes(line), `${server}: ${line}`);
  });
});

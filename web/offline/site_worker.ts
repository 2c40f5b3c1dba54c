// Writes the service worker (sw.js) into the built site once vite has written everything else: the
// worker's code (offline/sw.js) behind the list of the site's files and a version made of their
// contents. The list is what the build wrote, never kept by hand, and any change to any file (a new
// core, a new icon) is a new version that replaces the old one in the browsers that keep the page.
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import type { Plugin } from 'vite';

export const workerName = 'sw.js';

export interface SiteBuild {
  version: string; // the package's version, then a hash of every file's name and bytes
  files: string[]; // relative to the site, '/'-separated, sorted; the worker itself left out
}

// Precompressed copies of the files (a server sends one in the file's place): not files of the site.
const precompressed = /\.(gz|br)$/;

// Every file under the site folder, the worker and precompressed copies excepted.
export function siteFiles(site: string): string[] {
  const found: string[] = [];
  const walk = (dir: string, prefix: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = prefix + entry.name;
      if (entry.isDirectory()) walk(join(dir, entry.name), `${path}/`);
      else if (path !== workerName && !precompressed.test(path)) found.push(path);
    }
  };
  walk(site, '');
  return found.sort();
}

export function describeSite(site: string, packageVersion: string): SiteBuild {
  const files = siteFiles(site);
  const hash = createHash('sha256');
  for (const file of files) {
    const bytes = readFileSync(join(site, file));
    // The name and the length first, so that no two different sites hash the same bytes.
    hash.update(`${file}\0${bytes.length}\0`);
    hash.update(bytes);
  }
  return { version: `${packageVersion}-${hash.digest('hex').slice(0, 16)}`, files };
}

export function workerSource(build: SiteBuild, code: string): string {
  return `// Written by the build (web/offline/site_worker.ts) from web/offline/sw.js.\nconst build = ${JSON.stringify(build, null, 1)};\n\n${code}`;
}

export function siteWorker(packageVersion: string): Plugin {
  const code = readFileSync(resolve(dirname(fileURLToPath(import.meta.url)), 'sw.js'), 'utf8');
  let site = '';
  return {
    name: 'quorvel-site-worker',
    apply: 'build',
    configResolved(config) {
      site = resolve(config.root, config.build.outDir);
    },
    // After the public folder's files too (they are copied before the bundle is written).
    writeBundle: {
      order: 'post',
      handler() {
        writeFileSync(join(site, workerName), workerSource(describeSite(site, packageVersion), code));
      },
    },
  };
}

// The page's core in the tests: the WebAssembly module the page loads, from the build that
// scripts/web_build.sh made before the tests run (QUORVEL_WEB_CORE names its folder, as for vite).
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import createQuorvelCore from '@core/quorvel_core.mjs';

import type { QuorvelCore } from '../src/core_types';

const folder = process.env.QUORVEL_WEB_CORE ?? resolve(__dirname, '../../build-web/core/web/core');
let loaded: Promise<QuorvelCore> | undefined;

export function testCore(): Promise<QuorvelCore> {
  loaded ??= createQuorvelCore({ wasmBinary: readFileSync(resolve(folder, 'quorvel_core.wasm')) }).then(
    (core) => core as QuorvelCore,
  );
  return loaded;
}

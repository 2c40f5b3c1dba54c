// Loads the WebAssembly core. The bundler copies the module's .wasm file into the site and names it;
// the core is told that name, so the page fetches it from its own folder and from nowhere else.
import createQuorvelCore from '@core/quorvel_core.mjs';
import wasmUrl from '@core/quorvel_core.wasm?url';

import type { QuorvelCore } from './core_types';

export type * from './core_types';

export async function loadCore(): Promise<QuorvelCore> {
  const core = await createQuorvelCore({
    locateFile: (path: string) => (path.endsWith('.wasm') ? wasmUrl : path),
  });
  return core as unknown as QuorvelCore;
}

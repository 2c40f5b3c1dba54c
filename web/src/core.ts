// Loads the WebAssembly core. The bundler copies the module's .wasm file into the site and names it;
// the core is told that name, so the page fetches it from its own folder and from nowhere else.
import createQuorvelCore from '@core/quorvel_core.mjs';
import wasmUrl from '@core/quorvel_core.wasm?url';

import type { QuorvelCore } from './core_types';

export type * from './core_types';

// onAbort: the module stopped (out of memory, a fault inside it).
export async function loadCore(onAbort: (what: unknown) => void): Promise<QuorvelCore> {
  const core = await createQuorvelCore({
    locateFile: (path: string) => (path.endsWith('.wasm') ? wasmUrl : path),
    onAbort,
  });
  return core as unknown as QuorvelCore;
}

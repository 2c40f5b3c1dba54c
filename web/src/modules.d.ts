// The emscripten module factory (web/core, built with MODULARIZE and EXPORT_ES6). onAbort: the module
// stopped (out of memory, a fault inside it).
interface EmscriptenOptions {
  locateFile?: (path: string) => string;
  wasmBinary?: Uint8Array; // the module's code as read already (the tests read it from the build)
  onAbort?: (what: unknown) => void;
}
declare module '@core/quorvel_core.mjs' {
  const createQuorvelCore: (options?: EmscriptenOptions) => Promise<unknown>;
  export default createQuorvelCore;
}

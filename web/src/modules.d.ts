// The emscripten module factory (web/core, built with MODULARIZE and EXPORT_ES6).
declare module '@core/quorvel_core.mjs' {
  const createQuorvelCore: (options?: { locateFile?: (path: string) => string }) => Promise<unknown>;
  export default createQuorvelCore;
}
declare module '@core/quorvel_session.mjs' {
  const createQuorvelSession: (options?: { locateFile?: (path: string) => string }) => Promise<unknown>;
  export default createQuorvelSession;
}

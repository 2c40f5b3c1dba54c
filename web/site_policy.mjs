// The page's Content-Security-Policy, one text for every place that states it: the build puts it in
// the page as a meta tag (a school's server sends no header of its own), scripts/serve_web.mjs sends
// it as a header, and docs/hosting.md gives the lines for nginx and Apache (a test holds them to it).
//
// Scripts come only from the site itself; the core's WebAssembly is compiled by the browser, which is
// 'wasm-unsafe-eval' and nothing more (its JavaScript glue is built without eval). The editor puts its
// own style sheet in a <style> element as it starts (a page has no nonce to give it, being static),
// so styles may be inline; no markup of the page is ever built from text, so nothing else can be.
export const contentSecurityPolicy = [
  "default-src 'self'",
  "script-src 'self' 'wasm-unsafe-eval'",
  "style-src 'self' 'unsafe-inline'",
  "object-src 'none'",
  "base-uri 'self'",
  "form-action 'none'",
].join('; ');

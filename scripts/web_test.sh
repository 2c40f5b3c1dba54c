#!/usr/bin/env bash
# The page's stage of the tests: the build (the core with emscripten, the TypeScript checked and
# bundled), the unit tests of the page's own code, and the end-to-end tests in Debian's Chromium,
# headless, driven by playwright-core (no browser is downloaded), with the tests of the little server
# that serves the page to them. The site is packed for hosting first (scripts/web_package.sh), and the
# offline tests serve what the archive holds.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-web}")

scripts/web_build.sh "$out"
scripts/web_package.sh "$out"
node --test scripts/serve_web.test.mjs
cd web
# Some unit tests run the core itself: the one this build made.
QUORVEL_WEB_CORE="$out/core/web/core" npx vitest run
# A test that hangs fails by itself after two minutes, named, instead of holding the stage. A few files
# at a time, each with a browser of its own: a dozen browsers side by side starve the pages' timers, and
# the tests of timing on the wire (20 polls a second, back first) then judge the machine, not the page.
files=$(( $(nproc) / 3 ))
files=$(( files < 1 ? 1 : files > 4 ? 4 : files ))
QUORVEL_WEB_SITE="$out/site" node --test --test-concurrency="$files" --test-timeout=120000 e2e/

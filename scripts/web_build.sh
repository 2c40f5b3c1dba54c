#!/usr/bin/env bash
# Builds the page into OUTDIR/site (default build-web/site): the core compiled with emscripten from
# the same sources as the desktop (OUTDIR/core), then the page's TypeScript bundled with it.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-web}")

# Debian's emscripten runs its optimizer with Debian's node modules (node-acorn).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# The machine is shared with other builds: one job, at low priority, unless told otherwise.
jobs=${QUORVEL_WEB_JOBS:-1}

emcmake cmake -S . -B "$out/core" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_WERROR=ON \
  -DQUORVEL_WITH_UI=OFF -DQUORVEL_BENCH=OFF -DQUORVEL_WEB=ON >/dev/null
nice -n 10 cmake --build "$out/core" -j "$jobs" --target quorvel_core

cd web
# The lock file decides every npm package; a tree that matches it is not installed again.
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
QUORVEL_WEB_CORE="$out/core/web/core" QUORVEL_WEB_SITE="$out/site" npm run --silent build

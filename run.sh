#!/usr/bin/env bash
# Sets up everything and starts the program; with --web, builds the page and serves it instead.
set -euo pipefail
cd "$(dirname "$0")"
scripts/packages.sh

# ./run.sh --web: the page, built into build-web/site and served on this machine.
if [ "${1:-}" = "--web" ]; then
  scripts/web_build.sh build-web
  exec node scripts/serve_web.mjs build-web/site "${QUORVEL_WEB_PORT:-8020}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

# With no port chosen yet, start on the built-in virtual board; a port the user chose is kept.
ini=build/Quorvel.ini
if ! grep -qi '^[[:space:]]*PORT_NAME[[:space:]]*=' "$ini" 2>/dev/null; then
  [ -e "$ini" ] && chmod u+w "$ini"
  printf '[LINK]\r\nPORT_NAME=VIRTUAL\r\n' >>"$ini"
  chmod a-w "$ini"
fi

if [ -n "${DISPLAY:-}" ]; then
  # X11 (also under a Wayland session) places the help windows beside the main window.
  export QT_QPA_PLATFORM=xcb
elif [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found; starting on Qt's offscreen platform (stop it with Ctrl+C)" >&2
  export QT_QPA_PLATFORM=offscreen
fi
exec build/quorvel

#!/usr/bin/env bash
# Console latency and upload time of the main window against quorvel-board over a pseudo-terminal.
# Exits non-zero, with no figure, when the run went wrong (bench/bench_console.cpp says why).
#   bench/console_bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$(mktemp)
"$build/tools/quorvel-board" >"$out" &
board=$!
trap 'kill $board 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.1; done
if [ ! -s "$out" ]; then
  echo "console_bench: quorvel-board printed no device" >&2
  exit 1
fi
# The figures, or why there are none; Qt's note about its runtime folder left out.
"$build/bench/bench_console" "$(head -n1 "$out")" Res 2> >(grep -v XDG_RUNTIME >&2)

#!/usr/bin/env bash
# Console latency and upload time of the main window against quorvel-board over a pseudo-terminal.
#   bench/console_bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$(mktemp)
"$build/tools/quorvel-board" >"$out" &
board=$!
trap 'kill $board 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.1; done
"$build/bench/bench_console" "$(head -n1 "$out")" Res 2>&1 | grep -v XDG_RUNTIME

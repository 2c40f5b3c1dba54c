#!/usr/bin/env bash
# Runs the link against quorvel-board over a pseudo-terminal for about 10 s and prints its figures.
#   bench/link_bench.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build} seconds=${2:-10}
out=$(mktemp)
"$build/tools/quorvel-board" >"$out" &
board=$!
trap 'kill $board 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.1; done
"$build/bench/bench_link" "$(head -n1 "$out")" "$seconds"

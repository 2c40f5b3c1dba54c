#!/usr/bin/env bash
# The window's timing on the wire, an older build against this one: bench_console run RUNS times
# against quorvel-board --trace for each build, then the traces compared (bench/trace_compare.py:
# the same requests in the same order, each kind's intervals within 5 ms as medians over the runs).
# Exits non-zero, with no verdict, when a run went wrong.
#   bench/trace_bench.sh OLD_BUILD_DIR [NEW_BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
old=$1
new=${2:-build}
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

traces() { # build dir, name: the traces left in $work/NAME-I.trace
  local dir=$1 name=$2
  for i in $(seq "$runs"); do
    local out="$work/$name-$i.dev"
    "$dir/tools/quorvel-board" --trace "$work/$name-$i.trace" >"$out" &
    local board=$!
    for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.1; done
    if ! "$dir/bench/bench_console" "$(head -n1 "$out")" Res >/dev/null 2> >(grep -v XDG_RUNTIME >&2); then
      kill "$board"
      echo "trace_bench: run $i of $dir went wrong" >&2
      exit 1
    fi
    kill "$board"
    wait "$board" 2>/dev/null || true
  done
}
traces "$old" old
traces "$new" new
python3 bench/trace_compare.py 5 "$work"/old-*.trace -- "$work"/new-*.trace

#!/usr/bin/env bash
# Memory over long runs: the program on its virtual board, idle (the default set-up), and quorvel-board
# (with --trace) under a peer that polls as fast as it can. Prints VmRSS and VmHWM before and after;
# growth should stay under 1 MB for either.
#   bench/soak_bench.sh [BUILD_DIR] [PROGRAM_SECONDS] [BOARD_SECONDS]   (defaults: build 600 60)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}") programSeconds=${2:-600} boardSeconds=${3:-60}
dir=$(mktemp -d)
program="" board=""
trap 'kill $program $board 2>/dev/null || true; rm -rf "$dir"' EXIT

kb() { awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"; }
report() { # name, rss before, hwm before, pid
  local rss hwm
  rss=$(kb "$4" VmRSS) hwm=$(kb "$4" VmHWM)
  echo "$1: VmRSS $2 -> $rss kB (growth $((rss - $2)) kB); VmHWM $3 -> $hwm kB (growth $((hwm - $3)) kB)"
}

echo "== quorvel-board --trace under a peer polling as fast as it can, ${boardSeconds} s"
"$build/tools/quorvel-board" --trace "$dir/trace" >"$dir/board.out" &
board=$!
for _ in $(seq 50); do [ -s "$dir/board.out" ] && break; sleep 0.1; done
device=$(head -n1 "$dir/board.out")
"$build/bench/bench_flood" "$device" 2 >/dev/null # the first frames settle the allocator
rss=$(kb $board VmRSS) hwm=$(kb $board VmHWM)
"$build/bench/bench_flood" "$device" "$boardSeconds"
report quorvel-board "$rss" "$hwm" $board
echo "trace file: $(wc -l <"$dir/trace") frames"
kill -TERM $board; wait $board 2>/dev/null || true; board=""
rm -f "$dir/trace"

echo "== the program on the virtual board (PORT_NAME=VIRTUAL), idle, ${programSeconds} s"
cp "$build/quorvel" "$dir/" && cp -r "$build/Res" "$dir/"
printf '[LINK]\r\nPORT_NAME=VIRTUAL\r\n' >"$dir/Quorvel.ini"
QT_QPA_PLATFORM=offscreen "$dir/quorvel" 2>/dev/null &
program=$!
sleep 10 # start-up done, the link up
rss=$(kb $program VmRSS) hwm=$(kb $program VmHWM)
sleep "$programSeconds"
report quorvel "$rss" "$hwm" $program
kill -TERM $program; wait $program 2>/dev/null || true; program=""

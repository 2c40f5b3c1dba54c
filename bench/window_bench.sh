#!/usr/bin/env bash
# The program against quorvel-board: time from start to its window mapped on an X server (Xvfb with
# openbox) and to the first frame on the line, then CPU and peak memory over an idle minute with the
# link up. Runs a copy of the program in a temporary directory (its own Quorvel.ini).
#   bench/window_bench.sh [BUILD_DIR] [IDLE_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}") idle=${2:-60}
dir=$(mktemp -d)
trap 'kill $program $board $wm $xvfb 2>/dev/null || true; rm -rf "$dir"' EXIT
cp "$build/quorvel" "$dir/" && cp -r "$build/Res" "$dir/"

# A display of its own.
for n in $(seq 90 199); do [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] || break; done
Xvfb :$n -screen 0 1280x800x24 -nolisten tcp -noreset 2>/dev/null &
xvfb=$!
export DISPLAY=:$n XDG_RUNTIME_DIR=$dir/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do xprop -root | grep -q _NET_SUPPORTING_WM_CHECK && break; sleep 0.05; done

boardStart=$(date +%s%N)
"$build/tools/quorvel-board" --trace "$dir/trace" >"$dir/board.out" &
board=$!
for _ in $(seq 50); do [ -s "$dir/board.out" ] && break; sleep 0.1; done
printf '[LINK]\r\nPORT_NAME=%s\r\n' "$(head -n1 "$dir/board.out")" >"$dir/Quorvel.ini"

programStart=$(date +%s%N)
QT_QPA_PLATFORM=xcb "$dir/quorvel" &
program=$!
for _ in $(seq 1000); do xdotool search --onlyvisible --name '^Quorvel VX5-20 v2.0 — ' >/dev/null 2>&1 && break; sleep 0.01; done
mappedNs=$(date +%s%N)
echo "start to the main window mapped: $(( (mappedNs - programStart) / 1000000 )) ms"
for _ in $(seq 200); do grep -q RX "$dir/trace" 2>/dev/null && break; sleep 0.05; done
firstMs=$(grep -m1 RX "$dir/trace" | cut -d' ' -f1)
echo "start to first frame on the line: $(( (boardStart / 1000000 + firstMs) - programStart / 1000000 )) ms"

sleep 5
# Time on the CPU in nanoseconds, summed over the threads (schedstat is exact; the tick counts of
# /proc/PID/stat overstate threads that wake on a timer).
cpu() { cat /proc/$program/task/*/schedstat | awk '{ns += $1} END {printf "%d", ns}'; }
before=$(cpu); sleep "$idle"; after=$(cpu)
awk -v ns=$((after - before)) -v s="$idle" \
  'BEGIN { printf "idle CPU over %d s with the link up: %.3f %% of one core\n", s, 100 * ns / 1e9 / s }'
echo "peak memory (VmHWM): $(awk '/VmHWM/ {print $2, $3}' "/proc/$program/status")"
kill -TERM $program; wait $program 2>/dev/null || true

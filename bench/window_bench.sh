#!/usr/bin/env bash
# The program against quorvel-board: time from start to its window mapped on an X server (Xvfb with
# openbox) and to the first frame on the line, then CPU and peak memory over an idle minute with the
# link up; then the same over another minute with the timeline open (Ctrl+T) while the board runs a
# blinking, counting program (порт_1.1 every 0.2 s, порт_2 counting), which the timeline records and
# draws live. Runs a copy of the program in a temporary directory (its own Quorvel.ini).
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
# The board holds the blinking program, loaded and not running: метка_1: порт_1.1 = вкл, пауза+,
# порт_1.1 = выкл, А = А+1, порт_2 = А, пауза+, переход метка_1.
printf '\x01\x11\x01\x41\xFE\x11\x01\x93\x02\x4D\x01\x41\x00\xE0' >"$dir/blink.eeprom"
"$build/tools/quorvel-board" --trace "$dir/trace" --eeprom "$dir/blink.eeprom" >"$dir/board.out" &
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

# Старт (in the monitor panel), then the timeline.
window=$(xdotool search --onlyvisible --name '^Quorvel VX5-20 v2.0 — ' | head -n1)
xdotool mousemove --window "$window" 612 451 click 1
sleep 1
xdotool key --window "$window" ctrl+t
for _ in $(seq 100); do xdotool search --onlyvisible --name 'Временная диаграмма' >/dev/null 2>&1 && break; sleep 0.05; done
xdotool search --onlyvisible --name 'Временная диаграмма' >/dev/null 2>&1 || echo "the timeline did not open" >&2
grep -q ' RX 77 70 61 02 ' "$dir/trace" || echo "Старт did not reach the board" >&2
sleep 5
[ -z "${QUORVEL_BENCH_SHOT:-}" ] || import -window root "$QUORVEL_BENCH_SHOT"
rss() { awk '/VmRSS/ {print $2}' "/proc/$program/status"; }
before=$(cpu) rssBefore=$(rss); sleep "$idle"; after=$(cpu) rssAfter=$(rss)
awk -v ns=$((after - before)) -v s="$idle" \
  'BEGIN { printf "CPU over %d s with the timeline open on a running program: %.3f %% of one core\n", s, 100 * ns / 1e9 / s }'
echo "peak memory (VmHWM) with the timeline: $(awk '/VmHWM/ {print $2, $3}' "/proc/$program/status")"
echo "resident memory grew by $((rssAfter - rssBefore)) kB over those $idle s"
kill -TERM $program; wait $program 2>/dev/null || true

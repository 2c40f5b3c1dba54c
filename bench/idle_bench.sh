#!/usr/bin/env bash
# What the program costs while it polls an idle virtual board (the link up, no program running), in
# counts that repeat from run to run on a machine where CPU time alone wanders by half:
#  - per thread: wake-ups a second (voluntary context switches) and CPU;
#  - paints and layout requests a second per widget (the program's own counter, QUORVEL_EVENT_COUNTS);
#  - system calls a second, for the whole process and per thread, by name (strace, after the rest,
#    since tracing slows what it traces);
#  - with a BASELINE folder holding another build's quorvel: that copy and this one side by side on the
#    same display, their CPU over the same PAIR_SECONDS, PAIRS times (paired runs cancel the machine's
#    drift, which single runs cannot).
# Runs on Xvfb with openbox, each copy in a temporary folder of its own (Quorvel.ini: VIRTUAL).
#   bench/idle_bench.sh [BUILD_DIR] [SECONDS] [BASELINE_DIR] [PAIRS] [PAIR_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}") seconds=${2:-20} baseline=${3:-} pairs=${4:-3} pairSeconds=${5:-60}
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT

for n in $(seq 90 199); do [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] || break; done
Xvfb :$n -screen 0 1280x800x24 -nolisten tcp -noreset 2>/dev/null &
pids+=($!)
export DISPLAY=:$n
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root | grep -q _NET_SUPPORTING_WM_CHECK && break; sleep 0.05; done

# start NAME FOLDER_WITH_QUORVEL: a copy in $work/NAME on the virtual board; sets $started.
start() {
  local dir=$work/$1
  mkdir -p "$dir/xdg" && chmod 700 "$dir/xdg"
  cp "$2/quorvel" "$dir/" && cp -r "$2/Res" "$dir/" && touch "$dir/portable"
  printf '[LINK]\r\nPORT_NAME=VIRTUAL\r\n' >"$dir/Quorvel.ini"
  XDG_RUNTIME_DIR=$dir/xdg QT_QPA_PLATFORM=xcb QUORVEL_EVENT_COUNTS=$dir/counts "$dir/quorvel" 2>/dev/null &
  started=$!
  pids+=($started)
}

# Per thread: "tid name voluntary-switches cpu-ns".
threads() {
  for t in /proc/$1/task/*; do
    printf '%s %s %s %s\n' "${t##*/}" "$(cat "$t/comm")" \
      "$(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status")" "$(cut -d' ' -f1 "$t/schedstat")"
  done 2>/dev/null | sort -k1,1
}

start new "$build"
program=$started
sleep 6 # the port opens once the window is shown, then the link comes up

echo "== per thread over $seconds s (wake-ups are voluntary context switches)"
threads $program >"$work/t0"
cp "$work/new/counts" "$work/c0" 2>/dev/null || echo 0 >"$work/c0"
sleep "$seconds"
threads $program >"$work/t1"
cp "$work/new/counts" "$work/c1" 2>/dev/null || echo 0 >"$work/c1"
join "$work/t0" "$work/t1" | awk -v s="$seconds" '
  { w = ($6 - $3) / s; c = 100 * ($7 - $4) / 1e9 / s; tw += w; tc += c
    if (w >= 0.5 || c >= 0.01) printf "  %-16s tid %-7s %7.1f wake-ups/s  %6.3f %% CPU\n", $2, $1, w, c }
  END { printf "  %-28s %7.1f wake-ups/s  %6.3f %% CPU\n", "whole process", tw, tc }'

echo "== paints and layout requests a second, per widget (from the program's counter)"
awk 'FNR == 1 { ms[FILENAME == ARGV[1]] = $1; next }
     { key = $3; for (i = 4; i <= NF; ++i) key = key " " $i
       if (FILENAME == ARGV[1]) { p0[key] = $1; l0[key] = $2 } else { p1[key] = $1; l1[key] = $2 } }
     END { s = (ms[0] - ms[1]) / 1000; if (s <= 0) { print "  (no counts: a build without the counter)"; exit }
           for (k in p1) { p = (p1[k] - p0[k]) / s; l = (l1[k] - l0[k]) / s; tp += p; tl += l
                           if (p >= 0.05 || l >= 0.05) printf "  %6.1f paints/s  %5.1f layout requests/s  %s\n", p, l, k }
           printf "  %6.1f paints/s  %5.1f layout requests/s  in all\n", tp, tl }' "$work/c0" "$work/c1" | sort -rn

echo "== system calls a second over $seconds s (strace)"
threads $program | awk '{print $1, $2}' >"$work/names"
timeout -s INT "$seconds" strace -f -qq -o "$work/strace" -p $program >/dev/null 2>&1 || true
awk -v s="$seconds" 'NR == FNR { name[$1] = $2; next }
  /resumed>/ { next }
  { tid = $1; call = $2; sub(/\(.*/, "", call); n[tid]++; by[tid " " call]++; total++ }
  END { printf "  whole process: %.1f calls/s\n", total / s
        for (t in n) { line = sprintf("  %-16s tid %-7s %6.1f calls/s:", name[t], t, n[t] / s)
                       for (k in by) { split(k, p, " "); if (p[1] == t && by[k] / s >= 1) line = line sprintf(" %s %.0f", p[2], by[k] / s) }
                       print line } }' "$work/names" "$work/strace"

[ -n "$baseline" ] || exit 0
echo "== paired CPU: $baseline (old) and $build (new) side by side, $pairs × $pairSeconds s"
start old "$(realpath "$baseline")"
old=$started
sleep 6
# CPU a second over a pair's window, summed over the threads alive at both ends (a thread that ended
# meanwhile would take its whole time out of a plain sum), and the main thread's (its tid is the pid).
pairCpu() {
  join "$1" "$2" | awk -v s="$pairSeconds" -v pid="$3" \
    '{ ns = $7 - $4; all += ns; if ($1 == pid) main = ns } END { printf "%.3f %.3f", 100 * all / 1e9 / s, 100 * main / 1e9 / s }'
}
for i in $(seq "$pairs"); do
  threads $old >"$work/o0"; threads $program >"$work/n0"
  sleep "$pairSeconds"
  threads $old >"$work/o1"; threads $program >"$work/n1"
  read -r oAll oMain <<<"$(pairCpu "$work/o0" "$work/o1" $old)"
  read -r nAll nMain <<<"$(pairCpu "$work/n0" "$work/n1" $program)"
  awk -v i="$i" -v oa="$oAll" -v om="$oMain" -v na="$nAll" -v nm="$nMain" \
    'BEGIN { printf "  pair %d: old %.3f %%, new %.3f %% of a core (%+.1f %%); main thread old %.3f %%, new %.3f %%\n",
                    i, oa, na, 100 * (na - oa) / oa, om, nm }'
done

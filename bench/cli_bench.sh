#!/usr/bin/env bash
# quorvel-cli upload of a 1000-word program to quorvel-board over a pseudo-terminal: wall time of each
# run against the floor, the tool's fixed waits plus the image's transfer at 57600 baud.
#   bench/cli_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build} runs=${2:-5}
work=$(mktemp -d)
"$build/tools/quorvel-board" >"$work/device" &
board=$!
trap 'kill $board 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/device" ] && break; sleep 0.1; done
device=$(head -n1 "$work/device")
for _ in $(seq 1000); do echo "порт_1 = вкл"; done >"$work/program.txt"

# Fixed waits: the tool opens and closes the port by handshake with the I/O thread, without the window's
# pauses; it keeps a settling pause of 50 ms after opening a real port and the upload's own pauses, 100 ms
# before the image and 300 ms after it. Transfer: 8 + 2000 + 2 bytes of ten bits.
fixed_ms=450
transfer_ms=$(( (8 + 2000 + 2) * 10 * 1000 / 57600 ))
floor_ms=$(( fixed_ms + transfer_ms ))
times=()
for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$build/quorvel-cli" --port "$device" --utf8 upload "$work/program.txt" 2>/dev/null
    times+=($(( ($(date +%s%N) - start) / 1000000 )))
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | sed -n "$(( (runs + 1) / 2 ))p")
echo "upload of 1000 words: runs ${times[*]} ms; median ${median} ms"
# A pseudo-terminal does not pace bytes at the line's speed: there the floor is the fixed waits alone.
echo "floor on a real line ${floor_ms} ms (fixed waits ${fixed_ms} ms + transfer ${transfer_ms} ms at 57600 baud);" \
     "on this pseudo-terminal ${fixed_ms} ms, median over it $(( median - fixed_ms )) ms" \
     "(exchange cycles of 50 ms, process start and close)"

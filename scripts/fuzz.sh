#!/usr/bin/env bash
# Runs every fuzz target for a bounded time from its committed corpus with a fixed seed.
# scripts/fuzz.sh BUILD_DIR SECONDS [SEED]   (a fresh seed is for longer runs by hand)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1 seconds=$2 seed=${3:-1}
mkdir -p fuzz/artifacts
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  work=$(mktemp -d)
  echo "fuzz_$name: ${seconds}s, seed $seed"
  "$build/fuzz/fuzz_$name" -seed="$seed" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -artifact_prefix=fuzz/artifacts/ -print_final_stats=1 "$work" "$corpus" 2>&1 | tail -n 12
  status=${PIPESTATUS[0]}
  rm -rf "$work"
  if ((status != 0)); then
    echo "fuzz_$name failed; the input is in fuzz/artifacts/" >&2
    exit "$status"
  fi
done

#!/usr/bin/env bash
# Sets up everything and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
build/tools/quorvel-check examples/blink.txt

#!/usr/bin/env bash
# Sets up everything and runs every test: the normal build, the page, the sanitizer builds and the fuzzers.
set -euo pipefail
cd "$(dirname "$0")"
scripts/packages.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# A stage that hangs fails with its name and the time it had, instead of running the whole run out of
# its time; each heading carries the clock so a slow stage shows.
bounded() { # seconds, command...
  local limit=$1 rc=0
  shift
  timeout --kill-after=30 "$limit" "$@" || rc=$?
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then echo "!! not done within $limit s: $*"; fi
  return "$rc"
}
stage() { echo "== $(date +%T) $*"; }

configure() { # dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DQUORVEL_WERROR=ON "$@" >/dev/null
}

stage "build and test (build/)"
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --timeout 300 -j "$jobs"

stage "the page: the core with emscripten, the page's unit tests, Chromium end to end (build-web/)"
QUORVEL_WEB_JOBS="$jobs" bounded 1800 scripts/web_test.sh build-web

stage "Debian package: cpack, lintian, the installed program as an unprivileged user (build/)"
bounded 900 scripts/package_test.sh build

stage "real display: Xvfb, openbox and real key input (build/)"
bounded 900 python3 tests/desktop/real_display.py build

stage "accessibility: the program read over AT-SPI and driven by keys alone (build/)"
# Debian's python: it is the one that sees python3-gi.
bounded 600 /usr/bin/python3 tests/desktop/accessibility.py build

stage "screen reader: what Orca says of the program driven by keys alone (build/)"
bounded 600 /usr/bin/python3 tests/desktop/screen_reader.py build

stage "AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)"
configure build-asan -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=address,undefined -DQUORVEL_BENCH=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure --timeout 600 -j "$jobs"

stage "ThreadSanitizer on the link (build-tsan/)"
configure build-tsan -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=thread -DQUORVEL_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target link_tests qt_event_loop_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --test-dir build-tsan -L link --output-on-failure --timeout 600 -j "$jobs"

stage "fuzzing (build-fuzz/)"
configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQUORVEL_FUZZ=ON -DQUORVEL_WITH_UI=OFF -DQUORVEL_SANITIZE=address,undefined
cmake --build build-fuzz -j "$jobs"
# About 60 s of fuzzing in all: 12 s for each of the five targets.
bounded 600 scripts/fuzz.sh build-fuzz "${QUORVEL_FUZZ_SECONDS:-12}"

#!/usr/bin/env bash
# Sets everything up, builds the game and runs every test.
# With --sanitize, builds in build-sanitize with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
dir=build
flags=(-DTOBRENNA_WEB_TESTS=ON)
web=yes
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  # The sanitizers are about the native code: the browser version is not built here.
  flags=(-DTOBRENNA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DTOBRENNA_WEB_TESTS=OFF)
  web=no
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}"
cmake --build "$dir"
if [ "$web" = yes ]; then
  # CI has the machine to itself; elsewhere the web build shares it.
  web_jobs=${JOBS:-3}
  if [ "${CI:-}" = true ]; then web_jobs=$(nproc); fi
  TOBRENNA_SETUP_DONE=1 JOBS=$web_jobs bash scripts/web.sh --build-only
fi
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600

#!/usr/bin/env bash
# Sets up, builds and runs every test; --sanitize does the same in an
# AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh "$@"
build=build
[ "${1:-}" = "--sanitize" ] && build=build-asan
export ASAN_OPTIONS=detect_leaks=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

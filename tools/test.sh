#!/usr/bin/env bash
# Sets up, builds and runs every test; --sanitize does the same in an
# AddressSanitizer + UndefinedBehaviorSanitizer build; --tsan runs the tiers where the
# audio thread meets the UI thread (device, end-to-end) in a ThreadSanitizer build and
# fails on any report it makes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh "$@"
jobs=$(nproc)
status=0
case "${1:-}" in
  --sanitize)
    # With leak checks, in the programs the tests start as well; tools/lsan.supp names
    # what a library keeps until the process ends.
    export ASAN_OPTIONS=detect_leaks=1
    export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp
    ctest --test-dir build-asan --output-on-failure -j "$jobs" || status=1
    ;;
  --tsan)
    # Qt, GLib, D-Bus and FluidSynth are not built with the sanitizer: their locks are
    # futexes it cannot see, so the memory and lock calls they make are left out
    # (ignore_noninstrumented_modules) and every access of our own code is checked. Test
    # programs that run threads fork to start their helpers (die_after_fork=0). Each process (a
    # test program, or a lyran95 that a test starts) writes what it reports into a file
    # of its own, so that a report fails the run also where a test does not read the
    # program's exit code. A program that ends while a thread of it is still held by a
    # sound server that stands still (the real-server test stops its server) ends at
    # once, as it does without the sanitizer, rather than after the sanitizer's second of
    # waiting for such threads (atexit_sleep_ms=0).
    reports=$PWD/build-tsan/tsan-reports
    rm -rf "$reports"
    mkdir -p "$reports"
    export TSAN_OPTIONS="ignore_noninstrumented_modules=1 die_after_fork=0 log_path=$reports/report second_deadlock_stack=1 atexit_sleep_ms=0"
    ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L 'device|end-to-end' || status=1
    if compgen -G "$reports/report.*" >/dev/null; then
      cat "$reports"/report.*
      echo "test: ThreadSanitizer reported the above (build-tsan/tsan-reports/)" >&2
      status=1
    fi
    ;;
  *)
    ctest --test-dir build --output-on-failure -j "$jobs" || status=1
    ;;
esac
exit "$status"

#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer with ASan + UBSan) into build-fuzz/ and runs
# every one of them side by side for the given seconds (default 10), each from its seed
# corpus fuzz/corpus/<name>/ and with its dictionary fuzz/<name>.dict when there is one.
# New inputs collect in build-fuzz/corpus/<name>/, so a later run goes on from there; a
# finding is printed with the path of its reproducer, and the script then fails.
# Usage: fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
bash tools/setup.sh --fuzz

if (($#)); then
  targets=("$@")
else
  targets=()
  for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

out=build-fuzz
# The targets write the files they read back; in memory that costs no disk sync.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
mkdir -p "$out/logs"
pids=()
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  mkdir -p "$out/corpus/$name" "$out/findings/$name"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$out/findings/$name/")
  [ -f "fuzz/$name.dict" ] && args+=(-dict="fuzz/$name.dict")
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  "$out/$target" "${args[@]}" "$out/corpus/$name" "${seeds[@]}" > "$out/logs/$name.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  name=${targets[$i]%_fuzz}
  log=$out/logs/$name.log
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
    echo "fuzz: $name: ${runs:-?} runs in ${seconds} s, ${cov:-cov: ?}, nothing found"
  else
    failed=1
    echo "fuzz: $name: FINDING (log $log)"
    grep -E '^property broken|^==[0-9]+==ERROR|runtime error|^SUMMARY|ParseDictionaryFile' "$log" | head -5 |
      sed 's/^/  /' || true
    grep -o 'Test unit written to .*' "$log" | sed 's/^Test unit written to /  reproducer: /' || true
  fi
done
exit $failed

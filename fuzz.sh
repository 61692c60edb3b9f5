#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan, in build/fuzz/) and runs each of them for
# the given number of seconds (default 60), one after another:
#   ./fuzz.sh [seconds] [target...]     targets: rules facts questions int session
# Each target keeps its growing corpus in build/fuzz/corpus/<target>, started from the seeds in
# tests/fuzz/seeds/<target>. A crash, a leak, undefined behaviour or a timeout stops the script
# with a non-zero status; libFuzzer leaves the input as build/fuzz/crash-* (or leak-*, timeout-*).
# FUZZ_RUNS=N runs each target for N executions instead of a time.
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(rules facts questions int session)

scripts/deps.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKB_FUZZ=ON -DKB_WITH_UI=OFF >/dev/null
cmake --build build/fuzz -j"$(nproc)" --target fuzz_all >/dev/null

limit=(-max_total_time="$seconds")
[ -z "${FUZZ_RUNS:-}" ] || limit=(-runs="$FUZZ_RUNS")
mkdir -p build/fuzz/logs
for t in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$t
  log=build/fuzz/logs/$t.log
  mkdir -p "$corpus"
  status=0
  (cd build/fuzz && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "./fuzz_$t" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "corpus/$t" "../../tests/fuzz/seeds/$t") >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz_$t: ${runs:-?} executions, status $status"
  if [ "$status" -ne 0 ]; then
    grep -aE 'FUZZ_CHECK|ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -20
    exit "$status"
  fi
done
echo "Fuzzing passed."

#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan, in build/fuzz/) and runs each of them for
# the given number of seconds (default 60), one after another:
#   ./fuzz.sh [seconds] [target...]     targets: rules facts questions int session consultation cases
# Each target keeps its growing corpus in build/fuzz/corpus/<target>, started from the seeds in
# tests/fuzz/seeds/<target>. A crash, a leak, undefined behaviour or a timeout stops the script
# with a non-zero status; libFuzzer leaves the input as build/fuzz/crash-* (or leak-*, timeout-*).
# FUZZ_RUNS=N runs each target for N executions instead of a time. FUZZ_JOBS=N runs N fuzzing
# processes of each target side by side on the shared corpus (each for the time or the runs given;
# their logs in build/fuzz/logs/<target>.<k>.log), and FUZZ_FLAGS adds libFuzzer options, e.g. a
# long run on both cores:
#   FUZZ_JOBS=2 FUZZ_FLAGS="-max_len=1024" ./fuzz.sh 3600 session
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(rules facts questions int session consultation cases)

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
  jobs=${FUZZ_JOBS:-1}
  parallel=()
  [ "$jobs" -le 1 ] || parallel=(-jobs="$jobs" -workers="$jobs")
  rm -f build/fuzz/fuzz-*.log
  status=0
  # shellcheck disable=SC2086 # FUZZ_FLAGS holds several options
  (cd build/fuzz && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "./fuzz_$t" "${limit[@]}" "${parallel[@]}" ${FUZZ_FLAGS:-} -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "corpus/$t" "../../tests/fuzz/seeds/$t") >"$log" 2>&1 || status=$?
  # With several jobs the main log repeats theirs: the figures are taken from the jobs' own.
  logs=("$log")
  if [ "$jobs" -gt 1 ]; then
    logs=()
    for k in $(seq 0 $((jobs - 1))); do
      mv "build/fuzz/fuzz-$k.log" "build/fuzz/logs/$t.$k.log"
      logs+=("build/fuzz/logs/$t.$k.log")
    done
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "${logs[@]}" | awk '{n += $1} END {print n}')
  echo "fuzz_$t: ${runs:-?} executions, status $status"
  if [ "$status" -ne 0 ] || grep -qaE 'FUZZ_CHECK|ERROR: |SUMMARY: |runtime error' "${logs[@]}"; then
    grep -aE 'FUZZ_CHECK|ERROR|SUMMARY|runtime error|Test unit written' "${logs[@]}" | head -20
    exit $((status == 0 ? 1 : status))
  fi
done
echo "Fuzzing passed."

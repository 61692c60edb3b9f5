#!/usr/bin/env bash
# Uses the windows at random for a long time: runs the random-use test (tests/desktop/
# randomuse_test.cpp) with the given seeds and number of actions per seed.
#
#   scripts/random-use.sh [-n ACTIONS] [--sanitize] [--trace] SEED...
#
# -n ACTIONS   actions per seed (default 10000)
# --sanitize   use the AddressSanitizer + UndefinedBehaviorSanitizer build (build/sanitize)
# --trace      print every action (to see what a failing seed does before it fails)
# Without seeds: seeds 1 to 4. A failure names its seed (and action): run the script again with
# that seed and the same -n to replay it. Exits non-zero on any failure. (A hang is caught by the
# test itself after a minute without progress, so QtTest's own time limit is lifted.)
set -euo pipefail
cd "$(dirname "$0")/.."

actions=10000
build=build
type=RelWithDebInfo
options=()
trace=
seeds=()
while [ $# -gt 0 ]; do
  case "$1" in
    -n) actions="$2"; shift 2 ;;
    --sanitize) build=build/sanitize; type=Debug; options=(-DKB_SANITIZE=ON); shift ;;
    --trace) trace=1; shift ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) seeds+=("$1"); shift ;;
  esac
done
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3 4)

[ -f "$build/CMakeCache.txt" ] ||
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="$type" "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target randomuse_tests >/dev/null

failed=0
for seed in "${seeds[@]}"; do
  echo "seed $seed: $actions actions"
  # The offscreen platform's notes about what it cannot do are left out of the output.
  set +e
  env QT_QPA_PLATFORM=offscreen QTEST_FUNCTION_TIMEOUT=864000000 \
    KB_RANDOM_SEEDS="$seed" KB_RANDOM_ACTIONS="$actions" \
    ${trace:+KB_RANDOM_TRACE=1} ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/tests/randomuse_tests" 2>&1 | grep -v "This plugin does not support" |
    grep -E -v "^(PASS|Config|\*\*\*|Totals|QStandardPaths)"
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    echo "seed $seed FAILED (replay: scripts/random-use.sh -n $actions $seed)"
    failed=1
  fi
done
exit $failed

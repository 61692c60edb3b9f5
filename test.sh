#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal build (build/),
# the core and console tests again in the plain build (build/plain/, every speed trick off:
# kb/plain.h) with the two builds' kbconsult compared on a base of some thousands of rules,
# once in an AddressSanitizer + UndefinedBehaviorSanitizer build (build/sanitize/), then runs
# each fuzz target for a few seconds. The normal build also builds the page (build/web/, with
# emscripten: about two minutes more on two cores), and its tests run with the others: the
# binding under Node against kbconsult, and the page in headless Chromium driven by
# playwright-core from npm (npm ci, locked by package-lock.json; the two take about a minute).
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
command -v npm >/dev/null || scripts/deps.sh npm # Debian's nodejs comes without it
npm ci --no-audit --no-fund >/dev/null
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

cmake -S . -B build/plain -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKB_PLAIN=ON -DKB_WITH_UI=OFF >/dev/null
cmake --build build/plain -j"$jobs"
(cd build/plain && ctest --output-on-failure -j"$jobs")
tests/console/twobuilds_test.sh build/kbconsult build/plain/kbconsult

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKB_SANITIZE=ON >/dev/null
cmake --build build/sanitize -j"$jobs"
(cd build/sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs")

# A short run of every fuzz target (clang, ASan + UBSan; build/fuzz/), so that a reader that
# crashes or a round trip that breaks shows here. ./fuzz.sh runs them longer.
./fuzz.sh 3
echo "All tests passed."

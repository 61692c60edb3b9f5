#!/usr/bin/env bash
# Builds the core (kb/, inference/, files/, analysis/) for 32-bit WebAssembly with Debian's
# emscripten, whose size_t is 32 bits and whose standard library (libc++) builds no container
# at compile time: the normal and the plain build (kb/plain.h), Wasm exceptions, no threads.
# Then it runs one small program over the core under Node in both, and natively, on the walk
# example and a generated base of 6000 rules, and compares what they print byte for byte:
# results, explanation lines and the checker's findings.
#   scripts/check-32bit.sh          (builds in build/wasm32/; not part of ./test.sh)
# Needs the Debian packages emscripten and nodejs (installed when missing), and what ./test.sh
# installs (g++, cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/wasm32

scripts/deps.sh emscripten nodejs

mkdir -p "$out"
# Reads a rules file and a facts file, consults the goal (no questions answered), and prints
# the result lines, the explanation and the checker's findings.
cat >"$out/probe.cpp" <<'CPP'
#include "analysis/check.h"
#include "analysis/report.h"
#include "files/factsfile.h"
#include "files/rulesfile.h"
#include "inference/engine.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    try {
        kb::ReadRules(argv[1]);
        kb::ReadFacts(argv[2]);
        for (const std::string& line : kb::Consult(argv[3]).Lines)
            std::printf("%s\n", line.c_str());
        for (const std::string& line : kb::ExplanationLog().Lines())
            std::printf("%s\n", line.c_str());
        for (const analysis::Finding& f : analysis::CheckBase(nullptr))
            std::printf("%s\n", analysis::FindingLine(f).c_str());
    } catch (const std::exception& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
}
CPP

flags="-fwasm-exceptions"
# emscripten's own scripts load Debian's node packages (node-acorn); a Node not built by Debian
# does not look for them there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
for kind in normal plain; do
  plain=OFF
  [ "$kind" = plain ] && plain=ON
  emcmake cmake -S . -B "$out/$kind" -DCMAKE_BUILD_TYPE=Release -DKB_CORE_ONLY=ON \
    -DKB_PLAIN=$plain -DCMAKE_CXX_FLAGS="$flags" >/dev/null
  cmake --build "$out/$kind" -j"$(nproc)"
  em++ -std=c++20 -O2 $flags $([ $plain = ON ] && echo -DKB_PLAIN) -I. "$out/probe.cpp" \
    "$out/$kind/libkbanalysis.a" "$out/$kind/libkbcore.a" -sNODERAWFS=1 -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 \
    -sMAXIMUM_MEMORY=4GB -o "$out/$kind/probe.js"
done
cmake -S . -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DKB_CORE_ONLY=ON >/dev/null
cmake --build "$out/native" -j"$(nproc)"
g++ -std=c++20 -O2 -I. "$out/probe.cpp" "$out/native/libkbanalysis.a" "$out/native/libkbcore.a" \
  -pthread -o "$out/native/probe"

# The bases: the walk example, and a layered one of 6000 rules made as the two-builds test
# makes it.
cases=("examples/walk.rul examples/walk.fct одежда")
gen=$(mktemp -d)
trap 'rm -rf "$gen"' EXIT
sed -n '/^awk -v seed=7/,/big.fct$/p' tests/console/twobuilds_test.sh | (cd "$gen" && bash)
cases+=("$gen/big.rul $gen/big.fct g")

failures=0
for c in "${cases[@]}"; do
  read -r rul fct goal <<<"$c"
  "$out/native/probe" "$rul" "$fct" "$goal" >"$gen/native" || true
  for kind in normal plain; do
    node "$out/$kind/probe.js" "$rul" "$fct" "$goal" >"$gen/$kind" 2>"$gen/$kind.err" || tail -n 5 "$gen/$kind.err" | cut -c1-200 >&2
    if cmp -s "$gen/native" "$gen/$kind"; then
      echo "wasm32 $kind, $rul: the same $(wc -l <"$gen/native") lines as the native build"
    else
      echo "wasm32 $kind, $rul: differs from the native build" >&2
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ] && echo "32-bit check passed."

#!/usr/bin/env bash
# Installs what is missing, builds both programs (build/kbshell, build/kbconsult), and starts
# the desktop program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target kbshell kbconsult
exec build/kbshell "$@"

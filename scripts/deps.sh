#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing; with package
# names as arguments, those instead (scripts/check-32bit.sh names its own).
# Runs "apt-get update" once, and only when something has to be installed.
set -euo pipefail

PACKAGES=("$@")
[ $# -gt 0 ] || PACKAGES=(
  g++ make cmake pkg-config
  libgtest-dev libgmock-dev
  qt6-base-dev qt6-translations-l10n
  libedit-dev
  clang-14 libclang-rt-14-dev
  libbenchmark-dev
  fonts-dejavu-core
  desktop-file-utils libxml2-utils man-db
  emscripten nodejs chromium
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Renders the program's icon (kbshell.svg) into the PNG sizes the desktop menus use. Needs
# rsvg-convert (Debian package librsvg2-bin); the results are kept in the repository.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" kbshell.svg -o "kbshell-$size.png"
done

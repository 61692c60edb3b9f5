#!/usr/bin/env bash
# Tries the Debian package on a fresh Debian 12 as a new user would: makes a clean chroot with
# debootstrap, installs the package there with "apt-get install ./kbshell_*.deb", and checks
# that kbconsult answers --version and runs an installed example, and that kbshell starts on a
# virtual X display, opens an example named on its command line (no error box) and, asked for
# help, hands its help page to the desktop (a stand-in xdg-open records the page).
#
#   scripts/try-package.sh [PACKAGE.deb]     (as root; default: build/kbshell_*.deb)
#
# Needs debootstrap and network access to the Debian mirror. The chroot is made in
# /var/tmp/kbshell-try (removed at the end; KEEP=1 keeps it).
set -euo pipefail
cd "$(dirname "$0")/.."
deb=${1:-$(ls build/kbshell_*.deb | tail -1)}
root=/var/tmp/kbshell-try
mirror=${MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "run as root" >&2; exit 1; }
command -v debootstrap >/dev/null ||
  apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends debootstrap

cleanup() {
  for m in dev/pts dev proc sys; do
    umount "$root/$m" 2>/dev/null || umount -l "$root/$m" 2>/dev/null || true
  done
  # Never delete through a mount that is still there (/dev is the host's own).
  if grep -q " $root/" /proc/mounts; then
    echo "still mounted under $root; not removed" >&2
  elif [ "${KEEP:-0}" != 1 ]; then
    rm -rf "$root"
  fi
}
trap cleanup EXIT
grep -q " $root/" /proc/mounts && { echo "something is mounted under $root" >&2; exit 1; }
rm -rf "$root"
echo "== debootstrap bookworm into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
  { tail -20 "$root.debootstrap.log" >&2; exit 1; }
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }

echo "== apt-get install ./${deb##*/}"
in_root apt-get update -q >/dev/null
in_root sh -c "cd /tmp && apt-get install -y -q ./${deb##*/}" | tail -3

echo "== the console program"
in_root kbconsult --version
in_root sh -c 'cd /usr/share/kbshell/examples &&
  kbconsult walk.rul walk.fct walk.qst -g одежда -a walk-answers.txt'

echo "== the desktop program on a virtual display"
in_root apt-get install -y -q --no-install-recommends xvfb xauth xdotool >/dev/null
cat >"$root/tmp/desktop-check.sh" <<'EOS'
#!/bin/sh
# Runs inside the chroot under xvfb-run.
set -u
export DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p /tmp/bin
printf '#!/bin/sh\necho "$1" >>/tmp/opened\n' >/tmp/bin/xdg-open
chmod +x /tmp/bin/xdg-open
export PATH=/tmp/bin:$PATH
main_title='Оболочка экспертной системы'

# start FILE...: starts kbshell, waits for its main window; leaves pid and win.
start() {
  kbshell "$@" >/tmp/kbshell.log 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    win=$(xdotool search --name "^$main_title\$" 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.2
  done
  sleep 1
}
# error_box: the top-level handler's box has the program's name as its caption (Qt also keeps
# a hidden window of that name).
error_box() { xdotool search --onlyvisible --name '^kbshell$' >/dev/null 2>&1; }

start /tmp/missing.rul
[ -n "$win" ] || { echo "FAIL: no main window"; cat /tmp/kbshell.log; exit 1; }
error_box && echo "a missing file shows its error box: the check sees errors" ||
  { echo "FAIL: no error box for a missing file"; exit 1; }
kill "$pid"; wait "$pid" 2>/dev/null

ex=/usr/share/kbshell/examples
start $ex/walk.rul $ex/walk.fct $ex/walk.qst
[ -n "$win" ] || { echo "FAIL: no main window"; exit 1; }
error_box && { echo "FAIL: an error box after opening the example"; exit 1; }
echo "kbshell started and opened walk.rul, walk.fct and walk.qst without an error"
# The button "Вызов справки": the fifth in the keyboard order from the first focus.
xdotool windowfocus --sync "$win"
xdotool key --window "$win" Tab Tab Tab Tab space
for _ in $(seq 1 50); do [ -s /tmp/opened ] && break; sleep 0.2; done
kill "$pid"; wait "$pid" 2>/dev/null
page=$(cat /tmp/opened 2>/dev/null)
echo "help handed to xdg-open: $page"
file=${page#file://}
[ -f "$file" ] && grep -q '<html' "$file" || { echo "FAIL: help page not found"; exit 1; }
echo "the help page exists: $(readlink -f "$file")"
EOS
chmod +x "$root/tmp/desktop-check.sh"
in_root xvfb-run -a -s '-screen 0 1024x768x24' /tmp/desktop-check.sh
echo "== all checks passed"

#!/usr/bin/env bash
# Starts the program as a user would (./run.sh) on a virtual X display and photographs the main
# window, its three tabs and every dialog, driving it with xdotool: a rules file is loaded
# through the open dialog, a consultation is run and answered, the explanation and the about box
# are opened. The pictures land in the folder given as the first argument (default
# build/screenshots). Needs xvfb, xdotool and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screenshots}
mkdir -p "$out"
work=$(mktemp -d)
display=:${SHOT_DISPLAY:-93}

# A small rules file (Windows-1251).
printf 'правило1:если\r\nпогода=дождь и\r\nветер=сильный\r\nто\r\nзонт=нужен,кд=80 и\r\nплащ=нужен,кд=60.\r\nправило2:если\r\nзонт=нужен\r\nто\r\nвыход=позже,кд=50.\r\n' \
  | iconv -f UTF-8 -t CP1251 > "$work/weather.rul"

Xvfb "$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display DBUS_SESSION_BUS_ADDRESS=disabled:
setxkbmap -layout us,ru 2>/dev/null || true
./run.sh >"$work/run.log" 2>&1 &
app=$!
cleanup() { kill "$app" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

for _ in $(seq 1 600); do # the first run may have to build
  xdotool search --name "Оболочка экспертной системы" >/dev/null 2>&1 && break
  sleep 0.5
done
sleep 1
shot() { sleep 0.8; import -window root "$out/$1.png"; }
click() { xdotool mousemove "$1" "$2" click 1; }
type_text() { xdotool type --delay 60 "$1"; }

# The main window sits at the screen's top left corner (there is no window manager).
main=$(xdotool search --name "Оболочка экспертной системы" | head -1)
eval "$(xdotool getwindowgeometry --shell "$main")"
wx=$X wy=$Y
shot main

# Load the rules: the open folder of the rules tab, then the file name typed into the dialog.
click $((wx + 54)) $((wy + 64)); sleep 1
shot open-dialog
type_text "$work/weather.rul"; xdotool key Return
sleep 1; click $((wx + 120)) $((wy + 200)) # the memo: nothing else stays open
shot rules-loaded

click $((wx + 115)) $((wy + 35)); shot facts-tab
click $((wx + 187)) $((wy + 35)); shot questions-tab
click $((wx + 43)) $((wy + 35))

# A consultation for "выход": two questions, then the result.
click $((wx + 327)) $((wy + 80)); type_text "выход"
click $((wx + 327)) $((wy + 112)); sleep 1
shot ask-value
xdotool key Return; sleep 1 # OK on an empty box is refused
shot ask-refused
xdotool key Return; sleep 0.5
# The focus starts on OK: Tab to the box, Down chooses the first value, Enter presses OK.
xdotool key Tab; sleep 0.2; xdotool key Down; sleep 0.3
shot ask-chosen
xdotool key Return; sleep 1
xdotool key Tab; sleep 0.2; xdotool key Down; sleep 0.3; xdotool key Return; sleep 1
shot result
xdotool key Return; sleep 0.5
click $((wx + 327)) $((wy + 146)); sleep 1
shot explanation
xdotool key Return; sleep 0.5

# The about box from the menu "Справка".
click $((wx + 80)) $((wy + 8)); sleep 0.5
shot help-menu
xdotool key Down Down Return; sleep 1
shot about
xdotool key Return
echo "Screenshots in $out"

#!/usr/bin/env bash
# Starts the program as a user would (./run.sh, or the program named by KBSHELL) on a virtual X
# display, under a window manager when one is installed (openbox), and photographs the main
# window, its three tabs and every dialog, driving it with xdotool: a rules file is loaded
# through the open dialog, a consultation is run and answered, the explanation and the about box
# are opened; then the menu "Правка" after a load and after a rule deleted, a typed rule name,
# the question asked on closing with edits, the check window with its filter and groups, the
# needs window and the how window with a hint and a search. The pictures land in the folder
# given as the first argument (default build/screenshots). SHOT_SIZE sets the screen (default
# 1024x768). Needs xvfb, xdotool and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screenshots}
mkdir -p "$out"
work=$(mktemp -d)
display=:${SHOT_DISPLAY:-93}
size=${SHOT_SIZE:-1024x768}

# A small rules file (Windows-1251).
printf 'правило1:если\r\nпогода=дождь и\r\nветер=сильный\r\nто\r\nзонт=нужен,кд=80 и\r\nплащ=нужен,кд=60.\r\nправило2:если\r\nзонт=нужен\r\nто\r\nвыход=позже,кд=50.\r\nправило3:если\r\nзонт=нужен\r\nто\r\nвыход=сразу\r\n' \
  | iconv -f UTF-8 -t CP1251 > "$work/weather.rul"

Xvfb "$display" -screen 0 "${size}x24" >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display DBUS_SESSION_BUS_ADDRESS=disabled: XDG_CONFIG_HOME=$work/config
sleep 1
wm=
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
fi
setxkbmap -layout us,ru 2>/dev/null || true
${KBSHELL:-./run.sh} >"$work/run.log" 2>&1 &
app=$!
cleanup() {
  kill "$app" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

for _ in $(seq 1 600); do # the first run may have to build
  xdotool search --name "Оболочка экспертной системы" >/dev/null 2>&1 && break
  sleep 0.5
done
sleep 1
shot() { sleep 0.8; import -window root "$out/$1.png"; }
main=$(xdotool search --name "Оболочка экспертной системы" | head -1)
# Clicks at a place of the main window, counted from its top left corner (menu bar included).
click() { xdotool mousemove --window "$main" "$1" "$2" click 1; }
type_text() { xdotool type --delay 60 "$1"; }
menu() { # the menu at x of the menu bar
  click "$1" 10
  sleep 0.5
}
shot main

# Load the rules: the open folder of the rules tab, then the file name typed into the dialog.
click 54 64; sleep 1
shot open-dialog
type_text "$work/weather.rul"; xdotool key Return
sleep 1; click 120 200 # the memo: nothing else stays open
shot rules-loaded
menu 79; shot edit-menu-after-load; xdotool key Escape

click 115 35; shot facts-tab
click 187 35; shot questions-tab
click 43 35

# The needs of the goal, before it is consulted.
click 327 80; type_text "выход"
xdotool key F8; sleep 1
shot needs
xdotool key Escape; sleep 0.5

# A consultation for "выход": two questions, then the result.
click 327 112; sleep 1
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
click 327 146; sleep 1
shot explanation
xdotool key Return; sleep 0.5

# The how window beside the main window: a hint over a rule's line, then a search.
click 327 80; xdotool key F9; sleep 1
shot how
how=$(xdotool search --name "Как получены значения" | head -1)
xdotool mousemove --window "$how" 120 110; sleep 2.5
shot how-hint
xdotool mousemove --window "$main" 10 300 # the hint goes
xdotool key shift+Tab; sleep 0.3 # from the tree to the search box
type_text "погода"; xdotool key Return; sleep 0.3; xdotool key Return
shot how-search
xdotool key Escape; sleep 0.5

# The about box from the menu "Справка".
menu 203; shot help-menu
xdotool key Down Down Return; sleep 1
shot about
xdotool key Return; sleep 0.5

# The typed name of a rule shows its rule; deleting it names it in the menu "Правка".
click 108 110; xdotool key ctrl+a; type_text "2"; sleep 0.5
shot typed-rule-name
click 144 64; sleep 0.5
menu 79; shot edit-menu-after-delete; xdotool key Escape

# The check window beside the main window, filtered, then grouped by kind.
click 327 80; xdotool key F7; sleep 1.5
shot check
# From the list back to the filter box; then on to the choice of groups.
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab; sleep 0.3
type_text "выход"; sleep 0.5
shot check-filter
xdotool key ctrl+a BackSpace; sleep 0.3
xdotool key Tab Tab Tab; sleep 0.2; xdotool key Down; sleep 0.5
shot check-groups
xdotool key Escape; sleep 0.5

# Closing with a rule deleted asks whether to save it; Cancel stays.
menu 25; xdotool key Down Down Return; sleep 1
shot close-question
xdotool key Escape; sleep 0.5
echo "Screenshots in $out"

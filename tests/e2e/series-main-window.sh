#!/usr/bin/env bash
# The "Messreihen" main window driven with real keystrokes under a window
# manager: a head typed before the first egg, with a date of four-digit
# year; eggs typed with Enter; Ctrl+Z in the empty entry row and the menu
# naming the step; the menus opened from the keyboard; three selected eggs
# and then a series deleted with the Delete key. The database is read
# afterwards as another program would. Started again without --database,
# the window opens the same file.
#   series-main-window.sh PROGRAM
set -euo pipefail
if [ -z "${HAUGH_A11Y_SESSION:-}" ]; then
    export HAUGH_A11Y_SESSION=1
    exec dbus-run-session -- bash "$0" "$@"
fi
program=$1
here=$(dirname "$0")
source "$here/xsession.sh"
start_display 1366x768x24
start_accessibility_bus

database="$work/labor.sqlite"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=de_DE.UTF-8 HOME="$work" \
    "$program" --series --database "$database" >>"$work/app.log" 2>&1 &
app=$!
xdotool windowactivate --sync "$(window "Messreihen")"

step() {
    /usr/bin/python3 "$here/series_main_window.py" "$@" "$database" || fail "step $1 failed"
}
step head
step undo
step menus
step delete
stop_process "$app"
app=
# Started again without naming it: the database open last opens.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=de_DE.UTF-8 HOME="$work" "$program" --series >>"$work/app.log" 2>&1 &
app=$!
xdotool windowactivate --sync "$(window "Messreihen")"
step reopened
stop_process "$app"
app=
echo "head, date, undo, menus, deleting and the database opened last went as a lab expects"

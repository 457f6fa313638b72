#!/usr/bin/env bash
# The "Messreihen" window used as a lab uses it, through the accessibility
# bus and real keystrokes: a new series, three eggs typed with Enter, their
# HU, grades and mean; a weight "-62" refused; an undo refused while another
# program holds the database; a series imported by another program appearing
# in the open window; then the program is killed outright, started again,
# and the three eggs are still there; last a second window on the same
# series, and an egg recorded in each.
#   series.sh PROGRAM
set -euo pipefail
if [ -z "${HAUGH_A11Y_SESSION:-}" ]; then
    export HAUGH_A11Y_SESSION=1
    exec dbus-run-session -- bash "$0" "$@"
fi
program=$1
here=$(dirname "$0")
source "$here/xsession.sh"
start_display
start_accessibility_bus

start_series() {
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=de_DE.UTF-8 HOME="$work" \
        "$program" --series --database "$work/messreihen.sqlite" >>"$work/app.log" 2>&1 &
    app=$!
    xdotool windowactivate --sync "$(window "Messreihen")"
}

start_series
/usr/bin/python3 "$here/series.py" record || fail "recording through the accessibility bus failed"
/usr/bin/python3 "$here/series.py" refuse || fail "a weight of -62 was not refused"
/usr/bin/python3 "$here/series.py" locked "$work/messreihen.sqlite" || fail "the refused undo went wrong"
LC_ALL=de_DE.UTF-8 HOME="$work" "$program" --database "$work/messreihen.sqlite" \
    --series-import "$here/../../docs/herde7.csv" --name Nachbar >>"$work/app.log" 2>&1 ||
    fail "the second program's import failed"
/usr/bin/python3 "$here/series.py" imported || fail "the other program's import did not appear"
kill -KILL "$app"
wait "$app" 2>/dev/null || true
no_window "Messreihen"
echo "killed with SIGKILL"

start_series
/usr/bin/python3 "$here/series.py" check || fail "the eggs were not found after the kill"
echo "three eggs recorded, killed, and found again"

first=$app
start_series
/usr/bin/python3 "$here/series.py" two "$first" "$app" || fail "two windows on one series went wrong"
stop_process "$app"
app=$first
echo "two windows recorded into one series, each Kennung once"
xdotool windowactivate --sync "$(window "Messreihen")"
/usr/bin/python3 "$here/series.py" remark || fail "the remark or the range question in the entry row went wrong"
echo "a height of 625 asked about in the entry row and corrected, a remark typed with the egg"
stop_process "$app"
app=

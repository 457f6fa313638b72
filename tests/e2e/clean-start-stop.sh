#!/usr/bin/env bash
# The real program under Xvfb, driven as a person would: it starts, opens the
# table window, prints the page (when ./test runs a CUPS server) and ends
# with "Exit", exit code 0, and LeakSanitizer finds no leak of ours.
#   clean-start-stop.sh PROGRAM SUPPRESSIONS
set -euo pipefail
program=$1
suppressions=$2
work=$(mktemp -d)
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/app.log" ] && tail -n 40 "$work/app.log" >&2; exit 1; }

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
unset QT_QPA_PLATFORM

window() { # waits for a window whose name matches $1 and prints its id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.1
    done
    fail "no window named '$1'"
}
click() { # clicks at x, y inside window $1
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --sync $((X + $2)) $((Y + $3)) click 1
    sleep 0.3
}

ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0" \
    LC_ALL=de_DE.UTF-8 "$program" >"$work/app.log" 2>&1 &
app=$!

calculator=$(window '^Ovalis Labortechnik GmbH, Eichenweg 7, 99999 Musterstadt, Tel. \+49 123 4567890$')
xdotool windowfocus --sync "$calculator"
click "$calculator" 215 195 # "Tabelle"
table=$(window 'labor@ovalis.example$')
eval "$(xdotool getwindowgeometry --shell "$table")"
tableHeight=$HEIGHT

if [ "${HAUGH_CUPS:-}" = 1 ]; then
    before=$(ls "$HOME/PDF" 2>/dev/null | wc -l)
    click "$table" 125 $((tableHeight - 70 + 16)) # "Print"
    dialog=$(window "^Drucken$")
    xdotool windowfocus --sync "$dialog"
    xdotool key Return
    for _ in $(seq 200); do
        [ "$(ls "$HOME/PDF" 2>/dev/null | wc -l)" -gt "$before" ] && [ -z "$(lpstat -o)" ] && break
        sleep 0.1
    done
    [ "$(ls "$HOME/PDF" | wc -l)" -gt "$before" ] || fail "nothing was printed"
    echo "printed one page"
fi

click "$table" 45 $((tableHeight - 70 + 16)) # "Exit" of the table window hides it
xdotool windowfocus --sync "$calculator"
click "$calculator" 128 276 # "Exit"
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end"
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || fail "exit code $status"
grep -q 'LeakSanitizer' "$work/app.log" && fail "LeakSanitizer reports a leak"
grep -q 'ERROR: AddressSanitizer\|runtime error' "$work/app.log" && fail "sanitizer report"
echo "started, opened the table window and ended cleanly"

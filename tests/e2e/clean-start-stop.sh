#!/usr/bin/env bash
# The real program under Xvfb, driven as a person would: it starts, opens the
# table window, prints the page (when ./test runs a CUPS server) and ends
# with "Exit", exit code 0, and LeakSanitizer finds no leak of ours.
#   clean-start-stop.sh PROGRAM SUPPRESSIONS
set -euo pipefail
program=$1
suppressions=$2
source "$(dirname "$0")/xsession.sh"
start_display

ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0" \
    LC_ALL=de_DE.UTF-8 "$program" >"$work/app.log" 2>&1 &
app=$!

calculator=$(window "$calculator_title")
click "$calculator" 215 195 # "Tabelle"
table=$(window "$table_title")
# The bottom row stands at fixed distances from the window's outer bottom edge.
bottomRow=$(($(outer_height "$table") - 70 + 16))

if [ "${HAUGH_CUPS:-}" = 1 ]; then
    before=$(ls "$HOME/PDF" 2>/dev/null | wc -l)
    click "$table" 125 "$bottomRow" # "Print"
    dialog=$(window "^Drucken\$")
    xdotool windowactivate --sync "$dialog"
    xdotool key Return
    for _ in $(seq 200); do
        [ "$(ls "$HOME/PDF" 2>/dev/null | wc -l)" -gt "$before" ] && [ -z "$(lpstat -o)" ] && break
        sleep 0.1
    done
    [ "$(ls "$HOME/PDF" | wc -l)" -gt "$before" ] || fail "nothing was printed"
    echo "printed one page"
fi

click "$table" 45 "$bottomRow" # "Exit" of the table window hides it
no_window "$table_title"
click "$calculator" 128 276 # "Exit"
wait_for_exit
grep -q 'LeakSanitizer' "$work/app.log" && fail "LeakSanitizer reports a leak"
grep -q 'ERROR: AddressSanitizer\|runtime error' "$work/app.log" && fail "sanitizer report"
echo "started, opened the table window and ended cleanly"

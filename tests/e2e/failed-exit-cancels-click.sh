#!/usr/bin/env bash
# A pressed button does nothing when leaving the field fails: with 80 g and
# an albumen height of more digits than a number holds, a real mouse click on
# "Tabelle" and then on "Exit" each shows the failure once more, and neither
# button clicks: no table window opens and the program keeps running.
#   failed-exit-cancels-click.sh PROGRAM
set -euo pipefail
program=$1
source "$(dirname "$0")/xsession.sh"
start_display

LC_ALL=de_DE.UTF-8 "$program" >"$work/app.log" 2>&1 &
app=$!
calculator=$(window "$calculator_title")
box_title='^Haugh$'

# Presses OK in the message boxes shown now, one after another as a person
# would, until none follows; at least one must be shown.
close_boxes() {
    local box
    box=$(window "$box_title")
    while [ -n "$box" ]; do
        xdotool windowactivate --sync "$box" 2>/dev/null && xdotool key Return
        sleep 0.5
        box=$(xdotool search --onlyvisible --name "$box_title" 2>/dev/null | head -n 1) || true
    done
}

click "$calculator" 168 106 # into "Eigewicht"
xdotool key ctrl+a
xdotool type "80"
click "$calculator" 168 146 # into "Eiklarhöhe"
xdotool key ctrl+a
# 4933 digits: the last one overflows the reading of the field.
xdotool type --delay 1 "$(printf '9%.0s' $(seq 4933))"
close_boxes # the evaluation fails as the last digit is typed

for button in "Tabelle:215:195" "Exit:128:276"; do
    IFS=: read -r caption x y <<<"$button"
    click "$calculator" "$x" "$y"
    close_boxes # leaving "Eiklarhöhe" fails again
    sleep 1 # time for a click that must not come
    running "$app" || fail "\"$caption\" ended the program"
    xdotool search --onlyvisible --name "$table_title" >/dev/null &&
        fail "\"$caption\" opened the table window"
    echo "\"$caption\" after a failed exit: the message, and nothing else"
    # Back into the failing field, as the person who pressed OK would be.
    click "$calculator" 168 146
done

stop_process "$app"
app=

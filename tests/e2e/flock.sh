#!/usr/bin/env bash
# A flock over its life, driven with real keystrokes under a window manager:
# a flock sampled every four weeks with a drop planted at week 56, and last
# year's flock beside it. Ctrl+L opens "Verlauf der Herde"; the flock is
# typed into its search, a target curve chosen from the keyboard; the drop
# is marked in the table and beside the sample's name in the series list;
# a sample recorded by another program appears; Enter on the marked row
# shows that series in the main window.
#   flock.sh PROGRAM
set -euo pipefail
if [ -z "${HAUGH_A11Y_SESSION:-}" ]; then
    export HAUGH_A11Y_SESSION=1
    exec dbus-run-session -- bash "$0" "$@"
fi
program=$1
here=$(dirname "$0")
source "$here/xsession.sh"
start_display 1920x1080x24
start_accessibility_bus

database="$work/labor.sqlite"
/usr/bin/python3 "$here/../support/flock_sample.py" "$work/2026" "Stall 3" 20 72 --drop 56
/usr/bin/python3 "$here/../support/flock_sample.py" "$work/2025" "Stall 3 (2025)" 20 72 --year 2025
for file in "$work"/2025/*.csv "$work"/2026/*.csv; do
    LC_ALL=de_DE.UTF-8 HOME="$work" "$program" --database "$database" --series-import "$file" >/dev/null \
        || fail "$file was not imported"
done
printf 'Alter (Wochen);HU\n18;92\n40;86\n60;80\n80;74\n' >"$work/braun.csv"
LC_ALL=de_DE.UTF-8 HOME="$work" "$program" --database "$database" --sollkurve-import "$work/braun.csv" \
    --name "Braun, Boden" || fail "the curve was not imported"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=de_DE.UTF-8 HOME="$work" \
    "$program" --series --database "$database" >>"$work/app.log" 2>&1 &
app=$!
xdotool windowactivate --sync "$(window "Messreihen")"

step() {
    /usr/bin/python3 "$here/flock_view.py" "$@" "$database" "$work" "$program" || fail "step $1 failed"
}
step choose
step curve
step follows
step open
stop_process "$app"
app=
echo "the flock chosen, its curve chosen, the drop marked, a new sample seen and the marked sample opened"

#!/usr/bin/env bash
# The balance in the "Messreihen" window, through the accessibility bus and
# real keystrokes, with a simulated balance on a pseudo-terminal: the port
# chosen and tested under Extras › Waage…, a weight taken with F2 and the
# height typed, the egg stored with the balance's digits; then the balance's
# cable pulled and plugged in again, and the next weight taken.
#   balance.sh PROGRAM SIMULATED_BALANCE
set -euo pipefail
if [ -z "${HAUGH_A11Y_SESSION:-}" ]; then
    export HAUGH_A11Y_SESSION=1
    exec dbus-run-session -- bash "$0" "$@"
fi
program=$1
simulator=$2
here=$(dirname "$0")
source "$here/xsession.sh"
start_display
start_accessibility_bus
unset XDG_CONFIG_HOME # the settings go to the session's own home
balance=

plug_in() {
    "$simulator" "$work/waage" mt-sics >>"$work/balance.log" 2>&1 &
    balance=$!
    wait_until 100 test -L "$work/waage" || fail "the simulated balance made no port"
}
pull_out() {
    stop_process "$balance"
    balance=
}
trap 'stop_process "$balance"; cleanup' EXIT

plug_in
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=de_DE.UTF-8 HOME="$work" \
    "$program" --series --database "$work/messreihen.sqlite" >>"$work/app.log" 2>&1 &
app=$!
xdotool windowactivate --sync "$(window "Messreihen")"

/usr/bin/python3 "$here/balance.py" choose "$work/waage" || fail "choosing the balance failed"
/usr/bin/python3 "$here/balance.py" weigh 1 || fail "weighing with F2 failed"
pull_out
/usr/bin/python3 "$here/balance.py" pulled || fail "the pulled cable was not told"
plug_in
/usr/bin/python3 "$here/balance.py" weigh 2 || fail "weighing after plugging in again failed"
stop_process "$app"
app=

exported=$(LC_ALL=de_DE.UTF-8 HOME="$work" "$program" --database "$work/messreihen.sqlite" \
    --series-export '#1' --csv -)
echo "$exported"
[ "$(grep -c '62,75;7,5' <<<"$exported")" -eq 2 ] || fail "the stored eggs are not 62,75 g with 7,5 mm"
echo "balance chosen, weighed twice around a pulled cable, both eggs stored as 62,75"

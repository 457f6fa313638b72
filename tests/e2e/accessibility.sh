#!/usr/bin/env bash
# Drives the real program through the accessibility bus, as a screen reader
# or an automation tool would, under Xvfb in a session bus of its own.
#   accessibility.sh PROGRAM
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

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=de_DE.UTF-8 "$program" >"$work/app.log" 2>&1 &
app=$!
window "$calculator_title" >/dev/null
/usr/bin/python3 "$here/accessibility.py" || fail "the accessibility walk failed"
wait_for_exit
echo "used through the accessibility bus and ended cleanly"

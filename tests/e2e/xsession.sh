# Shared by the end-to-end scripts: a private Xvfb display with a window
# manager, as every desktop has one, and a person's hands on it. Source it;
# on exit it stops what it started and waits until each has ended.
work=$(mktemp -d)
app=
xvfb=
wm=

# Ends a process we started and waits until it has gone: a display whose
# server is still shutting down must not overlap the next one.
stop_process() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    stop_process "$app"
    stop_process "$wm"
    stop_process "$xvfb"
    rm -rf "$work"
}
trap cleanup EXIT

show_log() { # prints a log, if there is one, under a heading
    [ -s "$work/$1" ] && { echo "--- $2 ($1):"; tail -n 40 "$work/$1"; } >&2
    return 0
}
fail() {
    echo "FAIL: $*" >&2
    show_log xvfb.log "X server"
    show_log wm.log "window manager"
    show_log app.log "program"
    exit 1
}

# Waits until a command succeeds, at most $1 tenths of a second.
wait_until() {
    local tenths=$1
    shift
    for _ in $(seq "$tenths"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

running() { kill -0 "$1" 2>/dev/null; }

# Starts Xvfb on a free display (SIZE like 1920x1080x24) and a window manager
# on it, each waited for until it answers, and exports DISPLAY.
start_display() {
    local screen=${1:-1920x1080x24}
    # -noreset: an X server resets when its last client leaves and drops the
    # clients connecting at that moment; the short-lived clients here
    # (xdpyinfo, xdotool, the accessibility bus) would make that a race with
    # the program's own connection.
    Xvfb -displayfd 3 -noreset -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    wait_until 300 test -s "$work/display" || fail "the X server gave no display number"
    export DISPLAY=":$(cat "$work/display")"
    unset QT_QPA_PLATFORM
    wait_until 300 xdpyinfo || fail "the X server on $DISPLAY does not answer"

    openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm=$!
    # A window manager announces itself on the root window once it manages.
    wait_until 300 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
        fail "the window manager did not start"
    running "$xvfb" || fail "the X server ended"
}

start_accessibility_bus() { # in a session bus of its own (dbus-run-session), on the display
    dbus-update-activation-environment DISPLAY="$DISPLAY"
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
}

window() { # waits for a visible window whose name matches $1 and prints its id
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$id" ] && { echo "$id"; return; }
        [ -n "$app" ] && ! running "$app" && fail "the program ended while waiting for '$1'"
        sleep 0.1
    done
    fail "no window named '$1'"
}

no_window() { # waits until no visible window's name matches $1
    wait_until 100 sh -c "! xdotool search --onlyvisible --name '$1'" || fail "window '$1' is still shown"
}

# The client area of window $1 on the screen: sets X, Y, WIDTH and HEIGHT.
# (xdotool's own geometry is off by the frame under a reparenting window
# manager.)
geometry() {
    local info
    info=$(xwininfo -id "$1")
    X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
    HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

click() { # clicks at x, y inside the client area of window $1
    geometry "$1"
    xdotool mousemove --sync $((X + $2)) $((Y + $3)) click 1
    sleep 0.3
}

outer_height() { # the height of window $1 with its frame, as the program sizes it
    local extents
    geometry "$1"
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
    IFS=, read -r _ _ top bottom <<<"${extents:-0,0,0,0}"
    echo $((HEIGHT + top + bottom))
}

calculator_title='^Ovalis Labortechnik GmbH, Eichenweg 7, 99999 Musterstadt, Tel. \+49 123 4567890$'
table_title='labor@ovalis.example$'

wait_for_exit() { # waits for the program to end and fails unless its exit code is 0
    wait_until 300 sh -c "! kill -0 $app" || fail "the program did not end"
    local status=0
    wait "$app" || status=$?
    app=
    [ "$status" -eq 0 ] || fail "exit code $status"
}

#!/usr/bin/env bash
# Runs the real halvo program in a private X server, clicks "Simple" as a user would and checks
# from a screenshot that Frame2 then shows black dots where it showed none before.
# Usage: smoke_xvfb.sh PATH_TO_HALVO
set -euo pipefail

halvo=${1:?usage: smoke_xvfb.sh PATH_TO_HALVO}
work=$(mktemp -d)
server_pid=""
app_pid=""

cleanup() {
    if [[ -n $app_pid ]]; then kill "$app_pid" 2>/dev/null || true; fi
    if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "smoke_xvfb: $*" >&2
    if [[ -s $work/halvo.log ]]; then
        echo "halvo's output:" >&2
        head -n 40 "$work/halvo.log" >&2
    fi
    exit 1
}

# The first display number with neither a lock file nor a socket.
free_display() {
    local n
    for n in $(seq 90 200); do
        if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then
            echo "$n"
            return
        fi
    done
    fail "no free X display number"
}

# Retries a command every 0.2 s for up to $1 seconds; succeeds as soon as it does.
retry() {
    local seconds=$1
    shift
    local tries=$((seconds * 5))
    while ((tries-- > 0)); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

# The number of pure black pixels in a width x height box at (left, top) of a screenshot.
black_pixels() {
    local shot=$1 width=$2 height=$3 left=$4 top=$5
    convert "$shot" -crop "${width}x${height}+${left}+${top}" +repage txt:- |
        grep -c '#000000' || true
}

screenshot() {
    import -window root "$1"
}

display=$(free_display)
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
server_pid=$!
export DISPLAY=":$display"
retry 10 xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start"

QT_QPA_PLATFORM=xcb "$halvo" >"$work/halvo.log" 2>&1 &
app_pid=$!
window=$(retry 15 xdotool search --onlyvisible --name '^Halvo$' | head -n 1) ||
    fail "no window titled Halvo appeared"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"

# Frame2 begins at (228, 70) in the window and runs past its right and bottom edges; look at
# the part in view above the status bar. The "Simple" button is 65 x 25 at (104, 8).
box=(400 300 $((X + 240)) $((Y + 80)))
screenshot "$work/before.png"
before=$(black_pixels "$work/before.png" "${box[@]}")
[[ $before -eq 0 ]] || fail "Frame2 shows $before black pixels before any click"

xdotool mousemove $((X + 104 + 32)) $((Y + 8 + 12)) click 1
check_dots() {
    screenshot "$work/after.png"
    after=$(black_pixels "$work/after.png" "${box[@]}")
    [[ $after -gt 0 ]]
}
retry 10 check_dots || fail "Frame2 shows no dots after clicking Simple"
kill -0 "$app_pid" 2>/dev/null || fail "halvo exited"
echo "smoke_xvfb: Frame2 shows $after black pixels after Simple"

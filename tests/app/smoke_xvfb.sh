#!/usr/bin/env bash
# Runs the real halvo program in a private X server with a window manager and checks from
# screenshots, as a user would see it: the wheel over an unfocused parameter bar scrolls the
# content and leaves the bar; the arrow keys step a focused bar up and down; "Simple" draws
# black dots into Frame2; zooming to fit shows Frame2 reduced (greys where the dots average);
# undo empties Frame2 again and redo brings the dots back; Ctrl+T opens the tone panel, a
# step of its tone value redraws Frame2 as a tone of that share, and undo takes it back.
# Usage: smoke_xvfb.sh PATH_TO_HALVO [FOLDER_TO_KEEP_SCREENSHOTS_IN]
set -euo pipefail

halvo=${1:?usage: smoke_xvfb.sh PATH_TO_HALVO [SCREENSHOT_FOLDER]}
keep=${2:-}
work=$(mktemp -d)
server_pid=""
manager_pid=""
app_pid=""

cleanup() {
    if [[ -n $app_pid ]]; then kill "$app_pid" 2>/dev/null || true; fi
    if [[ -n $manager_pid ]]; then kill "$manager_pid" 2>/dev/null || true; fi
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

# The number of pixels in the box that are neither pure black nor pure white.
grey_pixels() {
    local shot=$1 width=$2 height=$3 left=$4 top=$5
    convert "$shot" -crop "${width}x${height}+${left}+${top}" +repage txt:- |
        tail -n +2 | grep -v -c -e '#000000' -e '#FFFFFF' || true
}

# A screenshot in $work/NAME.png, kept in the screenshot folder too when one was given.
screenshot() {
    import -window root "$work/$1.png"
    if [[ -n $keep ]]; then cp "$work/$1.png" "$keep/$1.png"; fi
}

# The pixels of a box of a screenshot as text, to compare two of them.
box_of() {
    local shot=$1 width=$2 height=$3 left=$4 top=$5
    convert "$work/$shot.png" -crop "${width}x${height}+${left}+${top}" +repage txt:- | tail -n +2
}

press() {
    xdotool key --window "$window" --delay 60 "$@"
    sleep 0.4
}

display=$(free_display)
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
server_pid=$!
export DISPLAY=":$display"
retry 10 xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start"
if command -v openbox >/dev/null; then
    openbox >"$work/openbox.log" 2>&1 &
    manager_pid=$!
    sleep 1
fi

QT_QPA_PLATFORM=xcb "$halvo" >"$work/halvo.log" 2>&1 &
app_pid=$!
window=$(retry 15 xdotool search --onlyvisible --name '^Halvo$' | head -n 1) ||
    fail "no window titled Halvo appeared"
sleep 1
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 0.5
# The client area's top-left corner on the screen (inside the window manager's frame).
X=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $NF}')
Y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $NF}')

# Frame2 begins at (228, 70) in the window and runs past its right and bottom edges; look at
# the part in view above the status bar. The "Simple" button is 65 x 25 at (104, 8).
box=(400 300 $((X + 240)) $((Y + 80)))
screenshot start
before=$(black_pixels "$work/start.png" "${box[@]}")
[[ $before -eq 0 ]] || fail "Frame2 shows $before black pixels before any click"

# Whether two screenshots hold the same pixels in a box.
same_box() {
    local first=$1 second=$2
    shift 2
    [[ "$(box_of "$first" "$@")" == "$(box_of "$second" "$@")" ]]
}
differ_box() { ! same_box "$@"; }
# Takes screenshot NAME and runs the check after it; retried while the window catches up.
shot_until() {
    local name=$1
    shift
    screenshot "$name"
    "$@"
}
frame2_has_dots() { [[ $(black_pixels "$work/$1.png" "${box[@]}") -gt 0 ]]; }
frame2_is_empty() { [[ $(black_pixels "$work/$1.png" "${box[@]}") -eq 0 ]]; }
frame2_is_bilevel() { [[ $(grey_pixels "$work/$1.png" "${box[@]}") -eq 0 ]]; }
frame2_is_averaged() { [[ $(grey_pixels "$work/$1.png" "${box[@]}") -gt 1000 ]]; }

# The wheel over "spacing" (ScrollBar3 at (8, 344)) while Button1 has the focus: the content
# scrolls down and back, and the echo label Label3 at (112, 344) still shows what it showed.
label3=(24 18 $((X + 112)) $((Y + 344)))
xdotool mousemove $((X + 56)) $((Y + 352))
xdotool click 5
retry 10 shot_until wheel_down differ_box start wheel_down "${label3[@]}" ||
    fail "the wheel over an unfocused parameter bar did not scroll the content"
xdotool click 4
retry 10 shot_until wheel_back same_box start wheel_back "${label3[@]}" ||
    fail "the wheel over an unfocused parameter bar changed it"

# Tab twice from Button1 gives ScrollBar1 ("Size1", 5 of 0 to 20) the focus. Fifteen presses
# of Right show what End shows (20); fifteen of Left show 5 again; Up adds one, as Right does.
label1=(24 18 $((X + 112)) $((Y + 296)))
press Tab Tab
for _ in $(seq 15); do press Right; done
sleep 1
screenshot right15
differ_box start right15 "${label1[@]}" || fail "Size1's label did not change"
press End
retry 10 shot_until end same_box right15 end "${label1[@]}" ||
    fail "fifteen Right presses on Size1 do not reach its maximum"
for _ in $(seq 15); do press Left; done
retry 10 shot_until left15 same_box start left15 "${label1[@]}" ||
    fail "fifteen Left presses from 20 do not bring Size1 back to 5"
press Up Down Down Up
retry 10 shot_until updown same_box start updown "${label1[@]}" ||
    fail "Up and Down do not undo each other"

xdotool mousemove $((X + 104 + 32)) $((Y + 8 + 12)) click 1
retry 10 shot_until simple frame2_has_dots simple || fail "Frame2 shows no dots after clicking Simple"
after=$(black_pixels "$work/simple.png" "${box[@]}")
frame2_is_bilevel simple || fail "Frame2 at 100 % shows grey pixels"

# Zoomed to fit, the whole of Frame2 is in view, its dots averaged into greys.
press ctrl+9
retry 10 shot_until fit frame2_is_averaged fit || fail "Frame2 zoomed to fit shows no greys"

# Back at 100 % (about the middle of what was in view), undo leaves Frame2 as it was before
# Simple and redo draws the dots again.
press ctrl+0
retry 10 shot_until actual frame2_is_bilevel actual || fail "Frame2 at 100 % shows greys"
frame2_has_dots actual || fail "Frame2 at 100 % shows no dots"
press ctrl+z
retry 10 shot_until undo frame2_is_empty undo || fail "Frame2 still shows dots after undo"
press ctrl+shift+z
retry 10 shot_until redo same_box actual redo "${box[@]}" ||
    fail "redo does not bring back the dots of Simple"

# The tone panel opens right of the frames with the focus on the tone value (20 %). Page Up
# raises it to 30 %: Frame2 shows the tone, 30 % of its pixels black at 100 %. Undo brings the
# dots of Simple back.
tone_box=(180 280 $((X + 240)) $((Y + 80)))
panel_box=(200 300 $((X + 480)) $((Y + 60)))
press ctrl+t
retry 10 shot_until panel differ_box redo panel "${panel_box[@]}" || fail "Ctrl+T shows no tone panel"
press Page_Up
tone_is_30() {
    local black
    black=$(black_pixels "$work/$1.png" "${tone_box[@]}")
    ((black * 100 >= 28 * 180 * 280 && black * 100 <= 32 * 180 * 280))
}
retry 10 shot_until tone tone_is_30 tone ||
    fail "Frame2 does not show a 30 % tone after the tone value was raised"
press ctrl+z
retry 10 shot_until tone_undo same_box panel tone_undo "${tone_box[@]}" ||
    fail "undo does not bring back the dots of Simple after a tone change"

kill -0 "$app_pid" 2>/dev/null || fail "halvo exited"
echo "smoke_xvfb: Frame2 shows $after black pixels after Simple; bars, zoom, undo and the tone panel work"

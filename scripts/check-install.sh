#!/usr/bin/env bash
# Builds the Debian package and checks what it installs as a desktop would meet it: the desktop
# entry and AppStream metadata pass their validators, both manual pages render without a
# warning, lintian finds no error, the bash completion offers the actions and options, the
# installed halvo-render prints its version and renders a pattern, and the installed window
# starts in a private X server with a window manager and shows its icon.
# As root the package is really installed with apt-get (and removed again when it was not
# installed before); otherwise it is unpacked into a scratch root.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh check-install
deb=$(scripts/package.sh | tail -n 1)
version=$(dpkg-deb -f "$deb" Version)

work=$(mktemp -d)
server_pid=""
wm_pid=""
app_pid=""
installed_here=""
cleanup() {
    local pid
    for pid in "$app_pid" "$wm_pid" "$server_pid"; do
        if [[ -n $pid ]]; then kill "$pid" 2>/dev/null || true; fi
    done
    if [[ -n $installed_here ]]; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq halvo >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "check-install: $*" >&2
    exit 1
}

step() {
    echo "check-install: $*"
}

# Retries a command every 0.2 s for up to $1 seconds; succeeds as soon as it does.
retry() {
    local tries=$(($1 * 5))
    shift
    while ((tries-- > 0)); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

root=$work/root
dpkg-deb -x "$deb" "$root"
step "unpacked $(basename "$deb") into a scratch root"
desktop_entries=("$root"/usr/share/applications/*.desktop)
[[ ${#desktop_entries[@]} -eq 1 && -f ${desktop_entries[0]} ]] || fail "not one desktop entry"
id=$(basename "${desktop_entries[0]}" .desktop)

expected=(
    usr/bin/halvo
    usr/bin/halvo-render
    "usr/share/applications/$id.desktop"
    "usr/share/metainfo/$id.metainfo.xml"
    "usr/share/icons/hicolor/scalable/apps/$id.svg"
    usr/share/man/man1/halvo.1.gz
    usr/share/man/man1/halvo-render.1.gz
    usr/share/bash-completion/completions/halvo-render
    usr/share/doc/halvo/copyright
    usr/share/doc/halvo/changelog.gz
)
for side in 16 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${side}x${side}/apps/$id.png")
done
for file in "${expected[@]}"; do
    [[ -f $root/$file ]] || fail "the package lacks /$file"
done
for side in 16 32 48 64 128 256; do
    file "$root/usr/share/icons/hicolor/${side}x${side}/apps/$id.png" |
        grep -q "PNG image data, $side x $side" || fail "the ${side} px icon is not $side x $side"
done
step "every file is in place, each PNG icon at its size"
dpkg-deb -f "$deb" Recommends | grep -q "bash-completion" ||
    fail "the package does not recommend bash-completion"
step "the package recommends bash-completion"

desktop-file-validate "$root/usr/share/applications/$id.desktop" ||
    fail "desktop-file-validate refused the desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "appstreamcli refused the AppStream metadata"
step "desktop entry and AppStream metadata validate"

for page in halvo halvo-render; do
    MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" >"$work/$page.txt" \
        2>"$work/$page.err" || fail "man could not render $page.1"
    if [[ -s $work/$page.err ]]; then
        cat "$work/$page.err" >&2
        fail "man warns about $page.1"
    fi
    grep -q "$page" "$work/$page.txt" || fail "$page.1 renders empty"
done
grep -q -- "--version" "$work/halvo-render.txt" || fail "halvo-render.1 does not list --version"
step "both manual pages render without a warning"

# lintian exits non-zero on errors; its warnings are printed and allowed.
lintian "$deb" || fail "lintian reports errors"
step "lintian reports no errors"

# The completion, sourced alone, offers actions for a bare word and options after a dash.
completions() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _halvo_render
             echo "${COMPREPLY[*]}"' _ "$root/usr/share/bash-completion/completions/halvo-render" \
        halvo-render "$@"
}
[[ $(completions "") == *"simple"*"f2-to-f1"* ]] || fail "completion offers no actions"
[[ $(completions --fra) == "--frame1 --frame2" ]] || fail "completion offers no options"
[[ -z $(completions --spacing "") ]] || fail "completion offers words for a number"
[[ $(completions --snap "") == "exact identical" ]] || fail "completion offers no snaps"
[[ $(completions "") == *"halftone"* ]] || fail "completion does not offer halftone"
# The shapes are the program's own list, as --completion gives it.
shapes=$("$root/usr/bin/halvo-render" --completion | sed -n 's/^shapes: //p')
[[ $shapes == "round euclidean square diamond line"* ]] || fail "the program lists no shapes"
[[ $(completions --shape "") == "$shapes" ]] || fail "completion offers no shapes"
step "bash completion offers actions and options"

if [[ $(id -u) -eq 0 ]]; then
    if ! dpkg-query -W -f='${Status}' halvo 2>/dev/null | grep -q 'install ok installed'; then
        installed_here=yes
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 "$deb" \
        >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get could not install it"; }
    bin=/usr/bin
    step "installed with apt-get"
else
    bin=$root/usr/bin
fi

[[ $("$bin/halvo-render" --version) == "halvo-render $version" ]] ||
    fail "halvo-render --version does not say $version"
"$bin/halvo-render" --seed 1 --spacing 20 hex --frame2 "$work/hex.png" >/dev/null
file "$work/hex.png" | grep -q "PNG image data, 1600 x 1600" || fail "no 1600 x 1600 PNG rendered"
step "$bin/halvo-render says version $version and renders a pattern"

display=""
for n in $(seq 120 220); do
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then
        display=$n
        break
    fi
done
[[ -n $display ]] || fail "no free X display number"
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
server_pid=$!
export DISPLAY=":$display"
retry 10 xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
# A window mapped before the window manager has taken the screen stays unmapped.
wm_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}
retry 10 wm_ready || fail "openbox did not start"
QT_QPA_PLATFORM=xcb "$bin/halvo" >"$work/halvo.log" 2>&1 &
app_pid=$!
window=$(retry 15 xdotool search --onlyvisible --name '^Halvo$' | head -n 1) ||
    { cat "$work/halvo.log" >&2; fail "no window titled Halvo appeared"; }
xprop -id "$window" _NET_WM_ICON >"$work/icon.txt" || fail "xprop could not read the window"
grep -q "Icon (32 x 32)" "$work/icon.txt" || fail "the window shows no 32 x 32 icon"
kill -0 "$app_pid" 2>/dev/null || fail "halvo exited"
step "the installed window starts under Xvfb and openbox and shows its icon"
if [[ -n ${HALVO_CHECK_SCREENSHOT:-} ]]; then
    import -window root "$HALVO_CHECK_SCREENSHOT"
fi
step "all checks passed for $(basename "$deb")"

#!/bin/bash
# halvo-render's bash completion, as the build wrote it, sourced alone: every action for a bare
# word, options after a dash, nothing after a number, the engine's shapes, sheets, snaps,
# screens and tapers after their options, writable files after --frame1 and --frame2 and any file after --art and --load.
# Run as: completion_test.sh COMPLETION_FILE
set -u
completion=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
touch "$folder/a.png" "$folder/b.tif" "$folder/c.tiff" "$folder/d.TIFF" "$folder/e.txt"
failed=0

# The words offered for the command line halvo-render WORD..., the last word being completed.
completions() {
    (cd "$folder" && bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        _halvo_render; if ((${#COMPREPLY[@]})); then printf "%s\n" "${COMPREPLY[@]}" | sort |
        tr "\n" " "; fi' _ "$completion" \
        halvo-render "$@")
}

expect() {
    local what=$1 wanted=$2
    shift 2
    local got
    got=$(completions "$@")
    if [[ $got != "$wanted" ]]; then
        echo "FAIL: $what: halvo-render $* offers '$got', not '$wanted'"
        failed=1
    fi
}

expect "every action" \
    "circle f1-to-f2 f2-to-f1 flash focus gradation halftone hex simple slit speed square tone " ""
expect "the options after a dash" "--frame1 --frame2 " --fra
expect "nothing after a number" "" --spacing ""
expect "the shapes" "cross diamond euclidean line round sand square wave " --shape ""
expect "the halftone's screens" "diffusion threshold " --screen ""
expect "the snaps" "exact identical " --snap ""
expect "the tapers" "both end start " --taper ""
expect "the art's placements" "fill fit " --art-fit f
expect "nothing after an effect's number" "" --speed-angle ""
expect "the sheets" "b4 b4-landscape b5 b5-landscape " --sheet b
expect "the writable files" "a.png b.tif c.tiff d.TIFF " --frame2 ""
expect "any file to follow" "a.png b.tif c.tiff d.TIFF e.txt " --art ""
expect "any file to load" "a.png b.tif c.tiff d.TIFF e.txt " --load ""
exit $failed

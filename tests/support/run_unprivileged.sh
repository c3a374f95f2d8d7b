#!/usr/bin/env bash
# Runs a test program as the unprivileged user nobody, so that the tests of permission
# failures, which root would pass straight through, run under CI's root too.
# Usage: run_unprivileged.sh PROGRAM [ARGUMENTS...]. Exits 77 (skipped) when not run as root,
# without setpriv, or when nobody cannot reach the program.
set -euo pipefail

program=${1:?usage: run_unprivileged.sh PROGRAM [ARGUMENTS...]}
shift
if [[ $(id -u) -ne 0 ]]; then
    echo "not root: these tests already ran unprivileged"
    exit 77
fi
if ! command -v setpriv >/dev/null; then
    echo "setpriv not found"
    exit 77
fi
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
if ! "${as_nobody[@]}" test -x "$program"; then
    echo "nobody cannot reach $program"
    exit 77
fi
exec "${as_nobody[@]}" env HOME=/tmp TMPDIR=/tmp "$program" "$@"

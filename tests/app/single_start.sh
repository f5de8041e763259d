#!/bin/sh
# Starts the real program twice: the second start must end at once with status 0, after the
# running instance has acknowledged its request to raise the package window.
#   single_start.sh PROGRAM PACKAGE_FILE
set -u
program=$1
package=$2
work=$(mktemp -d)
first=
cleanup() {
    [ -n "$first" ] && kill "$first" 2>/dev/null && wait "$first" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for f in "$work"/*.err; do echo "--- $f"; cat "$f"; done; exit 1; }

# A runtime folder of this test alone, so that no other running instance is met.
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
export QT_QPA_PLATFORM=offscreen

"$program" "$package" 2>"$work/first.err" &
first=$!
i=0
until [ -S "$XDG_RUNTIME_DIR/verodize.sock" ]; do
    kill -0 "$first" 2>/dev/null || fail "the first start ended by itself"
    i=$((i + 1))
    [ $i -gt 300 ] && fail "the first start never listened"
    sleep 0.1
done

"$program" "$package" >"$work/second.out" 2>"$work/second.err"
status=$?
[ $status -eq 0 ] || fail "the second start ended with status $status"
# The second start says why when the first one did not acknowledge the raise request.
[ -s "$work/second.err" ] && fail "the second start was not acknowledged"
kill -0 "$first" 2>/dev/null || fail "the first start did not survive the second"
echo "second start raised the first one and ended with status 0"

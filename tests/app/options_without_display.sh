#!/bin/sh
# The window program's options where there is no display: --help and a bad option end it with
# their own status and text before the window toolkit would refuse to start.
#   options_without_display.sh MORVANE
program=$1
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$out"; echo "--- stderr"; cat "$err"; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" "$@" >"$out" 2>"$err" </dev/null; }

run --help
[ $? -eq 0 ] || fail "--help: exit status not 0"
grep -q "^usage: morvane " "$out" || fail "--help: no usage on stdout"
# The toolkit's own options are left to it, not refused as unknown.
run -platform xcb --reverse --help
[ $? -eq 0 ] || fail "toolkit options with --help: exit status not 0"
for bad in "--bogus" "--tftp-port 0" "--telnet-port"; do
  # shellcheck disable=SC2086
  run $bad pkg.ini
  status=$?
  [ "$status" -eq 2 ] || fail "$bad: exit status $status, not 2"
  grep -q "^usage: morvane " "$err" || fail "$bad: no usage on stderr"
done
echo ok

#!/usr/bin/env bash
# The program's start: time from exec to its first window shown on a virtual display, and the
# peak memory of the process once that window stands, on the X display and offscreen.
#   run.sh PROGRAM SOURCE_DIR [RUNS]
#   run.sh --wine WINE_RUN PREFIX PROGRAM.exe SOURCE_DIR [RUNS]
# The second form measures the Windows program under Wine (through the MinGW build's prefix,
# whose Wine server is started before the first run, as it stays up between programs): the
# peak is the process's peak resident set, which is what Wine reports as its peak working set;
# there is no offscreen run there. Needs Xvfb and xdotool. Prints each run and the medians.
set -u
launcher=()
if [ "${1:-}" = --wine ]; then
  launcher=("$(realpath "$2")" "$3")
  shift 3
fi
program=$(realpath "$1")
src=$(realpath "$2")
runs=${3:-10}
package=$src/examples/package/vx500-240.ini
title=製品の選択
work=$(mktemp -d "${TMPDIR:-/tmp}/morvane-startup.XXXXXX")
xvfb_pid=
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
unset QT_IM_MODULE XMODIFIERS SESSION_MANAGER

if [ ${#launcher[@]} -gt 0 ]; then
  "${launcher[@]}" cmd /c exit 0 >/dev/null 2>&1 </dev/null
  package=$(printf 'Z:%s' "$package" | tr / '\\')
fi

now_ms() { echo $(($(date +%s%N) / 1000000)); }
peak_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/first"; : >"$work/peak"; : >"$work/peak_off"
for i in $(seq "$runs"); do
  t0=$(now_ms)
  QT_QPA_PLATFORM=xcb "${launcher[@]}" "$program" "$package" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before its first window"; exit 1; }
    sleep 0.005
  done
  t1=$(now_ms)
  sleep 1  # let the window settle before reading the peak
  peak=$(peak_kib "$pid")
  stop
  if [ ${#launcher[@]} -gt 0 ]; then
    # A killed Windows program leaves its window to the Wine server for a moment.
    while xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do sleep 0.05; done
    echo "run $i: first window $((t1 - t0)) ms, peak working set $peak KiB"
    echo $((t1 - t0)) >>"$work/first"; echo "$peak" >>"$work/peak"
    continue
  fi
  # Offscreen: the same start with no display server; the peak once the window has settled.
  QT_QPA_PLATFORM=offscreen "$program" "$package" >/dev/null 2>&1 &
  pid=$!
  sleep 2
  peak_off=$(peak_kib "$pid")
  stop
  echo "run $i: first window $((t1 - t0)) ms, peak $peak KiB (X), $peak_off KiB (offscreen)"
  echo $((t1 - t0)) >>"$work/first"; echo "$peak" >>"$work/peak"; echo "$peak_off" >>"$work/peak_off"
done
if [ ${#launcher[@]} -gt 0 ]; then
  echo "median: first window $(median <"$work/first") ms, peak working set $(median <"$work/peak") KiB (Wine)"
  exit 0
fi
echo "median: first window $(median <"$work/first") ms, peak $(median <"$work/peak") KiB (X)," \
  "$(median <"$work/peak_off") KiB (offscreen)"

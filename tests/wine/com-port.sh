#!/bin/sh
# Gives a Windows program under Wine a COM port whose far end is on this machine: a pair of
# pseudo-terminals joined by socat, one end mapped to the port in a Wine prefix.
#   com-port.sh start PREFIX PORT DIR [OWNER]   prints the path of the host's end of the line
#   com-port.sh stop PREFIX PORT DIR            ends the line and removes the port from the prefix
# PREFIX is a Wine prefix (the MinGW build's is build/mingw/wine), PORT is COM5 to COM256
# (COM1 to COM4 are left alone: Wine maps them to the machine's own serial ports), DIR is a
# folder of the caller's that holds the line's ends (DIR/wine-end, DIR/host-end), socat's
# process id and log. The port is mapped in the registry (HKLM\Software\Wine\Ports, read when
# the prefix's Wine server starts) and in the prefix's dosdevices folder (used at once, by a
# server that already runs). start refuses a port that a live line of another DIR holds.
# With OWNER, a process id, the line is stopped as by stop once that process has ended, so
# that a caller killed before its own stop (a test past its time-out) leaves nothing behind.
# Exits 77 when socat or Wine is missing, for test scripts to report a skip.
set -eu

usage() {
  echo "usage: $0 start|stop PREFIX COMn DIR" >&2
  exit 2
}
[ $# -eq 4 ] || [ $# -eq 5 ] || usage
action=$1
prefix=$2
port=$3
dir=$4
owner=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
self="$here/$(basename "$0")"
wine_run="$here/../../cmake/wine-run"

case "$prefix" in /*) ;; *) prefix="$PWD/$prefix" ;; esac
case "$dir" in /*) ;; *) dir="$PWD/$dir" ;; esac
number=$(printf '%s' "$port" | sed -n 's/^[Cc][Oo][Mm]\([1-9][0-9]*\)$/\1/p')
if [ -z "$number" ] || [ "$number" -lt 5 ] || [ "$number" -gt 256 ]; then
  echo "$0: $port: give a port from COM5 to COM256" >&2
  exit 2
fi
port="COM$number"
link="$prefix/dosdevices/com$number"

stop_line() {
  if [ -f "$dir/socat.pid" ]; then
    pid=$(cat "$dir/socat.pid")
    # Only the socat this script started for DIR.
    if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = socat ]; then
      kill "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/socat.pid"
  fi
}

unmap() {
  if [ -L "$link" ] && [ "$(readlink "$link")" = "$dir/wine-end" ]; then
    rm -f "$link"
  fi
  if [ -d "$prefix" ]; then
    "$wine_run" "$prefix" reg delete 'HKLM\Software\Wine\Ports' /v "$port" /f >/dev/null 2>&1 || true
  fi
}

case "$action" in
  start)
    if ! command -v socat >/dev/null 2>&1 || ! command -v wine >/dev/null 2>&1; then
      echo "$0: socat and wine are needed" >&2
      exit 77
    fi
    if [ -L "$link" ] && [ "$(readlink "$link")" != "$dir/wine-end" ] && [ -e "$link" ]; then
      echo "$0: $port is in use in $prefix (-> $(readlink "$link"))" >&2
      exit 1
    fi
    mkdir -p "$dir"
    stop_line
    rm -f "$dir/wine-end" "$dir/host-end"
    # Detached from the caller's output, so that a caller that waits for its pipes to close
    # (ctest) does not wait for socat.
    socat -d -d "pty,raw,echo=0,link=$dir/wine-end" "pty,raw,echo=0,link=$dir/host-end" \
      </dev/null >"$dir/socat.log" 2>&1 &
    echo $! >"$dir/socat.pid"
    tries=0
    until [ -e "$dir/wine-end" ] && [ -e "$dir/host-end" ]; do
      tries=$((tries + 1))
      if [ $tries -gt 100 ]; then
        echo "$0: socat made no pseudo-terminals:" >&2
        cat "$dir/socat.log" >&2
        stop_line
        exit 1
      fi
      sleep 0.05
    done
    "$wine_run" "$prefix" reg add 'HKLM\Software\Wine\Ports' /v "$port" /d "$dir/wine-end" /f >/dev/null 2>&1 || {
      echo "$0: could not add $port to the registry of $prefix" >&2
      stop_line
      exit 1
    }
    mkdir -p "$prefix/dosdevices"
    ln -sfn "$dir/wine-end" "$link"
    if [ -n "$owner" ]; then
      pid=$(cat "$dir/socat.pid")
      (
        while kill -0 "$owner" 2>/dev/null && [ "$(cat "$dir/socat.pid" 2>/dev/null)" = "$pid" ]; do
          sleep 1
        done
        # Not stopped (or started again) by anyone else meanwhile.
        if [ "$(cat "$dir/socat.pid" 2>/dev/null)" = "$pid" ]; then "$self" stop "$prefix" "$port" "$dir"; fi
      ) </dev/null >/dev/null 2>&1 &
    fi
    echo "$dir/host-end"
    ;;
  stop)
    stop_line
    unmap
    rm -f "$dir/wine-end" "$dir/host-end"
    ;;
  *) usage ;;
esac

#!/usr/bin/env bash
# Installs what is missing, builds Tessaro and starts it (extra arguments go to the program:
# scripts/run.sh blue.png red.png).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "run.sh: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Tessaro is a desktop program: run this from a graphical session." >&2
  exit 1
fi
# A DISPLAY that names an X server nobody runs: say so here rather than leave it to the toolkit.
if [[ -z ${WAYLAND_DISPLAY:-} && -n ${DISPLAY:-} ]]; then
  number=${DISPLAY#*:}
  number=${number%%.*}
  host=${DISPLAY%%:*}
  answers=false
  if [[ -z $host || $host == unix ]]; then
    # The socket file alone may be left over from a server that ended: its lock file names the
    # server's process, which must still run.
    if [[ -S /tmp/.X11-unix/X$number ]]; then
      answers=true
      lock=/tmp/.X$number-lock
      if [[ -r $lock ]]; then
        pid=$(tr -dc '0-9' < "$lock")
        [[ -n $pid && -d /proc/$pid ]] || answers=false
      fi
    fi
  elif [[ $number =~ ^[0-9]+$ ]]; then
    timeout 3 bash -c "exec 3<>/dev/tcp/$host/$((6000 + number))" 2>/dev/null && answers=true
  fi
  if ! $answers; then
    echo "run.sh: the display $DISPLAY does not answer (no X server runs there)." >&2
    echo "Start Tessaro from a running graphical session, or set DISPLAY to one." >&2
    exit 1
  fi
fi
scripts/install-deps.sh
scripts/build.sh
exec build/src/tessaro "$@"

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
scripts/install-deps.sh
scripts/build.sh
exec build/src/tessaro "$@"

#!/usr/bin/env bash
# Installs what is missing, builds Tessaro and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  # No display here: run on a private virtual screen so the program still starts.
  echo "No display found; starting Tessaro on a virtual X screen (Xvfb)."
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1920x1080x24 -nolisten tcp &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null' EXIT
  read -r -t 20 -u "$fd" number
  export DISPLAY=":$number"
  build/src/tessaro &
  app=$!
  trap 'kill $app $xvfb 2>/dev/null' EXIT INT TERM
  wait $app
  exit
fi
exec build/src/tessaro

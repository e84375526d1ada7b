#!/usr/bin/env bash
# Installs what is missing, builds Tessaro and runs every test: the headless ones on Qt's
# offscreen platform and the real-window ones, each under its own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
cd build
ctest --output-on-failure --timeout 900

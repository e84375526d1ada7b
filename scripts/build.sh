#!/usr/bin/env bash
# Configures and builds Tessaro in Release into build/ (extra arguments go to CMake).
set -euo pipefail
cd "$(dirname "$0")/.."
# Configured once; later builds let Ninja re-run CMake when a CMakeLists.txt changed.
if [[ ! -f build/build.ninja || $# -gt 0 ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
fi
cmake --build build --parallel 2

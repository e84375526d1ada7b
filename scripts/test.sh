#!/usr/bin/env bash
# Installs what is missing, builds Tessaro and runs every test: the headless ones on Qt's
# offscreen platform, the real-window ones each under its own Xvfb, the install and package
# checks; then the unit and offscreen window tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the PICT decoder's fuzz target for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
step="installing the packages"
trap 'status=$?; if [[ $status -eq 0 ]]; then echo "ALL TESTS PASSED"; else echo "TESTS FAILED in $step (exit $status)"; fi' EXIT
scripts/install-deps.sh
step="building"
scripts/build.sh
step="the tests (ctest)"
(cd build && ctest --output-on-failure --timeout 900)

step="the tests under the sanitizers"
echo "== Unit and window tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_SANITIZE=ON \
      -DTESSARO_BUILD_BENCHMARKS=OFF
cmake --build build-asan --parallel 2 --target core_tests gui_tests
(cd build-asan && ctest -R '^(core_tests|gui_tests)$' --output-on-failure --timeout 900)

if command -v clang++ >/dev/null; then
  step="fuzzing"
  echo "== Fuzzing the PICT decoder for 60 seconds and the image files' structure checks for 30"
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTESSARO_BUILD_FUZZERS=ON -DTESSARO_BUILD_TESTS=OFF -DTESSARO_BUILD_BENCHMARKS=OFF
  cmake --build build-fuzz --parallel 2 --target pict_fuzzer pict_seeds file_checks_fuzzer
  rm -rf build-fuzz/corpus && mkdir -p build-fuzz/corpus
  rm -rf build-fuzz/checks-corpus && mkdir -p build-fuzz/checks-corpus
  build-fuzz/fuzz/pict_seeds build-fuzz/corpus build-fuzz/checks-corpus
  build-fuzz/fuzz/pict_fuzzer build-fuzz/corpus -max_total_time=60 -rss_limit_mb=2048 \
      -print_final_stats=1 2>&1 | tail -n 6
  build-fuzz/fuzz/file_checks_fuzzer build-fuzz/checks-corpus -max_total_time=30 -rss_limit_mb=2048 \
      -print_final_stats=1 2>&1 | tail -n 6
else
  echo "clang++ is missing: the fuzz target was not run" >&2
  exit 1
fi

#!/usr/bin/env bash
# Installs the Debian packages Tessaro needs to build, run, test and package, where they are
# missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-image-formats-plugins qt6-qpa-plugins libgl-dev libx11-dev
  libgtest-dev libbenchmark-dev
  # least squares: the precise fit and the fit analysis
  libeigen3-dev
  # full-resolution pixels: the aligned image exported (the tools for the benchmark's anchor)
  libvips-dev libvips-tools
  # matching image patches: the partner snapped by correlation; features matched and filtered by
  # a robust transform: the suggested pairs
  libopencv-imgproc-dev libopencv-features2d-dev libopencv-calib3d-dev
  xvfb xauth xdotool imagemagick fonts-dejavu-core
  # the image checks of the real-window tests and the check of the window's files
  python3
  # the sanitizer and fuzzing builds of the tests
  clang libclang-rt-14-dev
  # checking the installed desktop files and building the Debian package
  desktop-file-utils appstream dpkg-dev file
)

# Checked again only when this list changed since the last check that found everything.
stamp="$(dirname "$0")/../build/.packages-checked"
list_hash=$(printf '%s\n' "${packages[@]}" | sha256sum | cut -d' ' -f1)
[[ -f $stamp && $(cat "$stamp") == "$list_hash" ]] && exit 0

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
if [[ ${#missing[@]} -eq 0 ]]; then
  mkdir -p "$(dirname "$stamp")" && echo "$list_hash" >"$stamp"
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
mkdir -p "$(dirname "$stamp")" && echo "$list_hash" >"$stamp"

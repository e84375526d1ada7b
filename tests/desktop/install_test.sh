#!/usr/bin/env bash
# Installs the built program into a scratch prefix and checks what a desktop needs: the program,
# a valid .desktop file, the icons, valid AppStream metainfo; then builds the Debian package and
# checks its dependencies.
# Usage: install_test.sh BUILD-DIR OUTPUT-DIR
set -u
build=$1 out=$2
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$out" && mkdir -p "$out"
prefix="$out/prefix"
cmake --install "$build" --prefix "$prefix" >"$out/install.log" 2>&1 || fail "cmake --install failed (see $out/install.log)"

id=org.tessaro.Tessaro
[ -x "$prefix/bin/tessaro" ] || fail "no program in bin"
desktop="$prefix/share/applications/$id.desktop"
[ -f "$desktop" ] || fail "no .desktop file"
desktop-file-validate "$desktop" || fail "the .desktop file does not validate"
grep -q '^Exec=tessaro %F$' "$desktop" || fail "Exec does not take files"
for type in image/gif image/jpeg image/png image/tiff image/bmp image/x-pict; do
    grep -q "^MimeType=.*$type;" "$desktop" || fail "MimeType lacks $type"
done
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "the metainfo does not validate"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
for size in 16 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ "$(/usr/bin/identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size} pixel icon"
done

(cd "$out" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out/package" >"$out/cpack.log" 2>&1) ||
    fail "cpack failed (see $out/cpack.log)"
deb=$(ls "$out"/package/tessaro_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb built"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins qt6-image-formats-plugins; do
    case "$depends" in *"$package"*) ;; *) fail "the package does not depend on $package" ;; esac
done
dpkg-deb -c "$deb" | grep -q "./usr/bin/tessaro$" || fail "the package holds no program"
echo "PASS: installed, validated and packaged ($deb)"

#!/usr/bin/env bash
# On a screen of two device pixels to a pixel (QT_SCALE_FACTOR=2 under a private Xvfb): an image
# of one-pixel black and white squares, 1024 pixels wide, on a 512-pixel canvas shows its squares
# on the screen's device pixels instead of a grey blown up from 512.
# Usage: high_density_test.sh TESSARO OUTPUT-DIR
set -u
tessaro=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
source "$(dirname "$0")/session.sh"
export HOME="$out/home" XDG_CONFIG_HOME="$out/config" QT_SCALE_FACTOR=2
mkdir -p "$HOME"

/usr/bin/convert -size 1024x1024 pattern:gray50 "$out/squares.png" || fail "no image"

start_xvfb 2400x1800 "$out/xvfb.log"  # tall enough for display size 512 at a scale of 2
start_program "$tessaro" "$out/tessaro.log" "$out/squares.png"
sleep 1.5
xdotool mousemove 2300 1750 sleep 0.3
shot shown
eval "$(xdotool getwindowgeometry --shell "$window")"
# The blue frame, four device pixels thick, above the left canvas.
frame_top=$(/usr/bin/convert "$out/shown.png" -crop "1x300+$((X + 60))+$Y" +repage txt:- |
            awk -F'[,:]' '/#0000FF/ { print $2; exit }')
[ -n "$frame_top" ] || fail "no blue frame found"
top=$((frame_top + 4)) left=$((X + 44))
/usr/bin/convert "$out/shown.png" -crop "40x40+$((left + 400))+$((top + 400))" +repage "$out/patch.png"
# Alternating pixels: every pixel black or white and unlike its right-hand neighbour.
python3 - "$out/patch.png" <<'PY' || fail "the squares are not on the device pixels"
import subprocess, sys
text = subprocess.run(["/usr/bin/convert", sys.argv[1], "-colorspace", "gray", "txt:-"], capture_output=True, text=True).stdout
pixels = {}
for line in text.splitlines()[1:]:
    at, rest = line.split(":", 1)
    x, y = map(int, at.split(","))
    value = int(rest.split("(")[1].split(")")[0].split(",")[0].split(".")[0])
    pixels[(x, y)] = value
extremes = sum(1 for v in pixels.values() if v < 40 or v > 215)
alternating = sum(1 for (x, y), v in pixels.items() if (x + 1, y) in pixels and (v > 127) != (pixels[(x + 1, y)] > 127))
pairs = sum(1 for (x, y) in pixels if (x + 1, y) in pixels)
print("black or white:", extremes, "of", len(pixels), "; alternating:", alternating, "of", pairs)
assert extremes == len(pixels) and alternating == pairs
PY
/usr/bin/convert "$out/shown.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/window.png"
echo "PASS: one-pixel squares shown on device pixels at a scale factor of 2; $out/window.png"

#!/usr/bin/env bash
# The overlay in a real X window under a private Xvfb: three pairs placed, Tools › Overlay turned
# on from the keyboard, then a red point dragged: the red image laid over the blue canvas follows
# the drag while it happens, and again after it. Screenshots of each step.
# Usage: overlay_test.sh TESSARO OUTPUT-DIR
set -u
tessaro=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
source "$(dirname "$0")/session.sh"
export HOME="$out/home" XDG_CONFIG_HOME="$out/config"
mkdir -p "$HOME"

/usr/bin/convert -size 300x300 -seed 8 plasma:navy-orange -blur 0x1 "$out/blue.png" || fail "no image"
/usr/bin/convert "$out/blue.png" -rotate 8 +repage -gravity center -crop 300x300+0+0 +repage "$out/red.png" || fail "no image"

start_xvfb 1920x1200 "$out/xvfb.log"
start_program "$tessaro" "$out/tessaro.log" "$out/blue.png" "$out/red.png"
sleep 1
shot opened
locate_canvases "$out/opened.png"
blue=$((X + 22)) red=$((X + 551))
for point in "100 100" "400 130" "250 400"; do
    read -r px py <<<"$point"
    xdotool mousemove $((blue + px)) $((top + py)) sleep 0.2 click 1 sleep 0.4
done
away() { xdotool mousemove $((X + 600)) $((top + 700)) sleep 0.4; }
away
shot placed

# Tools › Overlay: the Tools menu by its mnemonic, down past Pairs, the two undo items and
# Precise Fit.
xdotool windowfocus --sync "$window" key alt+t sleep 0.5 key Down Down Down Down sleep 0.3 key Return sleep 0.8
dialog '^Overlay and Residuals$'
xdotool windowmove --sync "$dialog" 1200 0 sleep 0.5
away
shot overlay
# A patch of the blue canvas away from the markers.
patch="200x120+$((blue + 150))+$((top + 200))"
crop() { /usr/bin/convert "$out/$1.png" -crop "$patch" +repage "$out/patch-$1.png"; }
differ() { [ "$(/usr/bin/compare -metric AE "$out/patch-$1.png" "$out/patch-$2.png" null: 2>&1)" != "0" ]; }
crop placed; crop overlay
differ placed overlay || fail "turning the overlay on changed nothing on the blue canvas"

# Drag the second pair's red point 40 pixels down, pausing half way: the overlay follows.
xdotool mousemove $((red + 400)) $((top + 130)) sleep 0.3 mousedown 1 sleep 0.2
for step in 1 2; do xdotool mousemove $((red + 400)) $((top + 130 + step * 10)) sleep 0.15; done
sleep 0.4
shot dragging
for step in 3 4; do xdotool mousemove $((red + 400)) $((top + 130 + step * 10)) sleep 0.15; done
xdotool mouseup 1 sleep 0.6
away
shot dragged
crop dragging; crop dragged
differ overlay dragging || fail "the overlay did not follow the point while it was dragged"
differ dragging dragged || fail "the overlay did not follow the point to where it was released"
for name in overlay dragging dragged; do
    /usr/bin/convert "$out/$name.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/window-$name.png"
done
echo "PASS: the overlay showed and followed a dragged point; $out/window-*.png"

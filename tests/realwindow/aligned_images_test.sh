#!/usr/bin/env bash
# Opens two images from the command line in a real X window under a private Xvfb: a map-like
# picture and a copy turned by 10 degrees. Marks three pairs of corresponding points with the
# real pointer, lets the fit run, draws a line, and keeps screenshots of both modes (the
# README shows them).
# Usage: aligned_images_test.sh TESSARO OUTPUT-DIR
set -u
tessaro=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
source "$(dirname "$0")/session.sh"

# The blue image: 400 x 300 with three dark round marks and a river; the red one: the same
# turned 10 degrees clockwise about its centre and cut back to 400 x 300.
/usr/bin/convert -size 400x300 -seed 3 plasma:wheat-tan -blur 0x2 \
    -fill '#2f6f3f' -draw 'circle 80,70 87,70' -draw 'circle 320,90 327,90' -draw 'circle 200,240 207,240' \
    -stroke '#2050a0' -strokewidth 5 -fill none -draw "path 'M 0,180 C 100,120 200,260 400,150'" \
    "$out/blue.png" || fail "no blue image"
/usr/bin/convert "$out/blue.png" -background white -rotate 10 +repage -gravity center -crop 400x300+0+0 +repage \
    "$out/red.png" || fail "no red image"

start_xvfb 1280x1024 "$out/xvfb.log"
start_program "$tessaro" "$out/tessaro.log" "$out/blue.png" "$out/red.png"
sleep 1.5

shot opened
locate_canvases "$out/opened.png"
left=(0 0); left[0]=$((X + 22)); left[1]=$((X + 551))

# At display size 512 a 400 x 300 image fills the canvas's width: 1.28 canvas pixels per image
# pixel, 64 pixels down. canvas SIDE IMAGE-X IMAGE-Y prints the screen point.
canvas() { awk -v l="${left[$1]}" -v t="$top" -v x="$2" -v y="$3" 'BEGIN { printf "%d %d", l + x * 1.28, t + 64 + y * 1.28 }'; }
# Where a point of the blue image lies in the red one: turned 10 degrees about (200, 150).
turned() { awk -v x="$1" -v y="$2" 'BEGIN { a = 10 * atan2(0, -1) / 180; dx = x - 200; dy = y - 150;
    printf "%.1f %.1f", 200 + dx * cos(a) - dy * sin(a), 150 + dx * sin(a) + dy * cos(a) }'; }
pixel() { /usr/bin/convert "$out/$1.png" -format "%[hex:p{$2,$3}]" info:; }

# Both images opened from the command line, each on its side.
read -r bx by <<<"$(canvas 0 150 150)"
read -r rx ry <<<"$(canvas 1 150 150)"
case "$(pixel opened "$bx" "$by")" in FFFFFF*) fail "the blue canvas shows no image" ;; esac
case "$(pixel opened "$rx" "$ry")" in FFFFFF*) fail "the red canvas shows no image" ;; esac
fields() { /usr/bin/convert "$out/$1.png" -crop "460x90+$((X + 100))+$((top + 600))" +repage -format '%#' info:; }
fields_before=$(fields opened)

# Three pairs, with "Auto Fit" off (the Image menu's last item, reached from File by the keyboard) so that the transform stays the
# identity meanwhile: a click on each mark of the blue image adds a pair whose red point lands at
# the same place, and that red point is dragged onto the mark in the red image.
xdotool windowfocus --sync "$window" key alt+f sleep 0.4 key Right Right sleep 0.3 key Up sleep 0.2 key Return sleep 0.4
for mark in "80 70" "320 90" "200 240"; do
    read -r ix iy <<<"$mark"
    read -r sx sy <<<"$(canvas 0 "$ix" "$iy")"
    xdotool mousemove "$sx" "$sy" sleep 0.2 click 1 sleep 0.5
    read -r fx fy <<<"$(canvas 1 "$ix" "$iy")"
    read -r tx ty <<<"$(canvas 1 $(turned "$ix" "$iy"))"
    xdotool mousemove "$fx" "$fy" sleep 0.2 mousedown 1 sleep 0.2
    for step in 1 2 3 4; do
        xdotool mousemove $((fx + (tx - fx) * step / 4)) $((fy + (ty - fy) * step / 4)) sleep 0.1
    done
    xdotool mouseup 1 sleep 0.8
done
# "Find Best Fit", shown while "Auto Fit" is off, below the fields' captions.
xdotool mousemove "$((X + 117))" "$((top - 16 + 635))" sleep 0.2 click 1 sleep 1
xdotool mousemove "$((X + 600))" "$((top + 700))" sleep 0.5
shot points
[ "$(fields points)" != "$fields_before" ] || fail "the fit did not change the parameter fields"

# A line along the river on the blue image, mirrored onto the red one through the fit.
xdotool windowfocus --sync "$window" key ctrl+2 sleep 0.5
read -r sx sy <<<"$(canvas 0 20 170)"
xdotool mousemove "$sx" "$sy" sleep 0.2 mousedown 1 sleep 0.1
for x in 60 100 140 180 220 260 300 340 380; do
    y=$(awk -v x="$x" 'BEGIN { t = x / 400; printf "%d", (1-t)^3*180 + 3*(1-t)^2*t*120 + 3*(1-t)*t^2*260 + t^3*150 }')
    read -r sx sy <<<"$(canvas 0 "$x" "$y")"
    xdotool mousemove "$sx" "$sy" sleep 0.05
done
xdotool mouseup 1 sleep 0.3 mousemove "$((X + 600))" "$((top + 700))" sleep 0.5
shot lines

# The screenshots cut to the window.
for name in points lines; do
    /usr/bin/convert "$out/$name.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/window-$name.png" ||
        fail "cannot cut $name"
done
echo "PASS: images opened from the command line, aligned by three pairs; $out/window-points.png, $out/window-lines.png"
